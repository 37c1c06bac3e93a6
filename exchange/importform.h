// exchange/importform.h: the "Import data" window (TImportForm), the one entry to every import:
// five pages, one per source, whose OK starts the run of the page that is showing and closes
// the window. The window reads its controls into ImportPageOptions and leaves the run to
// ImportRun (exchange/importrun.h).
#pragma once

#include "exchange/importrun.h"
#include "toolkit/zorform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TImportForm : public TZorForm {
    Q_OBJECT
public:
    // FormCreate: the import options take their defaults, the folders their settings.
    explicit TImportForm(QWidget* parent = nullptr);

    QWidget* TabPage;
    QWidget* ETH3Page;
    QWidget* EcospoldPage;
    QWidget* ZEFIAPage;
    QWidget* ELCDPage;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* SampleButton;

    // "&Tab-delimited"
    QLineEdit* TabFileEdit;
    QPushButton* TabFileBrowseButton;
    QLineEdit* TabAuthorEdit;
    QPushButton* DefaultTabAuthorButton;
    QGroupBox* TabDataRadioGroup;
    QButtonGroup* TabDataButtons;
    QCheckBox* AppendCheckBox;
    QCheckBox* InsertIndustriesTabCheckBox;
    QPushButton* AdvancedOptionsButton;
    QLabel* TabStatusLabel;
    // "ET&H-3"
    QLineEdit* ETH3PathEdit;
    QPushButton* ETH3FilesBrowseButton;
    QLineEdit* ETH3AuthorEdit;
    QPushButton* DefaultETH3AuthorButton;
    QGroupBox* ETH3DataRadioGroup;
    QButtonGroup* ETH3DataButtons;
    QCheckBox* MergeETH3CheckBox;
    QCheckBox* TranslateCheckBox;
    QCheckBox* RemoveQuotesETH3CheckBox;
    QPushButton* EditETH3ListButton;
    QLabel* ETH3StatusLabel;
    // "&Ecospold"
    QLineEdit* EcospoldFilesEdit;
    QPushButton* EcospoldFilesBrowseButton;
    QLineEdit* EcospoldAuthorEdit;
    QPushButton* EcospoldAuthorButton;
    QCheckBox* CreateFamilyCheckBox;
    QCheckBox* EcospoldWithMetaInformationCheckBox;
    QCheckBox* GenuineEcoinventCheckBox;
    QCheckBox* IncludeSubcategoryInStageCheckBox;
    QCheckBox* IncludeSubcategoryInClassCheckBox;
    QGroupBox* EcoinventOptionsGroupBox;
    QCheckBox* AssignCASCheckBox;
    QCheckBox* ReplaceCheckBox;
    QCheckBox* MergeSubcompartmentsEcoinventCheckBox;
    QCheckBox* MergeBiogenicEcoinventCheckBox;
    QPushButton* EditEcoinventListButton;
    QLabel* EcoinventStatusLabel;
    // "&ZEF-IA"
    QLineEdit* ZEFIAFileEdit;
    QPushButton* ZEFIAFileBrowseButton;
    QLineEdit* ZEFIAAuthorEdit;
    QPushButton* ZEFIADefaultButton;
    QGroupBox* ZEFIAFormatRadioGroup;
    QButtonGroup* ZEFIAFormatButtons;
    QGroupBox* ZEFIATabDataRadioGroup;
    QButtonGroup* ZEFIATabDataButtons;
    QGroupBox* ZEFIAXLSDataGroupBox;
    QCheckBox* ZEFIAXLSCategoriesCheckBox;
    QCheckBox* ZEFIAXLSTotalsCheckBox;
    QCheckBox* ZEFIAOrganizeFamilyCheckBox;
    QCheckBox* ZEFIAProgressCheckBox;
    QLabel* ZEFIAStatusLabel;
    // "E&LCD"
    QLineEdit* ELCDPathEdit;
    QPushButton* ELCDBrowsePathButton;
    QLineEdit* ELCDFilesEdit;
    QPushButton* ELCDFilesBrowseButton;
    QCheckBox* ELCDWithMetaInformationCheckBox;
    QCheckBox* ELCDImportEconomicFlowsCheckBox;
    QCheckBox* ELCDImportUnitsCheckBox;
    QCheckBox* ELCDFullRegionNamesCheckBox;
    QCheckBox* ELCDDetailedStageNamesCheckBox;
    QCheckBox* ELCDImportEnvironmentalFlowsCheckBox;
    QCheckBox* ELCDDetailedClassNamesCheckBox;
    // "&Replace existing data" of the EcoSpold page, which governs ELCD processes too: shown on
    // both pages, each box following the other.
    QCheckBox* ELCDReplaceCheckBox;
    QLabel* ELCDStatusLabel;

    void FormClick() override;
    // The run of the page that is showing; the window closes afterwards, whatever happened.
    void OKButtonClick();
    void BrowseButtonClick();
    void EcospoldFilesBrowseButtonClick();
    void ELCDFilesBrowseButtonClick();
    void ETH3FilesBrowseButtonClick();
    void ELCDBrowsePathButtonClick();
    void ETH3DataRadioGroupClick();
    void GenuineEcoinventCheckBoxClick();
    void AdvancedOptionsButtonClick();
    void SampleButtonClick();

    // The options of every page as the controls show them.
    const ImportPageOptions& pageoptions();

private:
    void buildtab();
    void buildeth3();
    void buildecospold();
    void buildzefia();
    void buildelcd();
    void readcontrols();
    ImportPage page() const;

    ImportPageOptions m_options;
};

// Registers the window as the main window's Import command.
void installimportwindow();
