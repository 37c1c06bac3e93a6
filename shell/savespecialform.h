// shell/savespecialform.h: the dialog "Save special" (TSaveSelectionForm): the file name with its
// overwrite protection, the format version, the writer's two safety options and, with "Save
// only a &selection", which alternatives, processes, categories, totals, families and
// industries go into the file. After OK it hands the writer a plain selection record.
#pragma once

#include "shell/savespecial.h"
#include "toolkit/zorform.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class SelectionListModel;

class TSaveSelectionForm : public TZorForm {
    Q_OBJECT
public:
    explicit TSaveSelectionForm(QWidget* parent = nullptr);
    ~TSaveSelectionForm() override;

    QComboBox* VersionComboBox;
    QCheckBox* BackupCheckBox;
    QCheckBox* TempCheckBox;
    QCheckBox* SelectionCheckBox;
    QLabel* FileLabel;
    QLineEdit* FileEdit;
    QPushButton* BrowseButton;
    // The folder the file goes to, so that a bare name never lands somewhere unsaid.
    QLabel* FolderLabel;
    QCheckBox* OverwriteCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    // One page per list, in the order of SelectionList, with its list and its count.
    std::array<QWidget*, selectionlistcount> Pages{};
    std::array<QListView*, selectionlistcount> CheckListBoxes{};
    std::array<QLabel*, selectionlistcount> SelectedLabels{};

    void FormClick() override;
    void FormShow() override;
    void BrowseButtonClick();
    // Select all (true) or Deselect all of one list.
    void selectlist(SelectionList list, bool chosen);
    // Ticks entry k (from 0) of a list as the user does.
    void tick(SelectionList list, int k, bool chosen);

    const SaveSpecialState& state() const { return m_state; }
    // What OK chose; valid after the dialog was accepted.
    const SaveSpecialChoice& choice() const { return m_choice; }

    void accept() override;

private:
    void refresh(bool namechanged);
    void fitsize(bool wide);

    SaveSpecialState m_state;
    SaveSpecialChoice m_choice;
    std::array<SelectionListModel*, selectionlistcount> m_models{};
};
