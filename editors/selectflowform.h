// editors/selectflowform.h: the flow chooser "Select flow" (TSelectFlowForm), the list from which
// the user picks the economic flow, environmental flow or industry to connect or use, or asks
// for a new one, and the small "New flow" dialog (TNewFlowForm) that asks economic flow or
// industry. Callers use `selectflow`; the allocation window may set the window's captions and
// read NewFlowCheckBox itself.
#pragma once

#include "editors/selectflow.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class StringGrid;

// Shared by every chooser: the Details state (set at each creation from the program setting
// "viewdetails") and the column the list is sorted by (0: the lists' order; reset at each show).
extern bool selectflowdetails;
extern int selectflowsortcolumn;

class TSelectFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TSelectFlowForm(QWidget* owner = nullptr);

    // Set by the caller before showing.
    char flowkind = 'G';              // 'G', 'E', 'I' or 'H'
    std::int32_t regionfilter = 0;    // the region shown first; 0 all regions
    // Read by the caller after OK: a selected flow of 0 is no choice, the count + 1 of the
    // chosen list a new item for the caller to append.
    char selectedkind = ' ';
    std::int32_t selectedflow = 0;
    char selectedsuffix = ' ';
    // How a ticked "New flow" is answered; the defaults run the wizards and the "New flow"
    // dialog, owned by this window.
    NewFlowRunners newflow;

    QGroupBox* TabulateGroupBox;
    QLabel* KlassLabel;
    QComboBox* KlassComboBox;
    QLabel* CompartmentLabel;
    QComboBox* CompartmentComboBox;
    QLabel* RegionLabel;
    QComboBox* RegionComboBox;
    QCheckBox* CutOffCheckBox;
    QCheckBox* GoodsCheckBox;
    QCheckBox* WastesCheckBox;
    QGroupBox* FlowGroupBox;
    StringGrid* FlowStringGrid;
    QCheckBox* NewFlowCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void FormShow() override;
    void FormClick() override;
    void OKButtonClick();
    void CancelButtonClick();
    void FlowStringGridKeyPress(char key);
    void NewFlowCheckBoxClick();

    // The rows listed, in the order shown.
    const std::vector<FlowRow>& rows() const { return m_rows; }

    // OK, Enter and the double click all come here.
    void accept() override;
    void reject() override;

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    FlowFilter filter() const;
    void showlist();

    std::vector<FlowRow> m_rows;
    bool m_includecodes = false;
};

class TNewFlowForm : public TZorForm {
    Q_OBJECT
public:
    explicit TNewFlowForm(QWidget* owner = nullptr);
    QGroupBox* ItemTypeRadioGroup;
    QButtonGroup* ItemTypeButtons;   // 0 "&Economic flow", 1 "&Industry"
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

// The "New flow" question: 0 economic flow, 1 industry, -1 cancelled.
int asknewflowtype(QWidget* owner);

// The chooser shown modally: the kind and the region shown first (0 all regions). The choice's
// flow is 0 when nothing was chosen; the count + 1 of its list asks the caller to append a new
// item; an item a wizard made is already there.
FlowChoice selectflow(QWidget* owner, char flowkind, std::int32_t regionfilter = 0);
