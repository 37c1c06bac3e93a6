// shell/mergeforms.h: the two dialogs of Merge. "Merge flows" (TMergeFlowsForm) chooses the
// parent an item is merged into and, for flows, the exchange rate; "Adjust value"
// (TAdjustValueForm) asks which characterisation factor the parent keeps where the parent's and
// the child's differ. The dialogs change no data: the merge is the model's (model/merge.h).
#pragma once

#include "model/merge.h"
#include "shell/mergeitems.h"
#include "toolkit/zorform.h"

#include <array>
#include <cstdint>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TMergeFlowsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TMergeFlowsForm(QWidget* owner = nullptr);

    // Set by the caller before the dialog shows.
    char kind = 'G';
    std::int32_t child = 0;
    // After OK: the parent (list index + 1) and the exchange rate (flows).
    std::int32_t parent = 0;
    float factor = 1;

    QLineEdit* ChildEdit;
    QComboBox* ParentComboBox;
    // Label, name, code, kind (or compartment), unit and region of each side.
    std::array<QLabel*, 6> ChildLabels{};
    std::array<QLabel*, 6> ParentLabels{};
    QGroupBox* ExchangeRateGroupBox;   // "Exchange rate"
    QLineEdit* ValueEdit;
    QLabel* ConversionLabel;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    // Also on a parent choice and on every change of the rate.
    void FormClick() override;
};

class TAdjustValueForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAdjustValueForm(QWidget* owner = nullptr);

    QLineEdit* ParentFlowEdit;
    QLineEdit* ParentValueEdit;
    QLineEdit* ChildFlowEdit;
    QLineEdit* ChildValueEdit;
    QLineEdit* CategoryEdit;
    QGroupBox* ActionRadioGroup;   // "Action"
    QButtonGroup* ActionButtons;   // 0 parent's, 1 child's, 2 largest
    QCheckBox* DoNotAskCheckBox;

    // Fills the boxes from the collision.
    void preset(const FactorCollision& collision);
    // The choice: the radio button when the dialog was left through Close, else the parent's
    // value (the close box).
    FactorAnswer answer() const;

private:
    bool m_closed = false;
};

// Shown modally; the parent and the rate, nothing when cancelled.
struct MergeChoice {
    std::int32_t parent = 0;
    float factor = 1;
};
std::optional<MergeChoice> askmerge(QWidget* owner, char kind, std::int32_t child);
// The Adjust value dialog as the decision of a merge.
FactorAnswer askadjustvalue(QWidget* owner, const FactorCollision& collision);
