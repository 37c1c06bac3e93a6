// shell/flowconversionforms.h: the dialogs of the item manager's flow conversions: Convert waste
// (TConvertWasteForm), Convert economic flow (TConvertEconomicFlowForm), Convert environmental
// flow (TConvertEnvironmentalFlowForm) and Monetarize flow (TMonetarizeEconomicFlowForm). They
// change no data: their callers read them after OK and convert (model/flowconversions.h).
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TConvertWasteForm : public TZorForm {
    Q_OBJECT
public:
    explicit TConvertWasteForm(QWidget* owner = nullptr);

    QLineEdit* PrefixEdit;
    QLineEdit* SuffixEdit;
    QGroupBox* WastesRadioGroup;
    QButtonGroup* WastesButtons;   // 0 all wastes, 1 only the selected one
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The group as the selected flow allows: only a selected waste can be converted alone.
    void preset(bool selectediswaste);
    void FormShow() override;
};

class TConvertEconomicFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TConvertEconomicFlowForm(QWidget* owner = nullptr);

    // Set by the caller: the economic flow converted.
    std::int32_t currentflow = 0;

    QLabel* OldFlowLabel;
    QLabel* NewFlowLabel;
    QComboBox* CompartmentComboBox;   // every compartment, then the new-compartment entry
    QGroupBox* ReconnectGroupBox;
    QCheckBox* ProcessesCheckBox;
    QCheckBox* IndustriesCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
};

class TConvertEnvironmentalFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TConvertEnvironmentalFlowForm(QWidget* owner = nullptr);

    std::int32_t currentflow = 0;

    QLabel* OldFlowLabel;
    QComboBox* KindComboBox;   // "Good", "Waste"
    QLabel* NewFlowLabel;
    QGroupBox* ReconnectGroupBox;
    QCheckBox* ProcessesCheckBox;
    QCheckBox* IndustriesCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    // The new flow's label follows the kind.
    void FormClick() override;
};

class TMonetarizeEconomicFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TMonetarizeEconomicFlowForm(QWidget* owner = nullptr);

    QGroupBox* FlowsRadioGroup;
    QButtonGroup* FlowsButtons;   // 0 all economic flows, 1 only the selected flow
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // A selected flow without price leaves only all flows.
    void preset(bool selectedpriced);
};

// The dialogs shown modally; nothing when cancelled.
struct WasteConversion {
    std::string prefix;
    std::string suffix;
    bool all = true;
};
std::optional<WasteConversion> askconvertwaste(QWidget* owner, bool selectediswaste);

struct FlowConversion {
    std::int32_t position = 0;   // compartment (list index) or kind (0 good, 1 waste)
    bool processes = true;
    bool industries = true;
};
std::optional<FlowConversion> askconverteconomic(QWidget* owner, std::int32_t flow);
std::optional<FlowConversion> askconvertenvironmental(QWidget* owner, std::int32_t flow);
// True for all flows, false for the selected one.
std::optional<bool> askmonetarize(QWidget* owner, bool selectedpriced);
