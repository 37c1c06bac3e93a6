// editors/matrixviewerform.h: the matrix viewer (TMatrixViewerForm), the expert's bulk editor:
// one of the project's matrices in one grid whose cells are made only when they are drawn, with
// edit, copy, paste and clear through the clipboard, the items behind rows and columns
// inserted, deleted and moved, and the status bar of sizes, selection and clipboard. The rules
// live in editors/matrixviewer.h; the window reads its controls and calls them.
#pragma once

#include "editors/matrixviewer.h"
#include "toolkit/stringgrid.h"
#include "toolkit/zorform.h"

#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;

// The viewer's grid: the string grid with grid lines of either direction alone, and a selection
// of a range of cells.
class MatrixGrid : public StringGrid {
public:
    explicit MatrixGrid(QWidget* parent = nullptr);
    bool rowlines = true;
    bool columnlines = true;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TMatrixViewerForm : public TZorForm {
    Q_OBJECT
public:
    explicit TMatrixViewerForm(QWidget* parent = nullptr);
    ~TMatrixViewerForm() override;

    // The view chosen in the View menu: the technology matrix, values, zeros, labels and names.
    MatrixViewOptions options;
    enum class ColumnWidth : std::uint8_t { none, small, medium, large, automatic };
    ColumnWidth columnwidth = ColumnWidth::none;

    QMenuBar* MainMenu;
    QAction* PropertiesMenuItem;
    QAction* PrintMenuItem;
    QAction* ExitMenuItem;
    QAction* CopyMenuItem;
    QAction* ClearMenuItem;
    QAction* PasteMenuItem;
    QAction* EditValueMenuItem;
    QAction* EditRowNameMenuItem;
    QAction* EditColumnNameMenuItem;
    QAction* SelectRowMenuItem;
    QAction* SelectColumnMenuItem;
    QAction* SelectMatrixMenuItem;
    QAction* DeleteRowMenuItem;
    QAction* DeleteColumnMenuItem;
    QAction* InsertRowMenuItem;
    QAction* InsertColumnMenuItem;
    QAction* MoveRowUpMenuItem;
    QAction* MoveRowDownMenuItem;   // offered without a command, as the column move
    QAction* MoveColumnMenuItem;
    std::array<QAction*, matrixviewcount> ViewMenuItems{};   // final demand .. category weights
    QAction* ValueMenuItem;
    QAction* DistributionMenuItem;
    QAction* UncertaintyMenuItem;
    QAction* ShowZerosMenuItem;
    QAction* ShowLabelsMenuItem;
    QAction* ShowNamesMenuItem;
    QAction* RowGridLinesMenuItem;
    QAction* ColumnGridLinesMenuItem;
    QAction* SmallColumnWidthMenuItem;
    QAction* MediumColumnWidthMenuItem;
    QAction* LargeColumnWidthMenuItem;
    QAction* AutoColumnWidthMenuItem;
    QAction* RefreshMenuItem;
    QAction* ShowClipboardContentsMenuItem;
    MatrixGrid* MatrixStringGrid;
    QStatusBar* StatusBar;
    std::array<QLabel*, 5> StatusPanels{};

    // The refresh: the view made again from the project, the grid, captions and status.
    void FormClick() override;
    // Status panels 2 to 4, the Edit menu and the view captions, from the selection and the
    // clipboard counts last read.
    void MatrixStringGridClick();
    // Reads the clipboard's counts again: at creation, when the clipboard changes, after Copy.
    void clipboardchanged();

    void chooseview(MatrixViewKind kind);   // the seven view items of the View menu
    void choosecontent(MatrixContent content);
    void PropertiesMenuItemClick();
    void PrintMenuItemClick();
    void CopyMenuItemClick();
    void ClearMenuItemClick();
    void PasteMenuItemClick();
    void EditValueMenuItemClick();
    void EditRowNameMenuItemClick();
    void EditColumnNameMenuItemClick();
    void SelectRowMenuItemClick();
    void SelectColumnMenuItemClick();
    void SelectMatrixMenuItemClick();
    void DeleteRowMenuItemClick();
    void DeleteColumnMenuItemClick();
    void InsertRowMenuItemClick();
    void InsertColumnMenuItemClick();
    void MoveRowUpMenuItemClick();
    void StatusBarDblClick(int panel);

    // The view shown (valid after the first refresh).
    const MatrixView& view() const { return *m_view; }
    // The selection in matrix numbers (the current cell when no range is selected), and the
    // current cell's row and column (0 on none).
    ViewSelection selection() const;
    std::int32_t currentrow() const;
    std::int32_t currentcolumn() const;
    // Selects matrix rows and columns first..last (as the mouse does).
    void selectcells(const ViewSelection& cells);
    // Makes an element the current cell.
    void setcurrentcell(std::int32_t row, std::int32_t column);
    const ViewerCommands& commands() const { return m_commands; }

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    void buildmenu();
    void buildstatusbar();
    // Opens the flow edit dialog or the item editor that a name command targets.
    void opentarget(const ViewItem& target);
    // Asks, then deletes the selected rows (or columns) or the current one.
    void deletelines(bool rows);

    std::unique_ptr<MatrixView> m_view;
    ClipboardInfo m_clipboard;
    ViewerCommands m_commands;
};

// Registers the matrix viewer as the main window's "Manage matrices ..." command.
void installmatrixviewer();
