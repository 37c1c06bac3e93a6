// editors/allocationform.h: the "Allocation" window (TAllocationForm): the multifunctional
// processes one at a time, the method of each, and the details of surplus, substitution and the
// two partitionings on their pages. Every change is stored at once; the project lock on
// processes and the process's Locked flag disable every control that changes data.
#pragma once

#include "editors/allocation.h"
#include "toolkit/zorform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class OutputSink;
class StringGrid;

// Shared by every allocation window: set at each creation from the user level (Scientist).
extern bool allocationdetails;

class TAllocationForm : public TZorForm {
    Q_OBJECT
public:
    explicit TAllocationForm(QWidget* parent = nullptr);

    // The process shown; the caller sets it before showing.
    std::int32_t process = 1;
    // The multifunctional processes, and the 1-based position of the one shown.
    std::vector<std::int32_t> processlist;
    std::int32_t position = 1;

    QComboBox* ProcessNameComboBox;
    QPushButton* NextProcessButton;
    QPushButton* PreviousProcessButton;
    QCheckBox* LockedCheckBox;
    QGroupBox* ProcessGroupBox;
    QGroupBox* CurrentDetailsGroupBox;
    QLabel* CurrentDetailsLabel;

    QWidget* GeneralTabSheet;
    QGroupBox* AllocationMethodRadioGroup;
    QButtonGroup* AllocationMethodButtons;
    QPushButton* EditCurrentButton;
    QPushButton* CheckCurrentButton;
    QLabel* FunctionalFlowsLabel;
    StringGrid* FunctionalFlowsStringGrid;
    QLabel* DiagnosisLabel;

    // The four details pages alike, in the order surplus, substitution, partitioning 1 and 2.
    struct DetailsPage {
        QWidget* sheet = nullptr;
        StringGrid* grid = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* clear = nullptr;
        QPushButton* check = nullptr;
        QCheckBox* select = nullptr;
        QLabel* diagnosis = nullptr;
        // Partitionings only.
        QGroupBox* principlegroup = nullptr;
        QButtonGroup* principle = nullptr;
        QComboBox* attribute = nullptr;
        QLabel* descriptionlabel = nullptr;
        QLineEdit* description = nullptr;
    };
    std::array<DetailsPage, 4> Details{};

    // Only this process: the process list and the two steps are disabled for good.
    void restricttoprocess();

    void FormShow() override;
    void FormClick() override;
    void PrintButtonClick() override;
    void CloseButtonClick();
    void AllocationMethodRadioGroupClick(int position);
    void EditCurrentButtonClick();
    void CheckCurrentButtonClick();
    void EditButtonClick(AllocationPage page);
    void ClearButtonClick(AllocationPage page);
    void CheckButtonClick(AllocationPage page);
    void SelectCheckBoxClick(AllocationPage page);
    void PrincipleRadioGroupClick(AllocationPage page);
    void DescriptionChange(AllocationPage page);
    void NextProcessButtonClick();
    void PreviousProcessButtonClick();
    void ProcessNameComboBoxChange(int entry);
    void ProcessNameComboBoxKeyPress(char key);
    void LockedCheckBoxClick();

    // Writes the process shown: every page, or only the active one.
    void outputitem(OutputSink& sink, bool allpages);
    AllocationPage activeallocationpage() const;

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    DetailsPage& details(AllocationPage page) { return Details[static_cast<std::size_t>(page) - 1]; }
    QWidget* sheetof(AllocationPage page) const;
    bool locked() const;
    void fillgeneral();
    void filldetails(AllocationPage page);
    // The current row's functional flow on the surplus or substitution page, 0 none.
    std::int32_t currentflow(AllocationPage page) const;
    // A change of the process's data, then the refresh; nothing while it is locked.
    void change(const std::function<void()>& work);
    bool m_restricted = false;
};

// The window on the first multifunctional process (the main window) or on one process alone
// (the item editor).
void openallocationwindow(std::int32_t process, bool onlythisprocess);
