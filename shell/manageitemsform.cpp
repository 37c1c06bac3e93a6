/*
 * Runs the window that lists one kind of item at a time and offers the commands on it. A choice of
 * kind goes through preparekind and then FormClick, which rebuilds the grid from the model and
 * ends in RefreshButtons, where the menu, tool bar, tree, contents line and history follow the
 * cursor. Item commands go to runcommand, which asks allowed and then calls a method here or a
 * registered hook. The sort column, current items, search text and widths live in the shared
 * manageitemsunit, where the hooks can find them.
 */
#include "shell/manageitemsform.h"

#include "model/costs.h"
#include "model/projectdata.h"
#include "shell/commands.h"
#include "shell/itemmanagercommands.h"
#include "shell/kavlaform.h"
#include "toolkit/dialogs.h"
#include "toolkit/formlayout.h"
#include "toolkit/imagelist.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <algorithm>

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A static inside a function is made at its first use, so a hook can be registered from other
// start-up code whatever the order of initialisation. An empty entry means the command is not
// available.
std::array<ItemManagerHook, imcommandcount>& hooks()
{
    static std::array<ItemManagerHook, imcommandcount> table;
    return table;
}

ConnectionsHook& connectionshook()
{
    static ConnectionsHook hook;
    return hook;
}

std::size_t at(ImCommand command) { return static_cast<std::size_t>(command); }
std::size_t at(ItemKind kind) { return static_cast<std::size_t>(kind); }

// The commands this window runs itself; the others run through their hooks.
bool builtin(ImCommand command)
{
    // Rearrange is listed because its submenu has a place in CommandItems and would otherwise be
    // switched off by RefreshButtons; runcommand has no case for it. The connections command
    // counts as built in only while its own hook is set.
    switch (command) {
    case ImCommand::find:
    case ImCommand::findnext:
    case ImCommand::rearrange:
    case ImCommand::moveup:
    case ImCommand::movedown:
    case ImCommand::movetotop:
    case ImCommand::movetobottom:
    case ImCommand::removequotes:
    case ImCommand::cleanup:
    case ImCommand::checkbalance: return true;
    case ImCommand::showconnections: return static_cast<bool>(connectionshook());
    default: return false;
    }
}

constexpr int panelwidth = 170;
constexpr const char* contentshint = "Line with full contents of current cell";

}  // namespace

// Returns the hook it replaces, so that a caller can put it back or call it from the new one.
// Setting an empty hook makes a command that is not built in unavailable.
ItemManagerHook setitemmanagerhook(ImCommand command, ItemManagerHook hook)
{
    return std::exchange(hooks().at(at(command)), std::move(hook));
}

ConnectionsHook setconnectionshook(ConnectionsHook hook) { return std::exchange(connectionshook(), std::move(hook)); }

// Builds the controls but leaves the list empty; installitemmanager fills it through
// KindMenuItemClick. The shared unit is reset first, because the zoom takes its label width from
// there, and so each new window starts without the sort order and search of the last one.
TManageItemsForm::TManageItemsForm(QWidget* parent) : TZorForm(parent, "Manage flows")
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // Creation: the unit's variables as at the start, economic flows, the options from the
    // settings.
    manageitemsunit.reset(programsettings->labelwidth);
    m_zoom = originalzoom(manageitemsunit.gridlabelwidth);

    // The menu and the tool bar span the window from edge to edge, as under a main window's
    // menu: the bar keeps the room of the window's margins, which it needs on a screen 1024
    // pixels wide.
    auto* bars = new QWidget(this);
    auto* barslayout = new QVBoxLayout(bars);
    barslayout->setContentsMargins(0, 0, 0, 0);
    barslayout->setSpacing(0);
    Menu = new QMenuBar(bars);
    ToolBar = new QToolBar(bars);
    barslayout->addWidget(Menu);
    barslayout->addWidget(ToolBar);
    layout()->setMenuBar(bars);
    ShowComboBox = new QComboBox(this);
    ShowComboBox->setMaxVisibleItems(20);
    // Filled at each refresh, so the tool bar is measured with room for its longest entry
    // ("All compartments").
    ShowComboBox->setMinimumContentsLength(16);
    ShowComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TransformedCheckBox = new QCheckBox("Transformed", this);
    buildmenu();
    buildtoolbar();
    // 28 pixels where the style's filter box fits; else its height, so that no control of the
    // bar is hidden behind its extension button.
    ToolBar->setFixedHeight(std::max(28, ToolBar->sizeHint().height()));
    // The call inside buildmenu came before the tool buttons existed and passed them over; this
    // one gives them their ticks.
    syncoptions();

    ContentsEdit = new QLineEdit(this);
    ContentsEdit->setReadOnly(true);
    ContentsEdit->setToolTip(contentshint);
    ContentsEdit->setMouseTracking(true);
    // A line to read and to jump from by the mouse: the keyboard stays with the list and the
    // filter box, since a line edit in focus keeps the window's own keys (Ctrl+Ins, the kind
    // letters) for itself.
    ContentsEdit->setFocusPolicy(Qt::NoFocus);
    ContentsEdit->installEventFilter(this);

    ItemsGrid = new StringGrid(this);
    ItemsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    ItemsGrid->installEventFilter(this);
    connectgrid(ItemsGrid);
    connect(ItemsGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { guarded([&] { PopupMenuPopup(pos); }); });
    // Moving the cursor refreshes the buttons, except while m_filling is set: replacing the rows
    // also moves the current cell, and the refresh would then run in the middle of the change. The
    // code that sets the flag leads to one RefreshButtons afterwards.
    connect(ItemsGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_filling) guarded([this] { RefreshButtons(); });
    });
    connect(ItemsGrid->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) {
                // The list decides the order: the header goes back and the refresh shows the move.
                {
                    // Putting the section back is itself a move; without the blocker it would
                    // enter this handler again.
                    const QSignalBlocker quiet(ItemsGrid->verticalHeader());
                    ItemsGrid->verticalHeader()->moveSection(to, from);
                }
                // Header sections count from 0 without the heading row, grid rows from 1 below it:
                // dragging the fifth item to the second place arrives as 4 and 1 and is passed on
                // as rows 5 and 2.
                guarded([=, this] { StringGridRowMoved(from + 1, to + 1); });
            });

    buildpanel();
    auto* centre = new QHBoxLayout;
    auto* panel = new QVBoxLayout;
    panel->addWidget(TreeView, 1);
    panel->addWidget(HistoryLabel);
    panel->addWidget(HistoryListBox, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(ContentsEdit);
    right->addWidget(ItemsGrid, 1);
    centre->addLayout(panel);
    centre->addLayout(right, 1);
    body()->addLayout(centre, 1);

    // The activated and clicked signals come from the user alone, so setting the filter or the box
    // from code does not refresh the list by itself.
    connect(ShowComboBox, &QComboBox::activated, this, [this] { guarded([this] { FormClick(); }); });
    connect(TransformedCheckBox, &QCheckBox::clicked, this, [this] { guarded([this] { FormClick(); }); });

    // The zoom comes before the first fill, because FormClick reads the column widths that
    // applyzoom stores in the shared unit.
    applyzoom();
    preparekind(ItemKind::economicflows);
    // The window is at least as wide as the whole tool bar: a narrower bar squeezes its filter
    // box and hides "Transformed" behind its extension button.
    resize(std::max(903, ToolBar->sizeHint().width()), 437);
}

// Makes a menu entry for a command and files it under the command's number. RefreshButtons walks
// the whole of CommandItems without a null test, so a new ImCommand needs an entry here or, like
// rearrange, an assignment in buildmenu. The key may be empty for no shortcut but not null, as its
// first character is read.
QAction* TManageItemsForm::commanditem(QMenu* menu, ImCommand command, const char* caption, const char* key)
{
    QAction* action = menu->addAction(caption);
    if (*key) action->setShortcut(QKeySequence(key));
    connect(action, &QAction::triggered, this, [this, command] { guarded([=, this] { runcommand(command); }); });
    CommandItems[at(command)] = action;
    return action;
}

void TManageItemsForm::buildmenu()
{
    using C = ImCommand;
    // For entries that are no ImCommand: they call their handler directly, without the check in
    // runcommand, and RefreshButtons does not find them in CommandItems. Where such an entry can
    // be off, the code switches it by name.
    const auto plain = [this](QMenu* menu, const char* caption, const char* key, std::function<void()> handler) {
        QAction* action = menu->addAction(caption);
        if (*key) action->setShortcut(QKeySequence(key));
        connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { guarded(handler); });
        return action;
    };
    QMenu* file = Menu->addMenu("&File");
    PropertiesMenuItem = plain(file, "Propert&ies", "Alt+Return", [this] { PropertiesMenuItemClick(); });
    plain(file, "Copy cell to clipboard", "Ctrl+C", [this] { ClipboardMenuItemClick(); });
    commanditem(file, C::print, "&Print ...", "Ctrl+P");
    plain(file, "E&xit", "Esc", [this] { ExitMenuItemClick(); });

    QMenu* item = Menu->addMenu("&Item");
    commanditem(item, C::edit, "&Edit", "F2");
    commanditem(item, C::add, "&Add", "Ctrl+Ins");
    commanditem(item, C::copy, "&Copy ...");
    commanditem(item, C::deleteitem, "&Delete ...", "Ctrl+Del");
    commanditem(item, C::merge, "&Merge ...");
    commanditem(item, C::compare, "Com&pare ...");

    QMenu* navigate = Menu->addMenu("&Navigate");
    commanditem(navigate, C::find, "&Find ...", "Ctrl+F");
    commanditem(navigate, C::findnext, "Find &next", "Ctrl+N");
    plain(navigate, "&Go to ...", "Ctrl+G", [this] { GoToMenuItemClick(); });
    BackMenuItem = plain(navigate, "&Back", "Alt+Left", [this] { BackMenuItemClick(); });
    ClearHistoryMenuItem = plain(navigate, "Clear history", "", [this] { ClearHistoryMenuItemClick(); });

    RearrangeMenu = Menu->addMenu("&Rearrange");
    // The submenu's own action stands for the command, so switching it off closes the whole
    // submenu.
    CommandItems[at(C::rearrange)] = RearrangeMenu->menuAction();
    commanditem(RearrangeMenu, C::moveup, "Move &up", "Shift+Up");
    commanditem(RearrangeMenu, C::movedown, "Move &down", "Shift+Down");
    commanditem(RearrangeMenu, C::movetotop, "Move to &top");
    commanditem(RearrangeMenu, C::movetobottom, "Move to &bottom");
    commanditem(RearrangeMenu, C::movetoposition, "Move to &position ...");
    commanditem(RearrangeMenu, C::sort, "&Sort alphabetically ...");
    AllowDraggingMenuItem = plain(RearrangeMenu, "&Allow dragging", "", [this] { AllowDraggingMenuItemClick(); });
    AllowDraggingMenuItem->setCheckable(true);

    QMenu* special = Menu->addMenu("&Special");
    commanditem(special, C::checkall, "&Check all items");
    commanditem(special, C::insertstandard, "Insert &standard");
    commanditem(special, C::removequotes, "Remove &quotation marks");
    commanditem(special, C::changecode, "Change co&de ...");
    commanditem(special, C::changelock, "Change &lock ...");
    commanditem(special, C::cleanup, "Clean &up unused items");
    special->addSeparator();
    commanditem(special, C::convertwaste, "Convert &waste(s) to good(s) ...");
    commanditem(special, C::converteconomic, "Convert &economic flow to environmental flow ...");
    commanditem(special, C::removecutoff, "&Remove cut-off economic flows ...");
    commanditem(special, C::monetarize, "Monetarize economic flow(s) ...");
    commanditem(special, C::convertenvironmental, "Convert en&vironmental flow to economic flow ...");
    special->addSeparator();
    commanditem(special, C::checkbalance, "Check process &balance");
    commanditem(special, C::showconnections, "Show process co&nnections", "F6");
    commanditem(special, C::rescale, "&Rescale process(es) ...");
    commanditem(special, C::allocate, "&Allocate process(es) ...");
    commanditem(special, C::converttoindustry, "Convert &process(es) to industry(ies) ...");
    special->addSeparator();
    commanditem(special, C::mergesubclasses, "Merge subclasses ...");
    commanditem(special, C::mergesubstages, "Merge substages ...");
    commanditem(special, C::mergesubcompartments, "Merge subcompartments ...");

    QMenu* view = Menu->addMenu("&View");
    // The group is exclusive, so ticking one kind clears the others. Entries, letters and captions
    // come from the kind table, which also feeds the tool bar.
    auto* kinds = new QActionGroup(this);
    for (const ItemKindSpec& spec : itemkindtable()) {
        QAction* action = view->addAction(spec.viewcaption);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(QString(QChar(spec.shortcut))));
        kinds->addAction(action);
        const ItemKind kind = spec.kind;
        connect(action, &QAction::triggered, this, [this, kind] { guarded([=, this] { KindMenuItemClick(kind); }); });
        KindMenuItems[at(kind)] = action;
    }
    KindMenuItems[at(ItemKind::economicflows)]->setChecked(true);
    view->addSeparator();
    ItemDetailsMenuItem = plain(view, "Item &details", "F9", [this] { ItemDetailsMenuItemClick(); });
    ConnectionDetailsMenuItem = plain(view, "Co&nnection details", "F8", [this] { ConnectionDetailsMenuItemClick(); });
    ToolBarMenuItem = plain(view, "Tool bar", "", [this] { ToolBarMenuItemClick(); });
    NavigationPanelMenuItem = plain(view, "Navigation panel", "", [this] { NavigationPanelMenuItemClick(); });
    for (QAction* option : {ItemDetailsMenuItem, ConnectionDetailsMenuItem, ToolBarMenuItem, NavigationPanelMenuItem})
        option->setCheckable(true);
    // These three options outlast the window through the settings. The item details and the tool
    // bar are not read from there and start from the members' own values.
    m_connections = programsettings->fulldetails;
    m_navigation = programsettings->navigationpanel;
    m_allowdrag = programsettings->allowdrag;
    syncoptions();
    view->addSeparator();
    plain(view, "Refresh", "F5", [this] { FormClick(); });
    plain(view, "Zoom out", "Ctrl+0", [this] { ZoomOutMenuItemClick(); });
    plain(view, "Zoom in", "Ctrl+1", [this] { ZoomInMenuItemClick(); });
    plain(view, "Original zoom", "", [this] { OriginalZoomMenuItemClick(); });

    // The popup has its own three actions, outside CommandItems. Their state is decided in
    // PopupMenuPopup each time the menu opens, and they run the same commands as the menu bar.
    PopupMenu = new QMenu(this);
    PopupEditItem = PopupMenu->addAction("Edit ...");
    PopupMenu->setDefaultAction(PopupEditItem);
    PopupAddItem = PopupMenu->addAction("Add");
    PopupDeleteItem = PopupMenu->addAction("Delete ...");
    connect(PopupEditItem, &QAction::triggered, this, [this] { guarded([this] { runcommand(ImCommand::edit); }); });
    connect(PopupAddItem, &QAction::triggered, this, [this] { guarded([this] { runcommand(ImCommand::add); }); });
    connect(PopupDeleteItem, &QAction::triggered, this,
            [this] { guarded([this] { runcommand(ImCommand::deleteitem); }); });
}

void TManageItemsForm::buildtoolbar()
{
    // A tool button is a separate action that runs the same command as its menu entry. It does not
    // follow the entry by itself: RefreshButtons copies the enabled state.
    const auto mirror = [this](const char* text, const char* hint, ImCommand command, ToolImage image) {
        QAction* action = ToolBar->addAction(toolimage(image), text);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, command] { guarded([=, this] { runcommand(command); }); });
        return action;
    };
    EditButton = mirror("Edit", "Edit (F2)", ImCommand::edit, ToolImage::edit);
    AddButton = mirror("Add", "Add (Ctrl+Ins)", ImCommand::add, ToolImage::add);
    DeleteButton = mirror("Delete", "Delete (Ctrl+Del)", ImCommand::deleteitem, ToolImage::remove);
    FindButton = mirror("Find", "Find ... (Ctrl+F)", ImCommand::find, ToolImage::find);
    FindNextButton = mirror("Next", "Find next (Ctrl+N)", ImCommand::findnext, ToolImage::findnext);
    ToolBar->addSeparator();
    ItemDetailsButton = ToolBar->addAction(toolimage(ToolImage::details), "Details");
    ItemDetailsButton->setToolTip("Show item details (F9)");
    ConnectionDetailsButton = ToolBar->addAction(toolimage(ToolImage::connections), "Connections");
    ConnectionDetailsButton->setToolTip("Show how this item is connected (F8)");
    for (QAction* toggle : {ItemDetailsButton, ConnectionDetailsButton}) toggle->setCheckable(true);
    connect(ItemDetailsButton, &QAction::triggered, this, [this] { guarded([this] { ItemDetailsMenuItemClick(); }); });
    connect(ConnectionDetailsButton, &QAction::triggered, this,
            [this] { guarded([this] { ConnectionDetailsMenuItemClick(); }); });
    ToolBar->addSeparator();
    for (const ItemKindSpec& spec : itemkindtable()) {
        QAction* action = ToolBar->addAction(QString(QChar(spec.shortcut)));
        action->setToolTip(spec.hint);
        setactionimage(action, spec.icon);
        action->setCheckable(true);
        const ItemKind kind = spec.kind;
        connect(action, &QAction::triggered, this, [this, kind] { guarded([=, this] { KindMenuItemClick(kind); }); });
        KindButtons[at(kind)] = action;
    }
    ToolBar->addSeparator();
    ToolBar->addWidget(ShowComboBox);
    ToolBar->addWidget(TransformedCheckBox);
}

void TManageItemsForm::buildpanel()
{
    TreeView = new QTreeWidget(this);
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(12);
    TreeView->setFixedWidth(panelwidth);
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { guarded([=, this] { TreeViewChange(node); }); });
    HistoryLabel = new QLabel("History", this);
    HistoryListBox = new QListWidget(this);
    HistoryListBox->setFixedWidth(panelwidth);
    connect(HistoryListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* line) {
        guarded([=, this] { HistoryListBoxClick(HistoryListBox->row(line)); });
    });
}

// Both tests are needed, since preparekind can leave the box ticked for a kind that has no
// transformed view.
bool TManageItemsForm::transformedview() const
{
    return TransformedCheckBox->isChecked() && itemkindspec(m_kind).hastransformedview;
}

// Gives the number of the item under the cursor, or 0 when there is none or the transformed view
// is on. It also has an effect: a number above 0 is stored as the current item of its kind, unless
// the view is transformed.
std::int32_t TManageItemsForm::selecteditem()
{
    const std::int32_t number = itemofrow(ItemsGrid->griddata(), m_kind, ItemsGrid->griddata().Row);
    if (number > 0 && !transformedview()) manageitemsunit.current(m_kind) = number;
    return transformedview() ? 0 : number;
}

// Adds the maximised state to whatever the window has; without the setting the state is left
// alone.
void TManageItemsForm::FormShow()
{
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
}

// Rebuilds everything shown from the model, and is what commands call after a change. The main
// window comes first so that its counts and commands are up to date too, if it exists. The cursor
// is carried over by row number and not by item; a caller that wants to stay on an item calls
// selectrow afterwards.
void TManageItemsForm::FormClick()
{
    if (KAVLAForm != nullptr) KAVLAForm->FormClick();
    ProgressTask progress("Updating table");
    const QSignalBlocker quietmenu(Menu);
    for (const ItemKindSpec& spec : itemkindtable()) {
        QAction* entry = KindMenuItems[at(spec.kind)];
        entry->setText(qt(viewcaption(spec.kind, programsettings->includesizes)));
        entry->setChecked(spec.kind == m_kind);
        KindButtons[at(spec.kind)]->setChecked(spec.kind == m_kind);
    }
    CommandItems[at(ImCommand::findnext)]->setText(qt(findnextcaption(manageitemsunit.findtext)));

    ItemView view;
    view.kind = m_kind;
    view.details = m_details;
    view.connections = m_connections;
    view.transformed = TransformedCheckBox->isChecked();
    // The combo box reports -1 when no entry is chosen; that counts as filter 0, the first entry.
    view.filter = std::max(ShowComboBox->currentIndex(), 0);
    view.sortcolumn = manageitemsunit.sortcolumn;
    const GridWidths widths{manageitemsunit.gridlabelwidth, manageitemsunit.gridnamewidth,
                            manageitemsunit.gridcolumnwidth};
    const QFontMetrics metrics(ItemsGrid->font());
    const TextMeasure measure = [&metrics](const std::string& text) { return metrics.horizontalAdvance(qt(text)) + 4; };
    ItemGrid built = builditemgrid(view, widths, &*progress, measure);
    // The builder reports the sort column it used. Storing it keeps the drag and button rules,
    // which read the shared unit, in step with the rows.
    manageitemsunit.sortcolumn = static_cast<std::int16_t>(built.sortcolumn);

    // The cursor stays where it was, inside the new rows and off the label column.
    const GridData& old = ItemsGrid->griddata();
    // With 4 items shown, an old row 9 becomes 4. An empty list gives row 1, since std::clamp
    // needs an upper bound that is not below the lower one. The old values are read through a
    // reference into the grid, so this must happen before setData.
    built.grid.Row = std::clamp(old.Row, 1, std::max(built.shown, 1));
    built.grid.Col = std::clamp(old.Col, 1, std::max(built.grid.ColCount() - 1, 1));
    built.grid.DefaultColWidth = m_zoom.columnwidth;
    {
        const ScopedValue filling(m_filling, true);
        ItemsGrid->setData(std::move(built.grid));
    }
    setwindowimage(this, itemkindspec(m_kind).icon);
    setWindowTitle(qt(built.title));
    PropertiesMenuItem->setEnabled(built.shown >= 1);
    // Comes after the sort column has been stored, because a sorted list may not be dragged.
    applyrowmoving();
    progress.finish();
    RefreshButtons();
}

// Gathers what the command rules depend on in one place, so that the greying of entries and the
// check before a run cannot differ in their input.
ButtonInputs TManageItemsForm::currentinputs() const
{
    return buttoninputs(m_kind, transformedview(), ItemsGrid->griddata(), std::max(ShowComboBox->currentIndex(), 0),
                        manageitemsunit.sortcolumn != 0, !manageitemsunit.findtext.empty());
}

bool TManageItemsForm::available(ImCommand command) const
{
    return builtin(command) || static_cast<bool>(hooks().at(at(command)));
}

// Brings all that depends on the cursor up to date without rebuilding the rows. It reads the grid
// as it stands, so it belongs after a fill or a cursor move, and it records the item under the
// cursor in the history while the panel is shown.
void TManageItemsForm::RefreshButtons()
{
    ContentsEdit->clear();
    const bool panel = m_navigation;
    TreeView->setVisible(panel);
    HistoryLabel->setVisible(panel);
    HistoryListBox->setVisible(panel);
    if (panel) {
        // Clearing the tree and choosing a node both change its current item. Unblocked, that
        // would call TreeViewChange, which refreshes the window and comes back here without end.
        const QSignalBlocker quiet(TreeView);
        TreeView->clear();
        auto* root = new QTreeWidgetItem(TreeView, {"Items"});
        for (const ItemKind kind : treeorder()) {
            auto* node = new QTreeWidgetItem(root, {itemkindspec(kind).treetext});
            if (kind == m_kind) TreeView->setCurrentItem(node);
        }
        TreeView->expandAll();
    }

    m_states = decidecommands(currentinputs());
    for (std::size_t c = 0; c < imcommandcount; ++c) {
        const auto command = static_cast<ImCommand>(c);
        QAction* action = CommandItems[c];
        const CommandEntry& state = m_states[c];
        // Enabled takes both the rule and something to run, while visible follows the rule alone.
        // A command without a hook therefore shows in grey.
        action->setEnabled(state.enabled && available(command));
        action->setVisible(state.visible);
    }
    BackMenuItem->setText(qt(backcaption(manageitemsunit.backlabel)));
    BackMenuItem->setEnabled(!manageitemsunit.backlabel.empty());

    const GridData& grid = ItemsGrid->griddata();
    // Row 0 holds the headings, so an item needs a second row and a cursor between 1 and the last
    // row.
    const bool itemrow = grid.RowCount() > 1 && grid.Row >= 1 && grid.Row < grid.RowCount();
    if (itemrow && grid.Col >= 0 && grid.Col < grid.ColCount()) ContentsEdit->setText(qt(grid.Cells(grid.Col, grid.Row)));
    ClearHistoryMenuItem->setEnabled(panel && !m_history.empty());
    // Two columns are required because the label and the name are both read. The label must come
    // first in the line: HistoryListBoxClick cuts it off again to find the item.
    if (panel && itemrow && grid.ColCount() >= 2) {
        addhistory(m_history, grid.Cells(0, grid.Row) + " " + grid.Cells(1, grid.Row));
        const QSignalBlocker quiet(HistoryListBox);
        HistoryListBox->clear();
        HistoryListBox->addItems(qtlist(m_history));
        ClearHistoryMenuItem->setEnabled(true);
    }

    // These copies must follow the loop above, which decides the menu entries they read.
    EditButton->setEnabled(CommandItems[at(ImCommand::edit)]->isEnabled());
    DeleteButton->setEnabled(CommandItems[at(ImCommand::deleteitem)]->isEnabled());
    FindButton->setEnabled(CommandItems[at(ImCommand::find)]->isEnabled());
    AddButton->setEnabled(CommandItems[at(ImCommand::add)]->isEnabled());
    FindNextButton->setEnabled(CommandItems[at(ImCommand::findnext)]->isEnabled());
    const QSignalBlocker quietdetails(ItemDetailsButton);
    const QSignalBlocker quietconnections(ConnectionDetailsButton);
    ItemDetailsButton->setChecked(m_details);
    ConnectionDetailsButton->setChecked(m_connections);
}

// Switches the kind without touching the rows, so the caller must follow with FormClick. The
// filter goes back to its first entry and sorting is cleared, since filter entries and columns
// belong to the old kind.
void TManageItemsForm::preparekind(ItemKind kind)
{
    m_kind = kind;
    const ItemKindSpec& spec = itemkindspec(kind);
    {
        const QSignalBlocker quiet(ShowComboBox);
        fillcombo(ShowComboBox, filterentries(kind));
        ShowComboBox->setEnabled(spec.filter != FilterList::none);
        ShowComboBox->setCurrentIndex(0);
    }
    const QSignalBlocker quiet(TransformedCheckBox);
    switch (spec.transformed) {
    case TransformedRule::kept: TransformedCheckBox->setEnabled(true); break;
    case TransformedRule::cleared:
        TransformedCheckBox->setChecked(false);
        TransformedCheckBox->setEnabled(false);
        break;
    // The box keeps the tick and the enabled state it had for the previous kind.
    case TransformedRule::untouched: break;
    }
    // Column 0 stands for the list's own order, the state in which moving and dragging by place
    // make sense.
    manageitemsunit.sortcolumn = 0;
}

void TManageItemsForm::KindMenuItemClick(ItemKind kind)
{
    preparekind(kind);
    FormClick();
}

void TManageItemsForm::FormKeyPress(char key)
{
    if (key == 'w') KindMenuItemClick(ItemKind::economicflows);
}

void TManageItemsForm::keyPressEvent(QKeyEvent* event)
{
    // The text must be a small "w" with no modifier but Shift; Ctrl+W or Alt+W go on to the base
    // class.
    if (event->text() == "w" && (event->modifiers() & ~Qt::ShiftModifier) == 0) {
        guarded([this] { FormKeyPress('w'); });
        return;
    }
    TZorForm::keyPressEvent(event);
}

bool TManageItemsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ItemsGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The grid's own search by typed letters would take the key the window keeps.
        if (key->text() == "w" && key->modifiers() == Qt::NoModifier) {
            guarded([this] { FormKeyPress('w'); });
            return true;
        }
    }
    if (watched == ContentsEdit && event->type() == QEvent::MouseButtonDblClick) {
        // The base filter returns false, so the line edit still receives the double click and
        // makes its selection. The queued call runs after that, when the event loop is reached
        // again.
        const bool handled = QObject::eventFilter(watched, event);
        // After the edit has selected the word under the mouse.
        QMetaObject::invokeMethod(this, [this] { guarded([this] { ContentsEditDblClick(); }); }, Qt::QueuedConnection);
        return handled;
    }
    if (watched == ContentsEdit && event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Shifts the mouse position to count from the start of the text, as characterat compares
        // it with the widths of text prefixes. With a contents edge at 2 and no text margin, left
        // is 4, and a mouse at 30 gives 26. The event is not consumed.
        const int left = ContentsEdit->contentsRect().left() + ContentsEdit->textMargins().left() + 2;
        const int x = static_cast<int>(mouse->position().x()) - left;
        guarded([=, this] { ContentsEditMouseMove(x); });
    }
    return TZorForm::eventFilter(watched, event);
}

void TManageItemsForm::syncoptions()
{
    // Qt has toggled the entry that was triggered; the window's own flags decide.
    const std::pair<QAction*, bool> options[] = {
        {ItemDetailsMenuItem, m_details},         {ItemDetailsButton, m_details},
        {ConnectionDetailsMenuItem, m_connections}, {ConnectionDetailsButton, m_connections},
        {ToolBarMenuItem, m_toolbar},             {NavigationPanelMenuItem, m_navigation},
        {AllowDraggingMenuItem, m_allowdrag}};
    for (const auto& [action, checked] : options) {
        // During buildmenu the tool buttons have not been made yet; they get their tick from the
        // later call in the constructor.
        if (action == nullptr) continue;
        const QSignalBlocker quiet(action);
        action->setChecked(checked);
    }
}

// Turns the flag first and then lets syncoptions set both the entry and the button from it,
// whichever was clicked. Unlike the connection details, this choice is not written to the
// settings.
void TManageItemsForm::ItemDetailsMenuItemClick()
{
    m_details = !m_details;
    syncoptions();
    FormClick();
}

void TManageItemsForm::ConnectionDetailsMenuItemClick()
{
    m_connections = !m_connections;
    programsettings->fulldetails = m_connections;
    syncoptions();
    FormClick();
}

// The rows stay the same, so the header's drag setting is renewed without a rebuild of the list.
void TManageItemsForm::AllowDraggingMenuItemClick()
{
    m_allowdrag = !m_allowdrag;
    programsettings->allowdrag = m_allowdrag;
    syncoptions();
    applyrowmoving();
}

// Holds for this window alone, as nothing is written to the settings.
void TManageItemsForm::ToolBarMenuItemClick()
{
    m_toolbar = !m_toolbar;
    syncoptions();
    ToolBar->setVisible(m_toolbar);
}

// RefreshButtons is enough here: it shows or hides the panel and fills the tree when the panel
// opens.
void TManageItemsForm::NavigationPanelMenuItemClick()
{
    m_navigation = !m_navigation;
    programsettings->navigationpanel = m_navigation;
    syncoptions();
    RefreshButtons();
}

// The item under the cursor is not added back at once; the next RefreshButtons with the panel open
// does that.
void TManageItemsForm::ClearHistoryMenuItemClick()
{
    m_history.clear();
    HistoryListBox->clear();
    ClearHistoryMenuItem->setEnabled(false);
}

void TManageItemsForm::applyrowmoving()
{
    // Rows may be dragged only where the row order is the list's: a drop then names the place
    // the item goes to.
    ItemsGrid->verticalHeader()->setSectionsMovable(
        rowmoving(m_allowdrag, std::max(ShowComboBox->currentIndex(), 0), manageitemsunit.sortcolumn != 0,
                  transformedview()));
}

// Passes m_zoom on to the font, the row height and the widths in the shared unit. The columns on
// the screen change only with the next FormClick, so the zoom commands call this first and refresh
// after it.
void TManageItemsForm::applyzoom()
{
    QFont font = ItemsGrid->font();
    font.setPointSize(m_zoom.fontsize);
    ItemsGrid->setFont(font);
    ItemsGrid->verticalHeader()->setDefaultSectionSize(m_zoom.rowheight);
    manageitemsunit.gridlabelwidth = static_cast<std::int16_t>(m_zoom.labelwidth);
    manageitemsunit.gridnamewidth = static_cast<std::int16_t>(m_zoom.namewidth);
    manageitemsunit.gridcolumnwidth = static_cast<std::int16_t>(m_zoom.othercolumnwidth);
}

void TManageItemsForm::ZoomInMenuItemClick()
{
    m_zoom = zoomin(m_zoom);
    applyzoom();
    FormClick();
}

void TManageItemsForm::ZoomOutMenuItemClick()
{
    m_zoom = zoomout(m_zoom);
    applyzoom();
    FormClick();
}

void TManageItemsForm::OriginalZoomMenuItemClick()
{
    m_zoom = originalzoom(programsettings->labelwidth);
    applyzoom();
    FormClick();
}

void TManageItemsForm::griddoubleclick(StringGrid*, int col, int row) { StringGridDblClick(col, row); }

// A double click on a heading sorts by that column. The label heading is column 0 and so brings
// back the list's own order; a column below 0 is treated the same way. On any other row the click
// edits the item under the cursor.
void TManageItemsForm::StringGridDblClick(int col, int row)
{
    if (row == 0) {
        manageitemsunit.sortcolumn = static_cast<std::int16_t>(std::max(col, 0));
        FormClick();
        return;
    }
    runcommand(ImCommand::edit);
}

bool TManageItemsForm::allowed(ImCommand command)
{
    // Every command asks afresh: a key or a tool button reaches it also while its entry is off.
    const CommandStates states = decidecommands(currentinputs());
    return states[at(command)].enabled && available(command);
}

// The common way for the menu, tool bar, popup and double click. Built-in commands return from the
// switch and leave storing the current item to their own methods; rearrange and the hook commands
// fall through to the part below it.
void TManageItemsForm::runcommand(ImCommand command)
{
    if (!allowed(command)) return;
    switch (command) {
    case ImCommand::find: FindMenuItemClick(); return;
    case ImCommand::findnext: FindNextMenuItemClick(); return;
    case ImCommand::moveup:
    case ImCommand::movedown:
    case ImCommand::movetotop:
    case ImCommand::movetobottom: MoveMenuItemClick(command); return;
    case ImCommand::removequotes: RemoveQuotationMarksMenuItemClick(); return;
    case ImCommand::cleanup: CleanUpMenuItemClick(); return;
    case ImCommand::checkbalance: CheckBalanceMenuItemClick(); return;
    case ImCommand::showconnections: ShowConnectionsMenuItemClick(); return;
    default: break;
    }
    // Called for its effect: it stores the item under the cursor in the shared unit, where the
    // hook can find it. In the transformed view nothing is stored.
    selecteditem();
    // A copy: the hook may replace itself while it runs.
    const ItemManagerHook hook = hooks().at(at(command));
    if (hook) hook(*this);
    // The command's dialogs have closed: the keys go to the list again, not to whatever
    // control Qt chose while the list was empty or the window inactive.
    if (ItemsGrid->isEnabled() && isVisible()) ItemsGrid->setFocus(Qt::OtherFocusReason);
}

// The dialog takes the options as an int, so they pass through a local and are stored back
// afterwards. The caption of "Find next" is renewed here because no FormClick follows, and
// RefreshButtons then decides whether there is a text to search for.
void TManageItemsForm::FindMenuItemClick()
{
    if (!allowed(ImCommand::find)) return;
    int flags = manageitemsunit.findoptions;
    findwithdialog(ItemsGrid, manageitemsunit.findtext, flags);
    manageitemsunit.findoptions = static_cast<std::uint8_t>(flags);
    CommandItems[at(ImCommand::findnext)]->setText(qt(findnextcaption(manageitemsunit.findtext)));
    RefreshButtons();
}

void TManageItemsForm::FindNextMenuItemClick()
{
    if (!allowed(ImCommand::findnext)) return;
    if (!findingrid(ItemsGrid, manageitemsunit.findtext, manageitemsunit.findoptions))
        showinformation("Search string '" + manageitemsunit.findtext + "' not found");
    RefreshButtons();
}

// Moves the cursor without a rebuild. A row outside 1 to the last one is ignored and the old
// cursor stays. m_filling holds back the automatic RefreshButtons, so the callers here call it
// themselves once the move is done.
void TManageItemsForm::selectrow(int row, int col)
{
    GridData& grid = ItemsGrid->griddata();
    if (row < 1 || row >= grid.RowCount()) return;
    grid.Row = row;
    grid.Col = std::clamp(col, 1, std::max(grid.ColCount() - 1, 1));
    const ScopedValue filling(m_filling, true);
    ItemsGrid->refresh();
    // A jump in a long list ends where the item shows, marked as a search marks what it finds.
    ItemsGrid->selectcurrent();
}

// Goes to an item of any kind. The label being left is saved before the kind changes, as the
// rebuild replaces the cells it is read from; with an empty list the old back label stays. The
// target's row can be looked up only after FormClick, when the grid holds the new kind.
void TManageItemsForm::jumpto(const JumpTarget& target, bool fromcontents)
{
    const GridData& grid = ItemsGrid->griddata();
    if (grid.RowCount() > 1 && grid.ColCount() > 0 && grid.Row >= 1 && grid.Row < grid.RowCount())
        manageitemsunit.backlabel = grid.Cells(0, grid.Row);
    preparekind(target.kind);
    if (fromcontents) {
        // The row is sought in the plain list, so a jump from the contents line takes the tick
        // away before the refresh.
        const QSignalBlocker quiet(TransformedCheckBox);
        TransformedCheckBox->setChecked(false);
    }
    FormClick();
    selectrow(rowoftarget(ItemsGrid->griddata(), target), 1);
    RefreshButtons();
}

void TManageItemsForm::GoToMenuItemClick()
{
    const GridData& grid = ItemsGrid->griddata();
    InputRequest request;
    request.prompt = "Go to";
    if (grid.RowCount() > 1 && grid.ColCount() > 0 && grid.Row >= 1 && grid.Row < grid.RowCount())
        request.initial = grid.Cells(0, grid.Row);
    const std::optional<std::string> text = ui().input(request);
    // An empty result means the dialog was cancelled. Text that is not a label is passed over
    // without a message.
    if (!text) return;
    if (const std::optional<JumpTarget> target = jumptarget(*text)) jumpto(*target, false);
}

// There is one step of memory, not a stack. The target is read before jumpto overwrites the back
// label with the item being left, so after a jump from A to B, choosing Back twice leads to A and
// then to B again.
void TManageItemsForm::BackMenuItemClick()
{
    if (const std::optional<JumpTarget> target = jumptarget(manageitemsunit.backlabel)) jumpto(*target, false);
}

void TManageItemsForm::HistoryListBoxClick(int line)
{
    if (line < 0 || line >= static_cast<int>(m_history.size())) return;
    if (const std::optional<JumpTarget> target = jumptarget(itemlabelprefix(m_history[static_cast<std::size_t>(line)]))) {
        jumpto(*target, false);
        ItemsGrid->setFocus();
    }
}

// Finds the kind by the node's text, so the tree must show the texts of the kind table. A text
// that names no kind just refreshes the window. The node must not be used after either call, since
// RefreshButtons clears the tree.
void TManageItemsForm::TreeViewChange(QTreeWidgetItem* node)
{
    if (node == nullptr) return;
    if (const std::optional<ItemKind> kind = itemkindoftreetext(str(node->text(0))))
        KindMenuItemClick(*kind);
    else
        FormClick();
}

void TManageItemsForm::ContentsEditDblClick()
{
    const std::string line = str(ContentsEdit->text());
    // The selected word is tried as a label first. If that fails, the text around the start of the
    // selection is searched in the whole line.
    std::optional<JumpTarget> target = jumptarget(str(ContentsEdit->selectedText()));
    // A double click selects a word, which leaves out the brackets of a label.
    if (!target && ContentsEdit->hasSelectedText())
        target = labelaround(line, static_cast<std::size_t>(ContentsEdit->selectionStart()));
    if (target) jumpto(*target, true);
}

// Sets the hint for the label under the mouse, and the standard hint where there is none. The line
// is copied first because RefreshButtons clears and refills the edit; the hint is set after that.
void TManageItemsForm::ContentsEditMouseMove(int x)
{
    const std::string line = str(ContentsEdit->text());
    const QFontMetrics metrics(ContentsEdit->font());
    const std::optional<std::size_t> character =
        characterat(line, x, [&metrics](const std::string& prefix) { return metrics.horizontalAdvance(qt(prefix)); });
    const std::string hint = character ? hinttext(line, *character) : std::string();
    if (hint.empty()) {
        ContentsEdit->setToolTip(qt(contentshint));
        return;
    }
    RefreshButtons();
    ContentsEdit->setToolTip(qt(hint));
}

// Moves the item under the cursor to place t. A result of 0 counts as not moved, though the list
// is refreshed either way. Otherwise the result is the item's new number, and the cursor follows
// it by its label, as rows were rebuilt and need not match item numbers.
void TManageItemsForm::moveitem(std::int32_t t)
{
    const std::int32_t from = selecteditem();
    if (from == 0) return;
    const std::int32_t moved = moveitemto(m_kind, from, t);
    FormClick();
    if (moved != 0) {
        Titemlabel label;
        parseitemlabel(withitemlist(m_kind, [moved](const auto& list) { return list.getlabel(moved); }), label);
        selectrow(rowoftarget(ItemsGrid->griddata(), {m_kind, label}), ItemsGrid->griddata().Col);
        RefreshButtons();
    }
}

// Turns the command into a target place from the item's number and the length of the list. In the
// transformed view selecteditem gives 0, so nothing moves.
void TManageItemsForm::MoveMenuItemClick(ImCommand command)
{
    if (!allowed(command)) return;
    const std::int32_t from = selecteditem();
    if (from == 0) return;
    moveitem(movetarget(command, from, itemcount(m_kind)));
}

// Takes grid rows, not header sections. The condition for dragging is asked again, and the item
// numbers are read before FormClick replaces the rows. A refused drop is refreshed as well.
void TManageItemsForm::StringGridRowMoved(int f, int t)
{
    const GridData& grid = ItemsGrid->griddata();
    const bool inorder = rowmoving(m_allowdrag, std::max(ShowComboBox->currentIndex(), 0),
                                   manageitemsunit.sortcolumn != 0, transformedview());
    const std::int32_t from = itemofrow(grid, m_kind, f);
    const std::int32_t to = itemofrow(grid, m_kind, t);
    const std::int32_t moved = inorder && from != 0 && to != 0 ? dragitem(m_kind, from, to) : 0;
    FormClick();
    if (moved != 0) {
        // The moved item's number serves as its row: dragging is allowed only in the list's own
        // order, where item 7 stands in row 7.
        selectrow(moved, grid.Col);
        RefreshButtons();
    }
}

// The unused items are counted first, so the question can name their number; a refusal leaves the
// list as it was.
void TManageItemsForm::CleanUpMenuItemClick()
{
    if (!allowed(ImCommand::cleanup)) return;
    const std::size_t unused = unuseditems(m_kind).size();
    if (unused == 0) {
        showinformation("No unused items");
        return;
    }
    if (!askconfirmation(cleanupquestion(m_kind, unused))) return;
    cleanupunused(m_kind);
    FormClick();
}

void TManageItemsForm::RemoveQuotationMarksMenuItemClick()
{
    if (!allowed(ImCommand::removequotes)) return;
    removequotationmarks(m_kind);
    FormClick();
}

void TManageItemsForm::CheckBalanceMenuItemClick()
{
    // The kind is tested here as well, because the number is used as a process number in
    // processdata.
    if (!allowed(ImCommand::checkbalance) || m_kind != ItemKind::processes) return;
    const std::int32_t p = selecteditem();
    if (p != 0) showbalance(*processdata, p);
}

void TManageItemsForm::ShowConnectionsMenuItemClick()
{
    if (!allowed(ImCommand::showconnections)) return;
    const std::int32_t number = selecteditem();
    if (number == 0) return;
    // The hook takes an alternative and a process, with 0 for the one that does not apply:
    // alternative 3 calls it with (3, 0), process 5 with (0, 5). Other kinds call nothing.
    const ConnectionsHook hook = connectionshook();
    if (m_kind == ItemKind::alternatives) hook(number, 0);
    if (m_kind == ItemKind::processes) hook(0, number);
}

// Copies the contents line, which RefreshButtons filled from the cell under the cursor.
void TManageItemsForm::ClipboardMenuItemClick() { copytexttoclipboard(str(ContentsEdit->text())); }

void TManageItemsForm::PropertiesMenuItemClick()
{
    const GridData& grid = ItemsGrid->griddata();
    // One row means headings alone, so there is no item to describe.
    if (grid.RowCount() < 2) return;
    ui().showtext("Properties", propertieslines(grid, grid.Col, grid.Row));
}

void TManageItemsForm::ExitMenuItemClick() { close(); }

void TManageItemsForm::PopupMenuPopup(const QPoint& pos)
{
    int row = ItemsGrid->gridrowat(pos);
    int col = ItemsGrid->gridcolat(pos);
    const GridData& grid = ItemsGrid->griddata();
    const bool itemrow = row >= 1 && row < grid.RowCount() && grid.ColCount() > 1;
    if (itemrow) {
        // A click on the label column selects the first cell beside it, as the cursor stays off
        // the labels.
        if (col <= 0) col = 1;
        selectrow(row, col);
        RefreshButtons();
    }
    // Edit and delete need an item under the mouse, while add also works below the rows or in an
    // empty list. The full rules for the command are applied later, in runcommand.
    PopupEditItem->setEnabled(itemrow && available(ImCommand::edit));
    PopupDeleteItem->setEnabled(itemrow && available(ImCommand::deleteitem));
    PopupAddItem->setEnabled(available(ImCommand::add));
    PopupMenu->popup(ItemsGrid->viewport()->mapToGlobal(pos));
}

// Must run before the command is first chosen, as it supplies the window for it. Each call makes a
// new window that lives until exec returns. The kind is set before exec so that the list is filled
// when it opens; a letter that names no kind gives economic flows.
void installitemmanager()
{
    setcommandhook(Cmd::manageitems, [](const CommandPreset& preset) {
        TManageItemsForm form(KAVLAForm);
        form.KindMenuItemClick(itemkindofletter(preset.kind).value_or(ItemKind::economicflows));
        form.exec();
    });
}
