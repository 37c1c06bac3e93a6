// shell/manageitemsform.h: the item manager (TManageItemsForm), the modal window that lists the
// items of one kind at a time, or the rows and columns of the calculated system, and moves the
// user around them: kind switches, view options, zoom, heading sort, find, jumps with history,
// the contents line with its hint, moving and dragging items, and the small list commands. The
// grid and every decision come from shell/itemmanagergrid.h and shell/itemmanagerstate.h.
//
// The item operations of other windows (edit, add, copy, delete, merge, conversions, print,
// ...) join through `setitemmanagerhook`; a command without its hook stays disabled.
#pragma once

#include "shell/itemmanagergrid.h"
#include "shell/itemmanagerstate.h"
#include "toolkit/zorform.h"

#include <array>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class StringGrid;
class TManageItemsForm;

// How a command of another window runs from the item manager; the window refreshes afterwards
// as the command's own steps say.
using ItemManagerHook = std::function<void(TManageItemsForm& form)>;
// Installs (or, empty, removes) the hook of a command; returns the one before.
ItemManagerHook setitemmanagerhook(ImCommand command, ItemManagerHook hook);

// The Connections window on an alternative or a process (the other 0); until it is installed
// "Show process connections" stays disabled.
using ConnectionsHook = std::function<void(std::int32_t alternative, std::int32_t process)>;
ConnectionsHook setconnectionshook(ConnectionsHook hook);

class TManageItemsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TManageItemsForm(QWidget* parent = nullptr);

    StringGrid* ItemsGrid = nullptr;
    QLineEdit* ContentsEdit = nullptr;
    QTreeWidget* TreeView = nullptr;
    QListWidget* HistoryListBox = nullptr;
    QLabel* HistoryLabel = nullptr;
    QToolBar* ToolBar = nullptr;
    QComboBox* ShowComboBox = nullptr;
    QCheckBox* TransformedCheckBox = nullptr;
    QMenuBar* Menu = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* RearrangeMenu = nullptr;
    // The View kind entries and the kind tool buttons, in the order of the kind table.
    std::array<QAction*, itemkindcount> KindMenuItems{};
    std::array<QAction*, itemkindcount> KindButtons{};
    // The entries whose state RefreshButtons decides.
    std::array<QAction*, imcommandcount> CommandItems{};
    QAction* ItemDetailsMenuItem = nullptr;
    QAction* ConnectionDetailsMenuItem = nullptr;
    QAction* ToolBarMenuItem = nullptr;
    QAction* NavigationPanelMenuItem = nullptr;
    QAction* AllowDraggingMenuItem = nullptr;
    QAction* BackMenuItem = nullptr;
    QAction* ClearHistoryMenuItem = nullptr;
    QAction* PropertiesMenuItem = nullptr;
    // Tool buttons that mirror an entry, and the two detail toggles.
    QAction* EditButton = nullptr;
    QAction* AddButton = nullptr;
    QAction* DeleteButton = nullptr;
    QAction* FindButton = nullptr;
    QAction* FindNextButton = nullptr;
    QAction* ItemDetailsButton = nullptr;
    QAction* ConnectionDetailsButton = nullptr;
    QAction* PopupEditItem = nullptr;
    QAction* PopupAddItem = nullptr;
    QAction* PopupDeleteItem = nullptr;

    // The checked View entry.
    ItemKind kind() const { return m_kind; }
    bool transformedview() const;
    // The item of the current grid row by its label, stored as the current number of its kind;
    // 0 when the row holds no item of the kind.
    std::int32_t selecteditem();
    const GridZoom& zoom() const { return m_zoom; }

    void FormClick() override;
    void FormShow() override;
    void RefreshButtons();
    // The View kind entries, the kind tool buttons and the main window's starting kind.
    void KindMenuItemClick(ItemKind kind);
    void FormKeyPress(char key);
    void ItemDetailsMenuItemClick();
    void ConnectionDetailsMenuItemClick();
    void ToolBarMenuItemClick();
    void NavigationPanelMenuItemClick();
    void AllowDraggingMenuItemClick();
    void ZoomInMenuItemClick();
    void ZoomOutMenuItemClick();
    void OriginalZoomMenuItemClick();
    void StringGridDblClick(int col, int row);
    void FindMenuItemClick();
    void FindNextMenuItemClick();
    void GoToMenuItemClick();
    void BackMenuItemClick();
    void HistoryListBoxClick(int line);
    void ClearHistoryMenuItemClick();
    void TreeViewChange(QTreeWidgetItem* node);
    void ContentsEditDblClick();
    // x: the mouse's position from the left end of the text.
    void ContentsEditMouseMove(int x);
    // The item of the current row to position t of its list (Move up, down, top, bottom).
    void moveitem(std::int32_t t);
    void MoveMenuItemClick(ImCommand command);
    // The grid moved a row from row f to row t.
    void StringGridRowMoved(int f, int t);
    void CleanUpMenuItemClick();
    void RemoveQuotationMarksMenuItemClick();
    void CheckBalanceMenuItemClick();
    void ShowConnectionsMenuItemClick();
    void ClipboardMenuItemClick();
    void PropertiesMenuItemClick();
    void ExitMenuItemClick();
    // The pop-up opens at a point of the grid.
    void PopupMenuPopup(const QPoint& pos);
    // Runs a command as its entry does: only while the entry is enabled.
    void runcommand(ImCommand command);

    // The decision of the last RefreshButtons.
    const CommandStates& commandstates() const { return m_states; }
    const std::vector<std::string>& history() const { return m_history; }

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildmenu();
    void buildtoolbar();
    void buildpanel();
    QAction* commanditem(QMenu* menu, ImCommand command, const char* caption, const char* key = "");
    // A kind switch without its refresh: the filter box and the Transformed box as the kind
    // table says, the natural order.
    void preparekind(ItemKind kind);
    // Every jump ends here: the kind prepared as a switch does, the grid refreshed, the row of
    // the target found by its label.
    void jumpto(const JumpTarget& target, bool fromcontents);
    void selectrow(int row, int col);
    void applyzoom();
    void applyrowmoving();
    void syncoptions();
    ButtonInputs currentinputs() const;
    bool available(ImCommand command) const;
    // The command's entry is enabled now and something runs it.
    bool allowed(ImCommand command);

    ItemKind m_kind = ItemKind::economicflows;
    GridZoom m_zoom;
    CommandStates m_states{};
    std::vector<std::string> m_history;
    bool m_filling = false;
    bool m_details = false;       // "Item details": unchecked on every opening
    bool m_connections = false;   // the options below start from their settings
    bool m_navigation = false;
    bool m_allowdrag = false;
    bool m_toolbar = true;
};

// The main window's "Manage items" and its keys "e", "g" and "w": the item manager on the kind
// of the command's preset; `connections` opens the Connections window of the editors, which
// stand above this library.
void installitemmanager();
