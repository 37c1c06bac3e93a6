// exchange/scanecospoldform.h: the window "Scan EcoSpold data sets" (TScanEcospoldForm), where
// the files of an EcoSpold import are ticked in one folder: every "*.xml" file listed, with
// "Scan &inside files" what data sets each holds. OK hands over the full names of the ticked
// files. The listing, the ticks and the button states are the shared scan model
// (exchange/scanmodel.h); the look into one file is the EcoSpold reader's.
#pragma once

#include "exchange/scanmodel.h"
#include "toolkit/zorform.h"

#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TScanEcospoldForm : public TZorForm {
    Q_OBJECT
public:
    explicit TScanEcospoldForm(QWidget* parent = nullptr);

    // Set before the window is shown; "&Browse ..." changes it.
    std::string folder;
    // After OK: folder + name of every ticked file, in row order.
    std::vector<std::string> files;

    QLineEdit* FolderEdit;
    QPushButton* BrowseButton;
    QCheckBox* ScanFilesCheckBox;
    StringGrid* FilesStringGrid;
    QGroupBox* FilesGroupBox;
    QLabel* TotalLabel;
    QLabel* SelectedLabel;
    QPushButton* SelectAllButton;
    QPushButton* UnselectAllButton;
    QPushButton* SelectButton;
    QPushButton* SelectGroupButton;
    QPushButton* UnselectGroupButton;
    QPushButton* FindButton;
    QPushButton* ViewButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Lists the folder, then refreshes; also when "Scan &inside files" changes.
    void FormShow() override;
    void FormClick() override;
    void PrintButtonClick() override;
    void SelectAllButtonClick();
    void UnselectAllButtonClick();
    void SelectButtonClick();
    void SelectGroupButtonClick();
    void UnselectGroupButtonClick();
    void FindButtonClick();
    // Opens the one ticked file with the desktop's program for it.
    void ViewButtonClick();
    void BrowseButtonClick();
    void OKButtonClick();
    // On a data row: toggles it when one row is selected, else ticks the selected rows.
    void FilesStringGridDblClick(int row);

    const ScanListing& listing() const { return m_listing; }
    const ScanTicks& ticks() const { return m_ticks; }
    // The first and last grid rows of the grid's selection (the current row when none).
    std::pair<int, int> selectedrows() const;

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    void listfiles();
    int currentrow() const;

    ScanListing m_listing;
    ScanTicks m_ticks;
    std::string m_findtext;
    int m_findflags = 0;
};

// The columns of the grid, without and with "Scan &inside files".
std::vector<ScanColumn> ecospoldscancolumns(bool inside);

// Installs the EcoSpold readers and this window as the scanner of the import run, and the
// writer of the export window's EcoSpold page.
void installecospold();
