// calc/familyselection.h: the dialog "Select family" (TSelectFamilyForm) that chooses the
// current family, the one the calculation uses for categories, normalisation and weighting.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class TSelectFamilyForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFamilyForm(QWidget* parent = nullptr);

    QLabel* FamilyLabel;
    QListWidget* FamilyListBox;
    QCheckBox* NoFamilyCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The list is enabled exactly when "&No family" is not checked.
    void FormClick();
    void NoFamilyCheckBoxClick();
    // Sets the current family, invalidates what depends on it, marks the project modified.
    void OKButtonClick();
    void FamilyListBoxDblClick();
};
