/*
 * Shows a project matrix in a modal window and turns menu, keyboard and mouse input into edits of
 * it. Handlers change options or call the editing functions on the current view, then run
 * FormClick, which builds a new MatrixView, points the grid at it and restores the current cell.
 * Selection and clipboard changes take the lighter path through MatrixStringGridClick, which
 * recomputes m_commands, the enabled menu items and the status panels. The edit handlers test
 * those cached flags before they act. The constructor makes no view, so view() may be used only
 * after the first FormClick.
 */
#include "editors/matrixviewerform.h"

#include "model/flows.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "shell/commands.h"
#include "toolkit/formlayout.h"
#include "toolkit/numtext.h"
#include "toolkit/outputform.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Above this many cells Copy and Print ask first: their text is large and takes time.
constexpr std::int64_t largeoutput = 10'000'000;

// Width in pixels for a column width rule. The start value none shares 64 with medium, and
// automatic gets 64 too, as the default beneath the measured widths that FormClick adds.
int widthof(TMatrixViewerForm::ColumnWidth rule)
{
    switch (rule) {
    case TMatrixViewerForm::ColumnWidth::small: return 32;
    case TMatrixViewerForm::ColumnWidth::large: return 96;
    default: return 64;
    }
}

// The command that opens the item editor on an item of this kind.
Cmd editorcommand(char kind)
{
    // Callers must sort out the kinds 'G', 'E' and ' ' first: they have no item editor, and here
    // they would fall through to the default command.
    switch (kind) {
    case 'A': return Cmd::alternativeeditor;
    case 'P': return Cmd::processeditor;
    case 'I': return Cmd::industryeditor;
    case 'C': return Cmd::categoryeditor;
    default: return Cmd::interventiontotals;
    }
}

// Whether a name command has something to open now: the flow dialogs always, the item editor
// once it has registered its commands.
bool canopen(const ViewItem& target)
{
    // The flow kinds are tested first because they need no registered command. A blank kind means
    // no target, so it must fail before editorcommand could map it to its default.
    if (target.kind == 'G' || target.kind == 'E') return true;
    return target.kind != ' ' && hascommandhook(editorcommand(target.kind));
}

}  // namespace

// ---- the grid

MatrixGrid::MatrixGrid(QWidget* parent) : StringGrid(parent) { setShowGrid(false); }

// Draws row and column lines separately, which the built-in grid of the table view cannot do; that
// one is switched off in the constructor. The base class paints the cells first, so the lines lie
// on top of them. Only the rows and columns inside the viewport are walked, so the cost of a
// repaint does not grow with the matrix.
void MatrixGrid::paintEvent(QPaintEvent* event)
{
    StringGrid::paintEvent(event);
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    // Without this return an empty model would give -1 as last row or column, and the positions
    // below would be asked for a line that does not exist.
    if ((!rowlines && !columnlines) || rows == 0 || columns == 0) return;
    // The lines stop where the cells end, as the cells of the grid do.
    const int lastrow = rowAt(viewport()->height() - 1) < 0 ? rows - 1 : rowAt(viewport()->height() - 1);
    // columnAt gives -1 when the right edge of the viewport lies beyond the last column; the last
    // column is then the end. With 5 columns that fill half the window, lastcolumn becomes 4.
    const int lastcolumn = columnAt(viewport()->width() - 1) < 0 ? columns - 1 : columnAt(viewport()->width() - 1);
    const int firstrow = std::max(rowAt(0), 0);
    const int firstcolumn = std::max(columnAt(0), 0);
    // The last pixel line inside the row: a row at 40 with height 20 ends at 59. Vertical lines
    // stop here, and horizontal ones stop at right, found the same way.
    const int bottom = rowViewportPosition(lastrow) + rowHeight(lastrow) - 1;
    const int right = columnViewportPosition(lastcolumn) + columnWidth(lastcolumn) - 1;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Mid));
    if (rowlines)
        for (int r = firstrow; r <= lastrow; ++r) {
            const int y = rowViewportPosition(r) + rowHeight(r) - 1;
            painter.drawLine(0, y, right, y);
        }
    if (columnlines)
        for (int c = firstcolumn; c <= lastcolumn; ++c) {
            const int x = columnViewportPosition(c) + columnWidth(c) - 1;
            painter.drawLine(x, 0, x, bottom);
        }
}

// ---- the window

TMatrixViewerForm::TMatrixViewerForm(QWidget* parent) : TZorForm(parent, "Matrix viewer")
{
    // The grid must exist before buildmenu, which stores the addresses of its rowlines and
    // columnlines in the toggle actions.
    MatrixStringGrid = new MatrixGrid(this);
    body()->addWidget(MatrixStringGrid, 1);
    buildmenu();
    buildstatusbar();
    connectgrid(MatrixStringGrid);
    QItemSelectionModel* selectionmodel = MatrixStringGrid->selectionModel();
    // Both signals are needed: the current cell can move without a change of selection, and a
    // selection can grow while the current cell stays. One user action may therefore run the
    // handler twice, which does no harm since it only recomputes state.
    const auto clicked = [this] { guarded([this] { MatrixStringGridClick(); }); };
    connect(selectionmodel, &QItemSelectionModel::selectionChanged, this, clicked);
    connect(selectionmodel, &QItemSelectionModel::currentChanged, this, clicked);
    // The counts are read once per change: a large clipboard text is not parsed at each click.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { guarded([this] { clipboardchanged(); }); });
    // Read once by hand, because dataChanged reports later changes only and the first refresh
    // already needs the counts for Paste and the clipboard panel.
    m_clipboard = readclipboardinfo();
    resize(800, 560);
    setformlayout(this, formlayout::child);
    if (programsettings != nullptr && programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
}

TMatrixViewerForm::~TMatrixViewerForm()
{
    // The grid outlives this body; it must not draw from a view that is gone.
    disconnect(MatrixStringGrid->selectionModel(), nullptr, this, nullptr);
    // m_view is destroyed as soon as this body ends, while the grid, a child widget, lives until
    // the base class destructor. The empty data replaces the source that holds a raw pointer to
    // the view. The signals are cut first, so that emptying the grid does not run
    // MatrixStringGridClick on a half-destroyed form.
    MatrixStringGrid->setData(GridData(0, 0));
}

// Builds the menus from three local helpers: item for plain commands, toggle for flags and
// widthitem for the column widths. Enabled states are mostly left to MatrixStringGridClick, which
// sets them from the selection.
void TMatrixViewerForm::buildmenu()
{
    MainMenu = new QMenuBar(this);
    layout()->setMenuBar(MainMenu);
    // An empty key gives no shortcut and an empty handler no connection; toggle relies on the
    // latter to attach its own signal. Handlers hang on triggered, which setChecked does not emit,
    // so code may check an item without running its command.
    const auto item = [this](QMenu* menu, const char* caption, const char* key, std::function<void()> handler) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        if (*key != '\0') action->setShortcut(QKeySequence(QString::fromUtf8(key)));
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { guarded(handler); });
        return action;
    };
    // Listens to toggled, which setChecked does emit, unlike triggered. The connection keeps the
    // flag pointer, so it must point to a member of the form or the grid, never to a local
    // variable.
    const auto toggle = [this, item](QMenu* menu, const char* caption, bool* flag) {
        QAction* action = item(menu, caption, "", {});
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, flag](bool on) {
            *flag = on;
            guarded([this] { FormClick(); });
        });
        return action;
    };

    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    PropertiesMenuItem = item(file, "Properties ...", "Alt+Return", [this] { PropertiesMenuItemClick(); });
    PrintMenuItem = item(file, "&Print ...", "Ctrl+P", [this] { PrintMenuItemClick(); });
    file->addSeparator();
    ExitMenuItem = item(file, "E&xit", "Esc", [this] { reject(); });

    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    CopyMenuItem = item(edit, "&Copy", "Ctrl+C", [this] { CopyMenuItemClick(); });
    ClearMenuItem = item(edit, "Clea&r", "Ctrl+X", [this] { ClearMenuItemClick(); });
    PasteMenuItem = item(edit, "&Paste", "Ctrl+V", [this] { PasteMenuItemClick(); });
    edit->addSeparator();
    EditValueMenuItem = item(edit, "&Edit value ...", "F2", [this] { EditValueMenuItemClick(); });
    EditRowNameMenuItem = item(edit, "Edit &row name ...", "", [this] { EditRowNameMenuItemClick(); });
    EditColumnNameMenuItem = item(edit, "Edit co&lumn name ...", "", [this] { EditColumnNameMenuItemClick(); });
    edit->addSeparator();
    QMenu* select = edit->addMenu(QStringLiteral("Select"));
    SelectRowMenuItem = item(select, "&Row", "Ctrl+Right", [this] { SelectRowMenuItemClick(); });
    SelectColumnMenuItem = item(select, "&Column", "Ctrl+Down", [this] { SelectColumnMenuItemClick(); });
    SelectMatrixMenuItem = item(select, "&Matrix", "Ctrl+A", [this] { SelectMatrixMenuItemClick(); });
    QMenu* remove = edit->addMenu(QStringLiteral("Delete"));
    DeleteRowMenuItem = item(remove, "&Row ...", "", [this] { DeleteRowMenuItemClick(); });
    DeleteColumnMenuItem = item(remove, "&Column ...", "", [this] { DeleteColumnMenuItemClick(); });
    QMenu* insert = edit->addMenu(QStringLiteral("Insert"));
    InsertRowMenuItem = item(insert, "&Row ...", "", [this] { InsertRowMenuItemClick(); });
    InsertColumnMenuItem = item(insert, "&Column ...", "", [this] { InsertColumnMenuItemClick(); });
    QMenu* move = edit->addMenu(QStringLiteral("Move"));
    QMenu* moverow = move->addMenu(QStringLiteral("Row"));
    MoveRowUpMenuItem = item(moverow, "&Up", "", [this] { MoveRowUpMenuItemClick(); });
    MoveRowDownMenuItem = item(moverow, "&Down", "", {});
    MoveColumnMenuItem = item(move, "&Column", "", {});
    MoveRowDownMenuItem->setEnabled(false);
    MoveColumnMenuItem->setEnabled(false);

    QMenu* viewmenu = MainMenu->addMenu(QStringLiteral("&View"));
    auto* views = new QActionGroup(this);
    // The keys stand in the order of MatrixViewKind, because the loop casts the index to the kind.
    // A kind that is added or moved needs its key at the same place here.
    const char* keys[matrixviewcount] = {"F", "A", "B", "Q", "G", "H", "W"};
    for (int k = 0; k < matrixviewcount; ++k) {
        const auto kind = static_cast<MatrixViewKind>(k);
        // The caption stays empty here; MatrixStringGridClick fills it in once there is a view.
        QAction* action = item(viewmenu, "", keys[k], [this, kind] { chooseview(kind); });
        action->setCheckable(true);
        action->setActionGroup(views);
        ViewMenuItems[static_cast<std::size_t>(k)] = action;
    }
    viewmenu->addSeparator();
    auto* contents = new QActionGroup(this);
    ValueMenuItem = item(viewmenu, "&Value", "", [this] { choosecontent(MatrixContent::value); });
    DistributionMenuItem = item(viewmenu, "&Distribution", "", [this] { choosecontent(MatrixContent::distribution); });
    UncertaintyMenuItem = item(viewmenu, "&Uncertainty", "", [this] { choosecontent(MatrixContent::uncertainty); });
    for (QAction* action : {ValueMenuItem, DistributionMenuItem, UncertaintyMenuItem}) {
        action->setCheckable(true);
        action->setActionGroup(contents);
    }
    viewmenu->addSeparator();
    ShowZerosMenuItem = toggle(viewmenu, "Show &zeros", &options.showzeros);
    ShowLabelsMenuItem = toggle(viewmenu, "Show &labels", &options.showlabels);
    ShowNamesMenuItem = toggle(viewmenu, "Show &names", &options.shownames);
    viewmenu->addSeparator();
    RowGridLinesMenuItem = toggle(viewmenu, "&Row grid lines", &MatrixStringGrid->rowlines);
    ColumnGridLinesMenuItem = toggle(viewmenu, "&Column grid lines", &MatrixStringGrid->columnlines);
    QMenu* widths = viewmenu->addMenu(QStringLiteral("Column width"));
    auto* widthgroup = new QActionGroup(this);
    const auto widthitem = [&](const char* caption, ColumnWidth rule) {
        QAction* action = item(widths, caption, "", [this, rule] {
            columnwidth = rule;
            FormClick();
        });
        action->setCheckable(true);
        action->setActionGroup(widthgroup);
        return action;
    };
    // None of the four width items is checked at the start, since columnwidth begins as none. The
    // action group keeps at most one checked after that.
    SmallColumnWidthMenuItem = widthitem("Small", ColumnWidth::small);
    MediumColumnWidthMenuItem = widthitem("Medium", ColumnWidth::medium);
    LargeColumnWidthMenuItem = widthitem("Large", ColumnWidth::large);
    AutoColumnWidthMenuItem = widthitem("Auto", ColumnWidth::automatic);
    viewmenu->addSeparator();
    RefreshMenuItem = item(viewmenu, "Refresh", "F5", [this] { FormClick(); });
    ShowClipboardContentsMenuItem = item(viewmenu, "Show clipboard contents", "", [] { showclipboard(); });

    // The start states, set before the toggles are heard.
    for (QAction* action : {ShowZerosMenuItem, ShowLabelsMenuItem, ShowNamesMenuItem, RowGridLinesMenuItem,
                            ColumnGridLinesMenuItem}) {
        // Without the blocker each setChecked would emit toggled and run FormClick, which writes
        // to status panels that buildstatusbar has not made yet.
        const QSignalBlocker quiet(action);
        action->setChecked(true);
    }
    // No blocker is needed for these two, as their handlers listen to triggered. The checked items
    // must agree with the start values in options, since nothing is copied from one to the other
    // here.
    ViewMenuItems[static_cast<std::size_t>(MatrixViewKind::technology)]->setChecked(true);
    ValueMenuItem->setChecked(true);
}

void TMatrixViewerForm::buildstatusbar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    for (std::size_t k = 0; k < StatusPanels.size(); ++k) {
        auto* panel = new QLabel(StatusBar);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // k is captured by value, so each panel reports its own number to StatusBarDblClick after
        // the loop has ended.
        panel->installEventFilter(new DoubleClickFilter(panel, [this, k] {
            guarded([this, k] { StatusBarDblClick(static_cast<int>(k)); });
        }));
        // Only the last panel, the clipboard text, stretches; the four counts before it keep the
        // width of their text.
        StatusBar->addWidget(panel, k == StatusPanels.size() - 1 ? 1 : 0);
        StatusPanels[k] = panel;
    }
    body()->addWidget(StatusBar);
}

// Rebuilds everything shown from options and the project. Changes to options, and edits through
// the view, become visible only through this call, so handlers make it their last step.
void TMatrixViewerForm::FormClick()
{
    inprogress("Updating matrix", [this] {
        // The cell the user stood on stays current across the refresh.
        const std::int32_t row = m_view ? currentrow() : 1;
        const std::int32_t column = m_view ? currentcolumn() : 1;
        // Built beside the old view. If the construction throws, the grid and m_view still belong
        // together and the window keeps showing the old state.
        auto fresh = std::make_unique<MatrixView>(options);
        const MatrixView& v = *fresh;
        setWindowTitle(qt(viewwindowcaption(options.kind)));
        GridData look(1, 1);
        look.FixedRows = v.headers() ? 1 : 0;
        look.FixedCols = v.headers() ? 1 : 0;
        // Keeps the cell inside the new size: on row 12 of a matrix now cut to 10 rows, the
        // current row becomes 10. The inner max holds the upper bound at 1 for an empty matrix,
        // because clamp needs a lower bound no greater than the upper one. A current row of 0,
        // meaning none, becomes 1.
        look.Row = v.gridrow(std::clamp(row, 1, std::max(v.rows(), 1)));
        look.Col = v.gridcol(std::clamp(column, 1, std::max(v.columns(), 1)));
        look.DefaultColWidth = widthof(columnwidth);
        if (columnwidth == ColumnWidth::automatic) {
            const QFontMetrics font(MatrixStringGrid->font());
            // Texts are measured in the grid's own font, so the widths fit what is drawn. This
            // runs on each refresh, as names, labels and values may all have changed.
            look.ColWidths = autocolumnwidths(v, [&font](const std::string& text) { return font.horizontalAdvance(qt(text)); });
        }
        // The grid reads the new view from here on; the old one goes after.
        MatrixStringGrid->setsource(v.gridcols(), v.gridrows(),
                                    [shown = fresh.get()](int col, int r) { return shown->gridcell(col, r); },
                                    std::move(look));
        // Moving the pointer does not move the object, so v and the pointer inside the grid's
        // source stay valid.
        m_view = std::move(fresh);
        MatrixStringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
        MatrixStringGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
        // A grid line toggle changes no cell, so the repaint is asked for explicitly.
        MatrixStringGrid->viewport()->update();
        StatusPanels[0]->setText(qt(countpaneltext(v.rows(), "row")));
        StatusPanels[1]->setText(qt(countpaneltext(v.columns(), "column")));
        // Called directly, after m_view is replaced, so that commands and panels are worked out
        // from the new view even if the selection did not change.
        MatrixStringGridClick();
    });
}

// Reduces the grid's selection to one rectangle in matrix numbers, counted from 1. The edit
// handlers take their target from it, so an action on a selection also works with just a current
// cell.
ViewSelection TMatrixViewerForm::selection() const
{
    if (!m_view) return {};
    const MatrixView& v = *m_view;
    // The model counts from the first cell after the headings, while matrixrow and matrixcolumn
    // take grid numbers that include them. With headings, model rows 2 to 4 are grid rows 3 to 5
    // and matrix rows 3 to 5.
    const int fixed = v.headers() ? 1 : 0;
    const QItemSelection selected = MatrixStringGrid->selectionModel()->selection();
    if (!selected.isEmpty()) {
        // Several ranges are merged into the rectangle around them. The start values are the far
        // ends, so the first range replaces all four.
        int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
        for (const QItemSelectionRange& range : selected) {
            top = std::min(top, range.top());
            bottom = std::max(bottom, range.bottom());
            left = std::min(left, range.left());
            right = std::max(right, range.right());
        }
        const ViewSelection s{v.matrixrow(top + fixed), v.matrixrow(bottom + fixed), v.matrixcolumn(left + fixed),
                              v.matrixcolumn(right + fixed)};
        if (s.any()) return s;
    }
    const std::int32_t r = currentrow();
    const std::int32_t c = currentcolumn();
    // 0 stands for no current cell; an empty selection then goes back, which callers detect with
    // any().
    if (r == 0 || c == 0) return {};
    return {r, r, c, c};
}

std::int32_t TMatrixViewerForm::currentrow() const
{
    const QModelIndex current = MatrixStringGrid->currentIndex();
    if (!m_view || !current.isValid()) return 0;
    // Adds the heading row for the same reason as selection() does, since matrixrow expects a grid
    // number.
    return m_view->matrixrow(current.row() + (m_view->headers() ? 1 : 0));
}

std::int32_t TMatrixViewerForm::currentcolumn() const
{
    const QModelIndex current = MatrixStringGrid->currentIndex();
    if (!m_view || !current.isValid()) return 0;
    return m_view->matrixcolumn(current.column() + (m_view->headers() ? 1 : 0));
}

// The reverse of selection(): matrix numbers from 1 become model indexes from 0. Row 4 of a matrix
// with 6 columns, {4, 4, 1, 6}, selects the model cells (3, 0) to (3, 5).
void TMatrixViewerForm::selectcells(const ViewSelection& cells)
{
    if (!m_view || !cells.any()) return;
    QAbstractItemModel* model = MatrixStringGrid->model();
    const QModelIndex first = model->index(cells.firstrow - 1, cells.firstcolumn - 1);
    const QModelIndex last = model->index(cells.lastrow - 1, cells.lastcolumn - 1);
    // NoUpdate moves the current cell to the top left corner without touching the selection; the
    // next call then replaces the selection as a whole. The current cell decides where commands
    // such as insert act.
    MatrixStringGrid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    MatrixStringGrid->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void TMatrixViewerForm::setcurrentcell(std::int32_t row, std::int32_t column)
{
    const QModelIndex cell = MatrixStringGrid->model()->index(row - 1, column - 1);
    MatrixStringGrid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
}

// Brings the menus and panels in line with the selection, the current cell and the clipboard
// counts, without rebuilding the view. It runs at each selection change, so nothing slow belongs
// here, least of all parsing the clipboard.
void TMatrixViewerForm::MatrixStringGridClick()
{
    // Selection signals can arrive before the first refresh, when there is no view to judge by.
    if (!m_view) return;
    const MatrixView& v = *m_view;
    const ViewSelection s = selection();
    // Kept as a member because the handlers test it again. They can also be reached without the
    // menu, as a double click on a cell reaches EditValueMenuItemClick.
    m_commands = viewercommands(v, s, currentrow(), currentcolumn(), m_clipboard);
    EditValueMenuItem->setEnabled(m_commands.editvalue);
    PasteMenuItem->setEnabled(m_commands.paste);
    ClearMenuItem->setEnabled(m_commands.clear);
    CopyMenuItem->setEnabled(m_commands.copy);
    PropertiesMenuItem->setEnabled(s.any());
    InsertRowMenuItem->setEnabled(m_commands.insertrow);
    InsertColumnMenuItem->setEnabled(m_commands.insertcolumn);
    DeleteRowMenuItem->setEnabled(m_commands.deleterow);
    DeleteColumnMenuItem->setEnabled(m_commands.deletecolumn);
    MoveRowUpMenuItem->setEnabled(m_commands.moverowup);
    // Two conditions: the view allows the command, and its dialog can be opened now. The second is
    // asked afresh each time, since an editor may register its command later.
    EditRowNameMenuItem->setEnabled(m_commands.editrowname && canopen(rownametarget(v, currentrow())));
    EditColumnNameMenuItem->setEnabled(m_commands.editcolumnname && canopen(columnnametarget(v, currentcolumn())));
    SelectRowMenuItem->setEnabled(currentrow() > 0);
    SelectColumnMenuItem->setEnabled(currentcolumn() > 0);
    SelectMatrixMenuItem->setEnabled(v.rows() > 0 && v.columns() > 0);
    StatusPanels[2]->setText(qt(countpaneltext(m_commands.selectedrows, "selected row")));
    StatusPanels[3]->setText(qt(countpaneltext(m_commands.selectedcolumns, "selected column")));
    StatusPanels[4]->setText(qt(m_commands.clipboardtext));
    const bool values = options.kind != MatrixViewKind::finaldemand;
    DistributionMenuItem->setEnabled(values);
    UncertaintyMenuItem->setEnabled(values);
    for (int k = 0; k < matrixviewcount; ++k)
        ViewMenuItems[static_cast<std::size_t>(k)]->setText(qt(viewmenucaption(static_cast<MatrixViewKind>(k))));
}

void TMatrixViewerForm::clipboardchanged()
{
    m_clipboard = readclipboardinfo();
    MatrixStringGridClick();
}

void TMatrixViewerForm::chooseview(MatrixViewKind kind)
{
    options.kind = kind;
    // Needed when the view is chosen by code rather than from the menu. It emits no triggered, so
    // chooseview is not entered again.
    ViewMenuItems[static_cast<std::size_t>(kind)]->setChecked(true);
    // The final demand holds values only.
    if (kind == MatrixViewKind::finaldemand) {
        // Must come before FormClick, which builds the view from options; otherwise a distribution
        // chosen in an earlier view would be carried over. MatrixStringGridClick disables the two
        // other content items for the same case.
        options.content = MatrixContent::value;
        ValueMenuItem->setChecked(true);
    }
    FormClick();
}

void TMatrixViewerForm::choosecontent(MatrixContent content)
{
    options.content = content;
    (content == MatrixContent::value          ? ValueMenuItem
     : content == MatrixContent::distribution ? DistributionMenuItem
                                              : UncertaintyMenuItem)
        ->setChecked(true);
    FormClick();
}

void TMatrixViewerForm::PropertiesMenuItemClick()
{
    const std::vector<std::string> lines = propertieslines(view(), selection());
    // No lines means there is nothing to tell, and no empty window is opened.
    if (!lines.empty()) ui().showtext(formcaption("Properties"), lines);
}

void TMatrixViewerForm::PrintMenuItemClick()
{
    const MatrixView& v = view();
    // Widened before multiplying: 50,000 by 50,000 grid cells make 2,500,000,000, more than a
    // 32-bit int holds. Headings count as cells here, as they are printed too.
    const std::int64_t cells = std::int64_t(v.gridrows()) * v.gridcols();
    // Exactly 10,000,000 cells still print as a grid without a question.
    if (cells <= largeoutput) {
        printgrid({}, MatrixStringGrid);
        return;
    }
    if (!askconfirmation("The matrix has " + std::to_string(cells) + " cells. Print all of them?")) return;
    // Line by line: a table of this size is never held as cells.
    printwith([&v](TOutputForm& form) {
        visitgridlines(v, [&form](const std::string& line) { form.writeline(line); });
        form.enditem();
    });
}

void TMatrixViewerForm::CopyMenuItemClick()
{
    const ViewSelection s = selection();
    // Leaves the clipboard as it is when there is neither a selection nor a current cell.
    if (!s.any()) return;
    const std::int64_t cells = std::int64_t(s.rows()) * s.columns();
    if (cells > largeoutput &&
        !askconfirmation("The selection has " + std::to_string(cells) + " cells. Copy all of them to the clipboard?"))
        return;
    copytexttoclipboard(copytext(view(), s));
    // Brings the clipboard panel and the Paste item up to date at once, without waiting for the
    // clipboard's own signal.
    clipboardchanged();
}

void TMatrixViewerForm::ClearMenuItemClick()
{
    if (!m_commands.clear) return;
    clearselection(view(), selection());
    FormClick();
}

// Pastes a block into a selected range, or a single number into one cell. The parser receives the
// size of the range, so for 3 rows by 2 columns it is given 3 and 2.
void TMatrixViewerForm::PasteMenuItemClick()
{
    if (!m_commands.paste) return;
    const ViewSelection s = selection();
    if (s.range()) {
        // Read and checked whole before the first element is written.
        const std::vector<long double> block = parsepasteblock(view(), ui().clipboardtext(), s.rows(), s.columns());
        writeblock(view(), s.firstrow, s.firstcolumn, s.rows(), s.columns(), block);
    } else {
        // The text is converted before writeelement is entered, so a conversion that throws leaves
        // the element unchanged.
        writeelement(view(), s.firstrow, s.firstcolumn, strtonum(pasteclipboardtext()));
    }
    FormClick();
}

void TMatrixViewerForm::EditValueMenuItemClick()
{
    if (!m_commands.editvalue) return;
    // The position is fixed before the dialog opens, so the new value goes to the element whose
    // old value was offered.
    const std::int32_t row = currentrow();
    const std::int32_t column = currentcolumn();
    float value = static_cast<float>(view().element(row, column));
    // Any result other than 1 leaves the element alone and skips the refresh.
    if (inputnum(value, "Edit value") != 1) return;
    writeelement(view(), row, column, value);
    FormClick();
}

// Flow kinds open their dialogs directly; other kinds go through the registered command, with the
// item's kind and index as preset. A blank kind returns at once, without a refresh.
void TMatrixViewerForm::opentarget(const ViewItem& target)
{
    switch (target.kind) {
    case 'G': economicflows->edititem(target.index, false, ""); break;
    case 'E': environmentalflows->edititem(target.index, false, ""); break;
    case ' ': return;
    default: {
        CommandPreset preset;
        preset.kind = target.kind;
        preset.index = target.index;
        runcommandhook(editorcommand(target.kind), preset);
        break;
    }
    }
    // The dialogs may have renamed, added or deleted what the view shows.
    FormClick();
}

void TMatrixViewerForm::EditRowNameMenuItemClick() { opentarget(rownametarget(view(), currentrow())); }

void TMatrixViewerForm::EditColumnNameMenuItemClick() { opentarget(columnnametarget(view(), currentcolumn())); }

void TMatrixViewerForm::SelectRowMenuItemClick()
{
    const std::int32_t row = currentrow();
    // Both tests guard against an empty matrix or no current cell, where 1 to columns() would not
    // be a range.
    if (row > 0 && view().columns() > 0) selectcells({row, row, 1, view().columns()});
}

void TMatrixViewerForm::SelectColumnMenuItemClick()
{
    const std::int32_t column = currentcolumn();
    if (column > 0 && view().rows() > 0) selectcells({1, view().rows(), column, column});
}

void TMatrixViewerForm::SelectMatrixMenuItemClick()
{
    if (view().rows() > 0 && view().columns() > 0) selectcells({1, view().rows(), 1, view().columns()});
}

void TMatrixViewerForm::DeleteRowMenuItemClick()
{
    if (m_commands.deleterow) deletelines(true);
}

void TMatrixViewerForm::DeleteColumnMenuItemClick()
{
    if (m_commands.deletecolumn) deletelines(false);
}

// Only one direction of the selection counts: with rows 3 to 5 and columns 2 to 4 selected,
// deleting rows starts at 3 and takes 3 whole rows. The question is asked before anything changes,
// and a refusal leaves the view as it was.
void TMatrixViewerForm::deletelines(bool rows)
{
    const ViewSelection s = selection();
    if (!s.any()) return;
    const std::int32_t first = rows ? s.firstrow : s.firstcolumn;
    const std::int32_t count = rows ? s.rows() : s.columns();
    if (!askconfirmation(deletequestion(view(), first, count, rows))) return;
    rows ? deleterows(view(), first, count) : deletecolumns(view(), first, count);
    FormClick();
}

void TMatrixViewerForm::InsertRowMenuItemClick()
{
    if (!m_commands.insertrow) return;
    // Uses the current cell, not the selection, so one row is inserted even when several are
    // selected.
    insertrow(view(), currentrow());
    FormClick();
}

void TMatrixViewerForm::InsertColumnMenuItemClick()
{
    if (!m_commands.insertcolumn) return;
    insertcolumn(view(), currentcolumn());
    FormClick();
}

// Moves the selected rows as a block. An exception from the move still gets its refresh, so the
// grid never shows the old order, and is then thrown on for the caller to report.
void TMatrixViewerForm::MoveRowUpMenuItemClick()
{
    if (!m_commands.moverowup) return;
    const ViewSelection s = selection();
    if (!s.any()) return;
    try {
        moverowsup(view(), s.firstrow, s.lastrow);
    } catch (...) {
        FormClick();   // the rows moved before the refusal stay moved
        throw;
    }
    FormClick();
}

// Panels 2 and 3 hold the selection counts and open the properties, panel 4 the clipboard text.
// The matrix sizes in panels 0 and 1 do not react.
void TMatrixViewerForm::StatusBarDblClick(int panel)
{
    if (panel == 2 || panel == 3) PropertiesMenuItemClick();
    if (panel == 4) showclipboard();
}

// col and row are grid numbers with the headings included, so no offset is added here. They serve
// only for the test; the value edited is that of the current cell.
void TMatrixViewerForm::griddoubleclick(StringGrid* /*grid*/, int col, int row)
{
    // A heading is no element; without headings every cell is one.
    if (m_view && m_view->matrixrow(row) > 0 && m_view->matrixcolumn(col) > 0) EditValueMenuItemClick();
}

// The form lives on the stack and exec blocks until it is closed, so each run of the command
// starts with fresh options and leaves no window behind. The preset is not used.
void installmatrixviewer()
{
    setcommandhook(Cmd::managematrices, [](const CommandPreset&) {
        TMatrixViewerForm form(mainwindow());
        form.exec();
    });
}
