// exchange/scanfilesform.h: the window both folder scanners of the import are (EcoSpold and
// ELCD): every "*.xml" file of one folder listed, with "Scan &inside files" what a look into each
// file finds, ticked one by one, by group or all at once; OK hands over the full names of the
// ticked files. The listing, the ticks and the button states are the scan model
// (exchange/scanmodel.h); each format gives its caption, its columns and its look into a file.
#pragma once

#include "exchange/scanmodel.h"
#include "toolkit/zorform.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What one format makes of the window.
struct ScanFormat {
    std::string caption;        // the window's caption
    std::string browsetitle;    // the title of the folder dialog of "&Browse ..."
    std::function<std::vector<ScanColumn>(bool inside)> columns;   // without and with the look inside
    FileScan scan;              // the texts of the columns after the file name
};

class ScanFilesForm : public TZorForm {
    Q_OBJECT
public:
    ScanFilesForm(QWidget* parent, ScanFormat format);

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

    ScanFormat m_format;
    ScanListing m_listing;
    ScanTicks m_ticks;
    std::string m_findtext;
    int m_findflags = 0;
};
