// editors/dataform.h: the item editor "Item" (TDataForm), the one window in which alternatives,
// processes, industries, categories and totals are browsed, named and described one at a time,
// and which shows, read-only, a solved alternative by process or by stage. Its refresh reads the
// project through the rules of editors/itemeditor*.h and fills its controls; only the active
// page is built.
//
// The buttons whose handlers come with later parts of the editor (the flow pages' Connect to
// Transfer and Cut off, New, Copy, Delete, Print, the meta-information's Edit ..., Allocation,
// the two alternative boxes) run through DataFormHooks and stay disabled while their hook is empty.
#pragma once

#include "editors/itemeditor.h"
#include "editors/itemeditorfields.h"
#include "toolkit/griddata.h"
#include "toolkit/zorform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class StringGrid;
class TDataForm;

struct DataFormHooks {
    // The buttons of a flow page: "&Connect", "&Disconnect", "&Edit coef.", "Flip direction",
    // "Transfer", and the "&Cut off" box of the economic pages (its new state is in the box).
    std::function<void(TDataForm&, FlowPage)> connect, disconnect, editcoefficient, flip, transfer, cutoff;
    // A double click on a flow page's grid; row 0 is a heading.
    std::function<void(TDataForm&, FlowPage, int col, int row)> griddoubleclick;
    std::function<void(TDataForm&)> newitem, copyitem, deleteitem, print, viewmetainformation;
    // "Se&lect this alternative" and "Select as re&ference alternative" (the box's new state).
    std::function<void(TDataForm&)> selectalternative, referencealternative;
    // The allocation window on this process alone.
    std::function<void(std::int32_t process)> allocation;
};
// Installs the hooks (an empty member disables its button); returns the hooks in force before.
DataFormHooks setdataformhooks(DataFormHooks hooks);
const DataFormHooks& dataformhooks();

class TDataForm : public TZorForm, public ItemEditorPosition {
    Q_OBJECT
public:
    // Sets Details from the user level; the Name page is active.
    explicit TDataForm(QWidget* parent = nullptr);

    // The item area.
    QLabel* ItemLabel;
    QComboBox* ItemComboBox;
    QGroupBox* ItemGroupBox;
    QPushButton* NextItemButton;
    QPushButton* PreviousItemButton;
    QPushButton* AddItemButton;
    QPushButton* CopyItemButton;
    QPushButton* DeleteItemButton;
    QCheckBox* LockedCheckBox;
    QGroupBox* AllocationGroupBox;
    QLabel* AllocationLabel;
    QLabel* DiagnoseAllocationLabel;
    QPushButton* AllocationButton;
    QGroupBox* StandardGroupBox;
    QPushButton* ForeignCharButton;

    // The pages.
    QTabWidget* DataPageControl;
    QWidget* NameTabSheet;
    QWidget* EconomicInflowsTabSheet;
    QWidget* EconomicOutflowsTabSheet;
    QWidget* EnvironmentalResourcesTabSheet;
    QWidget* EnvironmentalEmissionsTabSheet;

    // "Name e&tc".
    QGroupBox* MetaInformationGroupBox;
    QComboBox* MetaInformationFormatComboBox;
    QLabel* IDLabel;
    QLineEdit* IDEdit;
    QPushButton* ViewMetaInformationButton;
    QGroupBox* IdentificationGroupBox;
    QLineEdit* NameEdit;
    QLabel* DescriptionLabel;
    QLineEdit* DescriptionEdit;
    QLabel* CodeLabel;
    QLineEdit* CodeEdit;
    QGroupBox* PropertiesGroupBox;
    QComboBox* UnitComboBox;
    QLabel* StageLabel;
    QComboBox* StageComboBox;
    QGroupBox* PlacementGroupBox;
    QComboBox* RegionComboBox;
    QGroupBox* DataEntryGroupBox;
    QLineEdit* AuthorEdit;
    QLineEdit* DateEdit;
    QPushButton* TodayButton;
    QPushButton* DefaultAuthorButton;
    QGroupBox* DiagnosticsGroupBox;
    QLabel* FunctionLabel;
    QLineEdit* FunctionEdit;
    QLabel* ValueLabel;
    QLineEdit* ValueEdit;
    QLineEdit* ValueUnitEdit;
    QGroupBox* BalanceGroupBox;
    QLabel* BalanceLabel;
    QPushButton* BalanceButton;
    QGroupBox* ConnectionsGroupBox;
    QLabel* ConnectionsLabel;
    QPushButton* ConnectionsButton;
    QGroupBox* DirectionRadioGroup;
    QButtonGroup* DirectionButtons;
    QGroupBox* ReferenceRadioGroup;
    QButtonGroup* ReferenceButtons;
    QGroupBox* FinancialInformationGroupBox;
    QLineEdit* CostsEdit;
    QLineEdit* CostsUnitEdit;
    QCheckBox* SelectAlternativeCheckBox;
    QCheckBox* ReferenceAlternativeCheckBox;

    // The flow pages: grids, their button groups ("Econ. flow", "Env. flow") and buttons.
    StringGrid* EconomicInflowsStringGrid;
    StringGrid* EconomicOutflowsStringGrid;
    StringGrid* EnvironmentalResourcesStringGrid;
    StringGrid* EnvironmentalEmissionsStringGrid;
    QGroupBox* EconomicInflowGroupBox;
    QGroupBox* EconomicOutflowGroupBox;
    QGroupBox* EnvironmentalResourceGroupBox;
    QGroupBox* EnvironmentalEmissionGroupBox;
    QPushButton* ConnectEconomicInflowButton;
    QPushButton* ConnectEconomicOutflowButton;
    QPushButton* ConnectEnvironmentalResourceButton;
    QPushButton* ConnectEnvironmentalEmissionButton;
    QPushButton* DisconnectEconomicInflowButton;
    QPushButton* DisconnectEconomicOutflowButton;
    QPushButton* DisconnectEnvironmentalResourceButton;
    QPushButton* DisconnectEnvironmentalEmissionButton;
    QPushButton* EditEconomicInflowButton;
    QPushButton* EditEconomicOutflowButton;
    QPushButton* EditEnvironmentalResourceButton;
    QPushButton* EditEnvironmentalEmissionButton;
    QPushButton* FlipEconomicInflowButton;
    QPushButton* FlipEconomicOutflowButton;
    QPushButton* FlipEnvironmentalResourceButton;
    QPushButton* FlipEnvironmentalEmissionButton;
    QPushButton* TransferEconomicInflowButton;
    QPushButton* TransferEconomicOutflowButton;
    QPushButton* TransferEnvironmentalResourceButton;
    QPushButton* TransferEnvironmentalEmissionButton;
    QCheckBox* CutInflowCheckBox;
    QCheckBox* CutOutflowCheckBox;
    QPushButton* ConnectionsInflowsButton;
    QPushButton* ConnectionsOutflowsButton;

    // The controls of one flow page (the economic ones alone have a Cut off box and Connections).
    struct FlowPageControls {
        QWidget* sheet;
        StringGrid* grid;
        QGroupBox* buttons;
        QPushButton* connect;
        QPushButton* disconnect;
        QPushButton* edit;
        QPushButton* flip;
        QPushButton* transfer;
        QCheckBox* cutoff;
        QPushButton* connections;
    };
    FlowPageControls flowpage(FlowPage page) const;
    // The flow page in view; empty on the Name page.
    std::optional<FlowPage> activeflowpage() const;

    void FormClick() override;
    // The mode of the kind: captions, what the kind hides, the result views' item list.
    void FormShow() override;

    void ItemComboBoxChange(int position);
    void ItemComboBoxKeyPress(char key);
    void NextItemButtonClick();
    void PreviousItemButtonClick();
    // The grids' clicks: the label of the selected row into the selection globals.
    void FlowStringGridClick(FlowPage page);

    void NameEditExit();
    void DescriptionEditExit();
    void AuthorEditExit();
    void DateEditExit();
    void CodeEditExit();
    void UnitComboBoxExit();
    void StageComboBoxExit();
    void RegionComboBoxExit();
    void TodayButtonClick();
    void DefaultAuthorButtonClick();
    void LockedCheckBoxClick();
    void ReferenceRadioGroupClick(int choice);
    void DirectionRadioGroupClick(int choice);
    void CostsEditExit();
    // Whether the window may close: not while the costs field holds an edit that is no number.
    bool FormCloseQuery();
    void MetaInformationFormatComboBoxChange(int format);
    void AllocationButtonClick();
    void ConnectionsInflowsButtonClick();
    void ConnectionsOutflowsButtonClick();
    void ConnectionsButtonClick();
    void BalanceButtonClick();

    void AddItemButtonClick();
    void CopyItemButtonClick();
    void DeleteItemButtonClick();
    void PrintButtonClick() override;
    void ViewMetaInformationButtonClick();

    // The item combo's entries must be made again (items added, removed or renamed elsewhere).
    void itemsoutdated() { m_combostale = true; }

public slots:
    void done(int result) override;

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    QWidget* makenamepage();
    void makeflowpage(FlowPage page);
    // One pass of the refresh; true when a grid just selected its first row.
    bool refresh();
    bool refreshpass();
    // Only the pages shown answer their access keys.
    void hiddenpageskeys();
    void applydetails();
    void itempart();
    void namepart();
    bool gridpart(FlowPage page);
    bool resultpart();
    void fillitemcombo();
    // The grid's new table, its current row kept; true when the first row just got selected.
    bool showflowgrid(FlowPage page, GridData table);
    void enablepagebuttons(FlowPage page, bool rows);
    void applypages(const PageVisibility& visible);
    void storefield(TextField field, const QLineEdit* edit);
    void renamecomboentry();
    void openconnections(std::int32_t direction);
    // Runs a hook of a later part; what it changes may touch any item's name.
    void runhook(const std::function<void(const DataFormHooks&)>& call);

    std::array<int, 4> m_currentrow{};   // per grid page; 0 the heading row
    bool m_combostale = true;
    char m_combokind = 0;
    std::int32_t m_combocount = -1;
    bool m_costsedited = false;          // the user typed in the costs since they were shown
};

// Opens the item editor modally on item `index` (1 when 0) of kind 'A', 'P', 'I', 'C' or 'T',
// owned by `owner` (the main window when none).
void openitemeditor(char kind, std::int32_t index, QWidget* owner = nullptr);

// Registers the item editor for its commands and the result windows' Process and Stage views.
void installitemeditor();
