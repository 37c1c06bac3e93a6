// exchange/exportform.h: the "Export data" window (TExportForm), the one entry to every export:
// a matrix of the project as tab-delimited text (or its preview in a grid window), chosen
// processes and flows as EcoSpold 1 XML, and the whole project as hypertext. OK runs the writer
// of the page shown and closes the window; the writers themselves have no window
// (exchange/tabexport.h, exchange/ecospoldexport.h, exchange/htmlexport.h).
#pragma once

#include "exchange/htmlexport.h"
#include "exchange/tabexport.h"
#include "toolkit/zorform.h"

#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TExportForm : public TZorForm {
    Q_OBJECT
public:
    // FormCreate: the alternative list on entry `alternative` (0, "None"), the selection list,
    // the file edits in the current folder, the Add and All buttons by the project's lists.
    explicit TExportForm(QWidget* parent = nullptr);

    // The chosen entry of the alternative list: 0 "None", k alternative k.
    std::int32_t alternative = 0;

    QWidget* TabDelimitedTabSheet;
    QWidget* EcospoldTabSheet;
    QWidget* HypertextTabSheet;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* PreviewButton;

    // "&Tab-delimited"
    QComboBox* TabDelimitedAlternativeComboBox;
    QGroupBox* TabDelimitedActionRadioGroup;
    QButtonGroup* TabDelimitedActionButtons;     // ids in the order of TabData
    QGroupBox* TabDelimitedOptionsRadioGroup;
    QButtonGroup* TabDelimitedOptionsButtons;    // ids in the order of TabOption
    QCheckBox* TabDelimitedCodesCheckBox;
    QComboBox* TabDelimitedSelectionComboBox;
    QLineEdit* TabDelimitedFileEdit;
    QPushButton* TabDelimitedBrowseButton;
    // "&Ecospold"
    QLineEdit* EcospoldFileEdit;
    QPushButton* EcospoldBrowseButton;
    QLineEdit* DatasetEdit;
    QPushButton* AddProcessButton;
    QPushButton* AllProcessesButton;
    QPushButton* AddCategoryButton;
    QPushButton* AllCategoriesButton;
    QPushButton* AddEnvironmentalFlowButton;
    QPushButton* AllEnvironmentalFlowsButton;
    // "&Hypertext"
    QLineEdit* HypertextFileEdit;
    QPushButton* HypertextBrowseButton;
    QCheckBox* WithQuantitiesCheckBox;
    QCheckBox* WithAllocationCheckBox;
    QCheckBox* WithMetaInformationCheckBox;
    QCheckBox* FramesCheckBox;
    QCheckBox* LaunchBrowserCheckBox;

    // OK follows the page shown: the tab-delimited page while its choice can run, the EcoSpold
    // page while the selection is not empty (and a writer is installed), the hypertext page
    // always; Preview only on the tab-delimited page, with OK's state there.
    void FormClick() override;
    // A change of the alternative, the data or the option: the alternative taken, the system
    // dimensioned for the calculated options, the selection list refilled on "All".
    void TabDelimitedAlternativeComboBoxChange();
    // The writer of the page shown; the window closes afterwards, whatever the writer did.
    void OKButtonClick();
    // The tab-delimited table in a grid window; the window stays open.
    void PreviewButtonClick();
    void TabDelimitedBrowseButtonClick();
    void EcospoldBrowseButtonClick();
    void HypertextBrowseButtonClick();
    // The "Select item" dialog of the kind; the label of the chosen item joins the selection.
    void AddProcessButtonClick();
    void AddCategoryButtonClick();
    void AddEnvironmentalFlowButtonClick();
    // Every label of the list joins the selection (those already there too).
    void AllProcessesButtonClick();
    void AllCategoriesButtonClick();
    void AllEnvironmentalFlowsButtonClick();
    void DatasetEditChange() { FormClick(); }

    // The writers of the three pages. `preview` shows the table instead of writing the file.
    // Each asks before it writes over a file that exists; Cancel there writes nothing and keeps
    // the window open, so that another name can be given.
    void ExportTabDelimitedData(bool preview);
    void ExportEcospoldData();
    void ExportHypertextData();

    TabExportChoice tabchoice() const;
    HypertextOptions hypertextoptions() const;

private:
    void buildtabdelimited();
    void buildecospold();
    void buildhypertext();
    void appendlabel(const std::string& label);
    // Whether the files may be written: none exists, or the user agreed to write over them.
    bool overwriteallowed(const std::vector<std::string>& filenames);
    void browse(QLineEdit* edit, const char* filter, const char* extension);
};

// Registers the window as the main window's Export command.
void installexportwindow();
