// shell/processconversionsform.h: the dialogs and handlers of the item manager's three process
// conversions: Convert process(es) to industry(ies) (TConvertProcessForm), Allocate process(es)
// (TAllocateProcessForm) and Rescale process(es) (TRescaleProcessesForm). The conversions
// themselves are the model's (model/processconversions.h).
#pragma once

#include "toolkit/zorform.h"

#include <cstdint>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TConvertProcessForm : public TZorForm {
    Q_OBJECT
public:
    explicit TConvertProcessForm(QWidget* owner = nullptr);

    QGroupBox* ProcessesRadioGroup;
    QButtonGroup* ProcessesButtons;   // 0 "&All processes", 1 "&Only selected process"
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

class TAllocateProcessForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAllocateProcessForm(QWidget* owner = nullptr);

    // Set by the caller: the selected process (0 none).
    std::int32_t process = 0;

    QGroupBox* ProcessesRadioGroup;
    QButtonGroup* ProcessesButtons;   // 0 "&All n multi-functional processes", 1 "Only &selected process"
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
};

class TRescaleProcessesForm : public TZorForm {
    Q_OBJECT
public:
    explicit TRescaleProcessesForm(QWidget* owner = nullptr);

    // Set by the caller: the selected process.
    std::int32_t process = 0;
    // The amount of the chosen flow in the process (1 for all processes) and the value typed.
    long double currentvalue = 1;
    long double targetvalue = 0;

    QGroupBox* ProcessesRadioGroup;
    QButtonGroup* ProcessesButtons;   // 0 "&All mono-functional processes", 1 "&Only selected process"
    QLineEdit* ValueEdit;
    QGroupBox* FlowGroupBox;
    QComboBox* FlowComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    void ProcessesRadioGroupClick();
    void FlowComboBoxChange();
    void ValueEditChange();

private:
    std::vector<std::int32_t> m_flows;   // the economic flow of each list entry
};

// The item manager's hooks of the three conversions (called by installrearrangecommands).
void installprocessconversions();
