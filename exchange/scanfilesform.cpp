/*
 * Runs the file-ticking window on top of the scan model. FormShow reads the folder into m_listing
 * and clears the ticks; FormClick then redraws the grid and sets the buttons from the listing, the
 * ticks and the grid's selection. The button handlers change m_ticks and end in FormClick, so the
 * screen follows the model and holds no ticks of its own. A caller sets folder first, runs the
 * window, and reads folder and files after OK.
 */
#include "exchange/scanfilesform.h"

#include "model/settings.h"
#include "toolkit/dialogs.h"
#include "toolkit/formlayout.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <tuple>

// The base class is initialised first, so it reads format.caption before the format is moved into
// m_format.
ScanFilesForm::ScanFilesForm(QWidget* parent, ScanFormat format)
    : TZorForm(parent, format.caption), m_format(std::move(format))
{
    FolderEdit = new QLineEdit;
    FolderEdit->setReadOnly(true);
    BrowseButton = button("&Browse ...", "Choose the folder of the data sets");
    ScanFilesCheckBox = checkbox("Scan &inside files", false);
    auto* folderrow = new QHBoxLayout;
    auto* folderlabel = new QLabel("&Folder");
    folderlabel->setBuddy(FolderEdit);
    folderrow->addWidget(folderlabel);
    folderrow->addWidget(FolderEdit, 1);
    folderrow->addWidget(BrowseButton);
    folderrow->addWidget(ScanFilesCheckBox);

    FilesStringGrid = resultgrid();
    // Selected rows have to be one unbroken block, because selectedrows passes on just the first
    // and last of them.
    FilesStringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connectgrid(FilesStringGrid);
    connect(FilesStringGrid, &StringGrid::clicked, this, [this] { guarded([this] { FormClick(); }); });

    TotalLabel = new QLabel;
    SelectedLabel = new QLabel;
    SelectAllButton = button("Select &all", "Tick every file");
    UnselectAllButton = button("Unselect a&ll", "Tick no file");
    SelectButton = button("&Select", "Tick or untick the current file");
    SelectGroupButton = button("Select &group", "Tick the selected files");
    UnselectGroupButton = button("Unselect g&roup", "Untick the selected files");
    FindButton = button("Find ...", "Find a text in the list");
    ViewButton = button("&View", "Open the ticked file");
    FilesGroupBox = group("Files", {TotalLabel, SelectedLabel, SelectAllButton, UnselectAllButton, SelectButton,
                                    SelectGroupButton, UnselectGroupButton, FindButton, ViewButton});
    auto* content = new QWidget;
    sidelayout(content, folderrow, FilesStringGrid, {FilesGroupBox});
    body()->addWidget(content, 1);

    onclick(BrowseButton, [this] { BrowseButtonClick(); });
    // Switching the look inside lists the folder anew, which also drops the ticks made so far.
    onclick(ScanFilesCheckBox, [this] { FormShow(); });
    onclick(SelectAllButton, [this] { SelectAllButtonClick(); });
    onclick(UnselectAllButton, [this] { UnselectAllButtonClick(); });
    onclick(SelectButton, [this] { SelectButtonClick(); });
    onclick(SelectGroupButton, [this] { SelectGroupButtonClick(); });
    onclick(UnselectGroupButton, [this] { UnselectGroupButtonClick(); });
    onclick(FindButton, [this] { FindButtonClick(); });
    onclick(ViewButton, [this] { ViewButtonClick(); });

    buttonrow()->addWidget(printbutton());
    PrintButton->setToolTip("Print this list");
    std::tie(OKButton, CancelButton) = okandcancelbuttons();
    // OK hands over the ticked files before it closes the window.
    disconnect(OKButton, &QPushButton::clicked, OKButton, nullptr);
    connect(OKButton, &QPushButton::clicked, this, [this] { guarded([this] { OKButtonClick(); }); });
    resize(1100, 560);
    setformlayout(this, formlayout::dialog);
}

void ScanFilesForm::listfiles()
{
    const bool inside = ScanFilesCheckBox->isChecked();
    FolderEdit->setText(qt(folder));
    const BusyCursor busy;
    if (inside) {
        ProgressTask task;
        m_listing = listfolder(folder, ".xml", m_format.scan, &*task);
        task.finish();
    } else {
        // An empty scan makes listfolder stop after the names, so no progress is needed here.
        m_listing = listfolder(folder, ".xml", {}, nullptr);
    }
    // Ticks belong to row numbers, not file names; kept over a new listing they would mark other
    // files.
    m_ticks.reset(m_listing.files.size());
}

void ScanFilesForm::FormShow()
{
    listfiles();
    FormClick();
    // Wider, as far as the screen allows, when the columns of a look inside need it.
    const int missing = FilesStringGrid->horizontalHeader()->length() - FilesStringGrid->viewport()->width();
    if (missing > 0) {
        const QScreen* shown = screen();
        const int most = shown != nullptr ? shown->availableGeometry().width() : width() + missing;
        // With a window of 1100, 300 pixels missing and a screen of 1280, 1404 is wanted and 1280
        // taken. The window is never made narrower here.
        const int wanted = std::min(width() + missing + 4, most);
        if (wanted > width()) setFixedWidth(wanted);   // the dialog layout fixes its size
    }
}

int ScanFilesForm::currentrow() const { return FilesStringGrid->griddata().Row; }

std::pair<int, int> ScanFilesForm::selectedrows() const
{
    // Grid rows count from 1, so 0 can stand for "no row met yet". The view's rows count from 0:
    // view rows 2 to 4 give {3, 5}.
    int first = 0, last = 0;
    for (const QModelIndex& index : FilesStringGrid->selectionModel()->selectedIndexes()) {
        const int row = index.row() + 1;   // the heading row is the view's header
        first = first == 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first == 0) first = last = currentrow();
    return {first, last};
}

// Rebuilds the whole grid from the model after any change, then derives labels and buttons from
// it. It reads no files, so it is cheap enough to run on each click.
void ScanFilesForm::FormClick()
{
    const std::vector<ScanColumn> columns = m_format.columns(ScanFilesCheckBox->isChecked());
    GridData grid = scangrid(m_listing, columns, m_ticks);
    // A new listing may be shorter than the old one, so the current row is pulled back into it.
    // scangrid gives at least two rows, which keeps the upper bound at 1 or more.
    grid.Row = std::clamp(currentrow(), 1, grid.RowCount() - 1);
    // Every column as wide as its heading and its cells, up to a limit for long joined names
    // unless the program's setting fits them whole; the widths above stay the least.
    const QFontMetrics metrics = FilesStringGrid->fontMetrics();
    // Measuring stops after 500 rows, heading included, to keep large folders quick; a longer text
    // further down does not widen its column.
    const int measured = std::min(grid.RowCount(), 500);
    const int limit = programsettings->autowidth ? std::numeric_limits<int>::max() : 400;
    for (int c = 0; c < grid.ColCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < measured; ++r) widest = std::max(widest, metrics.horizontalAdvance(qt(grid.Cells[c][r])));
        // The 12 pixels leave room around the text. Under the limit of 400, a column of least
        // width 64 whose widest text takes 100 becomes 112, and one with a text of 900 becomes
        // 400.
        grid.setcolwidth(c, std::max(grid.colwidth(c), std::min(widest + 12, limit)));
    }
    // The selection is read before setData, since the newly drawn grid has no row marked and a
    // group would shrink to the current row.
    const auto [first, last] = selectedrows();
    FilesStringGrid->setData(std::move(grid));

    TotalLabel->setText(qt(scantotaltext(m_ticks)));
    SelectedLabel->setText(qt(scanselectedtext(m_ticks)));
    // The span counts both ends: rows 3 to 5 are three rows, which turns on the group buttons.
    const ScanButtons b = scanbuttons(m_ticks, currentrow(), last - first + 1);
    SelectAllButton->setEnabled(b.selectall);
    UnselectAllButton->setEnabled(b.unselectall);
    SelectButton->setEnabled(b.select);
    SelectButton->setText(qt(b.selectcaption));
    SelectGroupButton->setEnabled(b.selectgroup);
    UnselectGroupButton->setEnabled(b.unselectgroup);
    FindButton->setEnabled(b.print);
    ViewButton->setEnabled(b.view);
    PrintButton->setEnabled(b.print);
    OKButton->setEnabled(b.ok);
}

void ScanFilesForm::PrintButtonClick() { printgrid({}, FilesStringGrid); }

void ScanFilesForm::SelectAllButtonClick()
{
    m_ticks.setall(true);
    FormClick();
}

void ScanFilesForm::UnselectAllButtonClick()
{
    m_ticks.setall(false);
    FormClick();
}

void ScanFilesForm::SelectButtonClick()
{
    // In an empty folder the current row is the blank row 1; toggle ignores it because no tick
    // belongs to it.
    m_ticks.toggle(currentrow());
    FormClick();
}

void ScanFilesForm::SelectGroupButtonClick()
{
    const auto [first, last] = selectedrows();
    m_ticks.setrange(first, last, true);
    FormClick();
}

void ScanFilesForm::UnselectGroupButtonClick()
{
    const auto [first, last] = selectedrows();
    m_ticks.setrange(first, last, false);
    FormClick();
}

void ScanFilesForm::FindButtonClick()
{
    // The search text and flags are members, so they last from one search to the next while the
    // window exists. FormClick follows because the search may move the current row, on which the
    // caption of the select button depends.
    const bool found = findwithdialog(FilesStringGrid, m_findtext, m_findflags);
    FormClick();
    // The listing drawn anew marks no row: the file found is marked again, as the search left it.
    if (found) FilesStringGrid->selectcurrent();
}

void ScanFilesForm::ViewButtonClick()
{
    // The file the buttons speak of is the one ticked, whichever row is current.
    const int row = m_ticks.single();
    if (row == 0) return;
    // Rows count from 1 and files from 0: row 3 opens files[2].
    openwithshell(scanfilename(m_listing.folder, m_listing.files[static_cast<std::size_t>(row - 1)]));
}

void ScanFilesForm::BrowseButtonClick()
{
    const std::optional<std::string> chosen =
        ui().choosefolder(m_format.browsetitle, folder);
    // Cancelling the folder dialog keeps the listing and its ticks.
    if (!chosen) return;
    folder = *chosen;
    FormShow();
}

void ScanFilesForm::OKButtonClick()
{
    // The names are collected before accept() ends the modal loop, as the caller reads files as
    // soon as exec returns.
    files = m_ticks.chosen(m_listing);
    accept();
}

void ScanFilesForm::FilesStringGridDblClick(int row)
{
    // Without files the grid still has a blank row 1, which the second test turns away, as the
    // first does the heading.
    if (row < 1 || static_cast<std::size_t>(row) > m_listing.files.size()) return;
    const auto [first, last] = selectedrows();
    // A double click within a group ticks the whole group, including rows already ticked, where
    // toggling would leave it mixed.
    if (first == last)
        m_ticks.toggle(row);
    else
        m_ticks.setrange(first, last, true);
    FormClick();
}

void ScanFilesForm::griddoubleclick(StringGrid* grid, int /*col*/, int row)
{
    if (grid == FilesStringGrid) FilesStringGridDblClick(row);
}
