// editors/cutoffform.h: the "Cut-off" window (TCutOffForm): every economic flow with its cut-off
// state, the buttons that cut and uncut one flow or all of them, cut the missing and the
// infrastructure flows, switch the automatic cut-off and delete the missing flows. The project
// lock on processes disables every control that changes a state or deletes.
#pragma once

#include "editors/cutoff.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// Shared by every cut-off window: set at each creation from the program setting "viewdetails".
extern bool cutoffdetails;

class TCutOffForm : public TZorForm {
    Q_OBJECT
public:
    explicit TCutOffForm(QWidget* owner = nullptr);

    StringGrid* CutOffStringGrid;
    QGroupBox* CutOffGroupBox;
    QLabel* ManualLabel;
    QLabel* AutoLabel;
    QPushButton* CutAllButton;
    QPushButton* UncutAllButton;
    QPushButton* CutButton;
    QPushButton* UncutButton;
    QGroupBox* MissingFlowsGroupBox;
    QLabel* MissingLabel;
    QPushButton* CutMissingFlowsButton;
    QCheckBox* AutoCutOffCheckBox;
    QPushButton* DeleteMissingFlowsButton;
    QGroupBox* InfraGroupBox;
    QLabel* InfraLabel;
    QPushButton* CutInfrastructureButton;

    void FormShow() override;
    void FormClick() override;
    void PrintButtonClick() override;
    void CutButtonClick();
    void UncutButtonClick();
    void CutAllButtonClick();
    void UncutAllButtonClick();
    void CutMissingFlowsButtonClick();
    void AutoCutOffCheckBoxClick();
    void CutInfrastructureButtonClick();
    void DeleteMissingFlowsButtonClick();
    // The selected row decides "Cut" and "Uncut".
    void CutOffStringGridClick();

    // The flow of each grid row, in the order shown.
    const std::vector<std::int32_t>& order() const { return m_order; }

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    // A change of states unless the project lock forbids it, then the refresh.
    void change(CutOffChange what, std::int32_t flow = 0);
    // The selected row's flow, 0 with none.
    std::int32_t selectedflow() const;
    bool locked() const;
    void showgrid();
    void enablebuttons();

    std::vector<std::int32_t> m_order;
    std::vector<char> m_producers;
};

// The window the main window's cut-off command opens.
void opencutoffwindow();
