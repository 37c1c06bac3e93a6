// editors/smalldialogsform.h: the four small item dialogs: "Select item" (TSelectItemForm),
// "Adjust name of imported flow" (TAdjustNameForm), "Change unit" (TChangeUnitForm) and "Edit
// attribute" (TEditAttributeForm). Each is created by its caller, set up, shown modally and
// read; the model's list operations open the last three through their dialog hooks.
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>
#include <string>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A dialog at its design size, grown where its content needs more, with the fixed dialog layout
// centred on the main window (the frame's larger minimum size goes).
void dialogsize(QWidget* form, int width, int height);

// Small pieces of these dialogs: a read-only edit box, a label with its accelerator's control,
// and a combo box's entry chosen without counting as the user's change.
QLineEdit* readonlyedit();
QLabel* buddylabel(const char* caption, QWidget* buddy);
void setcurrent(QComboBox* box, int position);

// OK and Cancel at the end of a dialog's button row with their standard roles: OK asks the
// dialog's accept(), which may keep it open; Cancel rejects.
void okcancelbuttons(QBoxLayout* row, QPushButton*& ok, QPushButton*& cancel);

class TSelectItemForm : public TZorForm {
    Q_OBJECT
public:
    explicit TSelectItemForm(QWidget* owner = nullptr);
    char kind = ' ';
    std::int32_t selection = 0;   // 1-based item chosen; 0 none

    QLabel* ItemLabel;
    QComboBox* ItemComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    void ItemComboBoxChange();
    void accept() override;
};

// Select item shown modally: the 1-based item chosen, 0 for none.
std::int32_t selectitem(QWidget* owner, char kind);

class TAdjustNameForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAdjustNameForm(QWidget* owner = nullptr);
    char kind = 'G';                  // "G" or "W" economic, "E" environmental
    std::int32_t resident = 0;        // the resident flow the import matched

    QLineEdit* ImportedFlowEdit;
    QLineEdit* ImportedNameEdit;
    QLineEdit* ImportedCodeEdit;
    QLineEdit* ImportedRegionEdit;
    QLineEdit* ImportedUnitEdit;
    QLabel* ImportedKindCompartmentLabel;
    QLineEdit* ImportedKindCompartmentEdit;
    QLineEdit* ImportedIDEdit;
    QComboBox* ResidentFlowComboBox;   // shows the matched flow; the merge goes into it alone
    QLineEdit* ResidentNameEdit;
    QLineEdit* ResidentCodeEdit;
    QLineEdit* ResidentRegionEdit;
    QLineEdit* ResidentUnitEdit;
    QLabel* ResidentKindCompartmentLabel;
    QLineEdit* ResidentKindCompartmentEdit;
    QLineEdit* ResidentIDEdit;
    QGroupBox* ActionRadioGroup;
    QButtonGroup* ActionButtons;       // 0 merge, keep resident name; 1 merge, imported name; 2 separate
    QCheckBox* NoRepeatCheckBox;

    // Fills the resident list for the kind and shows the resident flow.
    void FormClick() override;
    // Then every field as wide as the longest text of the two sides, so that both show their
    // texts whole: side by side, or one above the other where the screen is too narrow for that.
    void FormShow() override;
    void ResidentFlowComboBoxChange();

private:
    void fitfields();
    QBoxLayout* m_sides;   // the imported side, then the resident side
};

class TChangeUnitForm : public TZorForm {
    Q_OBJECT
public:
    explicit TChangeUnitForm(QWidget* owner = nullptr);
    QLineEdit* OldUnitEdit;
    QLineEdit* NewUnitEdit;
    QLabel* OldConversionLabel;
    QLineEdit* ConversionEdit;
    QLabel* NewConversionLabel;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void ConversionEditChange();
    void accept() override;
};

class TEditAttributeForm : public TZorForm {
    Q_OBJECT
public:
    explicit TEditAttributeForm(QWidget* owner = nullptr);
    QLineEdit* NameEdit;
    QComboBox* UnitComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    void UnitComboBoxChange();
};

struct AdjustNameFields;
struct ChangeUnitFields;

// The model's dialogs shown by these windows (owned by the modal window in front).
bool changeunitdialog(ChangeUnitFields& fields);
bool editattributedialog(const std::string& caption, std::string& name, std::int32_t& unitposition);
void adjustnamedialog(AdjustNameFields& fields);
