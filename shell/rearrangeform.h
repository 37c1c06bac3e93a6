// shell/rearrangeform.h: the item manager's commands that reorder items or rewrite one field of
// many items: Move to position with the Move item dialog (TMoveItemForm), Sort alphabetically,
// Change lock (TChangeLockForm), Change code (TChangeCodeForm) and Remove cut-off economic
// flows, and the three process conversions of shell/processconversionsform.h. The work itself
// is the model's (model/rearrange.h, model/processconversions.h); the dialogs only ask.
#pragma once

#include "shell/itemkinds.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <string>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TManageItemsForm;

class TMoveItemForm : public TZorForm {
    Q_OBJECT
public:
    explicit TMoveItemForm(QWidget* owner = nullptr);

    // Set by the caller: the label letter and number of the item.
    char kind = 'G';
    std::int32_t item = 0;
    // After OK: the chosen position (list index + 1).
    std::int32_t newposition = 0;

    QLineEdit* ItemEdit;
    QComboBox* NewPositionComboBox;
    QLineEdit* AfterEdit;
    QLineEdit* BeforeEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    void NewPositionComboBoxChange();
    void accept() override;
};

class TChangeLockForm : public TZorForm {
    Q_OBJECT
public:
    explicit TChangeLockForm(QWidget* owner = nullptr);

    QGroupBox* ActionRadioGroup;
    QButtonGroup* ActionButtons;   // 0 "&Lock all items", 1 "&Unlock all items"
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

class TChangeCodeForm : public TZorForm {
    Q_OBJECT
public:
    explicit TChangeCodeForm(QWidget* owner = nullptr);

    QGroupBox* ActionRadioGroup;   // "Items"
    QButtonGroup* ActionButtons;   // 0 all, 1 without a code, 2 only the selected item
    QLineEdit* PrefixEdit;
    QLineEdit* SuffixEdit;
    QGroupBox* CodeRadioGroup;
    QButtonGroup* CodeButtons;     // 0 "Name", 1 "Full name", 2 "ID"
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The captions of the view: the kinds with codes name their items, the others keep the
    // design texts.
    void setview(ItemKind kind);
};

// The hooks of Move to position, Sort alphabetically, Change lock, Change code, Remove cut-off
// economic flows and the process conversions in the item manager.
void installrearrangecommands();
