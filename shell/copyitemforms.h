// shell/copyitemforms.h: the three small dialogs of the item commands. "Copy flow"
// (TCopyFlowForm) asks which links a copied flow takes; "Reassign items" (TReassignItemForm) asks
// what becomes of the items that use a unit, stage, class, compartment, region or attribute being
// deleted; "Copy item" (TCopyItemForm) asks the name and the links of a copied alternative,
// process, category, total, industry or family. The dialogs change no data: their callers read
// them after OK and do the work (model/itemoperations.h).
#pragma once

#include "model/itemoperations.h"
#include "toolkit/zorform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TCopyFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TCopyFlowForm(QWidget* owner = nullptr);

    QGroupBox* CopyLinksGroupBox;
    QCheckBox* ProcessesCheckBox;      // "With &processes"
    QCheckBox* CategoriesCheckBox;     // "With &categories"
    QCheckBox* TotalsCheckBox;         // "With &totals"
    QCheckBox* AlternativesCheckBox;   // "With &alternatives"
    QCheckBox* IndustriesCheckBox;     // "With &industries"
    QCheckBox* MetadataCheckBox;       // "With metadata"
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The boxes as they stand; a disabled box counts as unchecked.
    CopyFlowOptions options() const;
};

class TReassignItemForm : public TZorForm {
    Q_OBJECT
public:
    explicit TReassignItemForm(QWidget* owner = nullptr);

    // Set by the caller: the kind letter ('U', 'S', 'K', 'M', 'R' or 'B') and the item deleted,
    // which the list of replacements leaves out.
    char kind = 'U';
    std::int32_t item = 0;
    // After OK: 0 removes the items that use the deleted item, else the item that takes its place.
    std::int32_t replacement = 0;

    QLabel* Label;
    QGroupBox* RadioGroup;
    QButtonGroup* RadioButtons;   // 0 "&Remove these items", 1 "&Assign other ..."
    QComboBox* ComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    void RadioGroupClick();
    // OK, Enter: the replacement is read, then the dialog closes.
    void accept() override;

private:
    std::vector<std::int32_t> m_choices;   // the item of each list entry
};

class TCopyItemForm : public TZorForm {
    Q_OBJECT
public:
    explicit TCopyItemForm(QWidget* owner = nullptr);

    QLineEdit* NameEdit;
    QGroupBox* CopyLinksGroupBox;
    QCheckBox* CopyEnvironmentalFlowsCheckBox;
    QCheckBox* CopyMetadataCheckBox;
    QCheckBox* CopyFamiliesCheckBox;
    QCheckBox* CopyAllocationCheckBox;
    QCheckBox* CopyCategoriesCheckBox;
    QGroupBox* EconomicFlowsGroupBox;
    QCheckBox* CopyNonFunctionalEconomicFlowsCheckBox;
    QCheckBox* CopyFunctionalEconomicFlowsCheckBox;
    QCheckBox* WithClonedFunctionalEconomicFlowsCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The caption, the name and every box as the caller presets them.
    void preset(const CopyItemOptions& options);
    // What the user left: caption, name and the boxes, enabled and checked.
    CopyItemOptions options() const;

    void FormShow() override;
    // "Clone functional flows" is offered only while "With functional flows" is checked.
    void CopyFunctionalEconomicFlowsCheckBoxClick();

private:
    // Each box with the option it shows.
    std::array<std::pair<CopyBox CopyItemOptions::*, QCheckBox*>, 8> boxes() const;
};

// The three dialogs shown modally; nothing when cancelled.
std::optional<CopyFlowOptions> askcopyflow(QWidget* owner, const std::string& caption, bool economic);
// The replacement chosen for item `item` of the simple kind; nothing when cancelled.
std::optional<std::int32_t> askreassign(QWidget* owner, char kind, std::int32_t item);
std::optional<CopyItemOptions> askcopyitem(QWidget* owner, const CopyItemOptions& preset);
