/*
 * Shows the connections of a process, an alternative or both as a tree that is filled only as far
 * as it is opened. A rebuild makes the node trees, which m_roots owns, and top items that carry
 * raw pointers to those nodes; expanding an item opens its node and makes the child items from the
 * result. A press on an item sets the selection, and the focus and edit buttons act on it by
 * changing the process or alternative shown and rebuilding. Items must not be used after the nodes
 * they point to are gone.
 */
#include "editors/connectionsform.h"

#include "editors/dataform.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/status.h"
#include "toolkit/outputform.h"
#include "toolkit/scoped.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// An item without a stored address gives null too, since an empty QVariant converts to 0. The
// pointer is good only while m_roots holds the tree the node belongs to.
ConnectionNode* nodeof(const QTreeWidgetItem* item)
{
    return item != nullptr ? reinterpret_cast<ConnectionNode*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

}  // namespace

TConnectionsForm::TConnectionsForm(QWidget* parent) : TZorForm(parent, "Connections")
{
    // What an earlier window selected names nothing here.
    selectedprocess = 0;
    selectedalternative = 0;
    connectiondetails = programsettings != nullptr && programsettings->viewmode == 2;

    TreeView = new QTreeWidget;
    TreeView->setColumnCount(1);
    TreeView->header()->hide();
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OrdersSpinEdit = new QSpinBox;
    OrdersSpinEdit->setRange(1, 6);
    OrdersSpinEdit->setValue(1);
    ExpandButton = button("E&xpand", "Expand every node of the tree");
    CollapseButton = button("Col&lapse", "Collapse every node of the tree");
    TreeGroupBox = new QGroupBox(qt("Tree"));
    {
        auto* l = new QVBoxLayout(TreeGroupBox);
        auto* orders = new QHBoxLayout;
        auto* label = new QLabel(qt("&Orders"));
        label->setBuddy(OrdersSpinEdit);
        orders->addWidget(label);
        orders->addWidget(OrdersSpinEdit);
        l->addLayout(orders);
        l->addWidget(ExpandButton);
        l->addWidget(CollapseButton);
    }
    SetFocusButton = button("Set &focus", "Show the tree of the selected process");
    EditButton = button("&Edit", "Edit the selected process or alternative");
    ProcessGroupBox = group("Process", {SetFocusButton, EditButton});
    auto* standard = group("", {printbutton(), closebutton(), detailsbutton(connectiondetails)});

    auto* side = new QVBoxLayout;
    side->addWidget(TreeGroupBox);
    side->addWidget(ProcessGroupBox);
    side->addStretch(1);
    side->addWidget(standard);
    auto* columns = new QHBoxLayout;
    columns->addWidget(TreeView, 1);
    columns->addLayout(side);
    body()->addLayout(columns, 1);
    resize(640, 520);

    // Connected after the range and value are set, so building the form loads no tree. Each later
    // change of the number rebuilds the tree from its roots, closed again.
    connect(OrdersSpinEdit, &QSpinBox::valueChanged, this, [this] { guarded([this] { FormShow(); }); });
    connect(TreeView, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { TreeViewMouseDown(item); }); });
    // The press of a double click arrives first, so TreeViewMouseDown has already set the
    // selection used here.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { guarded([this] { SetFocusButtonClick(); }); });
    connect(TreeView, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { fillchildren(item); }); });
    onclick(SetFocusButton, [this] { SetFocusButtonClick(); });
    onclick(EditButton, [this] { EditButtonClick(); });
    onclick(ExpandButton, [this] { ExpandButtonClick(); });
    onclick(CollapseButton, [this] { CollapseButtonClick(); });
    // The tree's own search by typed letters would take "q".
    TreeView->installEventFilter(this);
    enablebuttons();
}

TConnectionsForm::~TConnectionsForm() = default;

void TConnectionsForm::FormShow()
{
    if (programsettings != nullptr && programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

// Rebuilds everything from process, alternative and the depth in the spin box. With both numbers
// set two trees stand one below the other; a null result adds none.
void TConnectionsForm::FormClick()
{
    ProcessGroupBox->setVisible(showdetails());
    // The items go before the nodes, because each item holds the bare address of a node in
    // m_roots.
    TreeView->clear();
    m_roots.clear();
    const BusyCursor busy;
    const std::int32_t depth = OrdersSpinEdit->value();
    // The direction applies to the process's tree only; the alternative's is asked for by depth
    // alone.
    if (process != 0)
        if (auto root = processconnections(process, direction, depth)) m_roots.push_back(std::move(root));
    if (alternative != 0)
        if (auto root = alternativeconnections(alternative, depth)) m_roots.push_back(std::move(root));
    for (const auto& root : m_roots) TreeView->addTopLevelItem(makeitem(*root));
    enablebuttons();
}

// The stored address stays good when m_roots grows, since the vector moves only its unique_ptr
// elements, not the nodes. The caller must add the item to the tree, which then owns it.
QTreeWidgetItem* TConnectionsForm::makeitem(ConnectionNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList{qt(node.text)});
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    // The indicator is forced because the item has no child items yet; without it the user would
    // have no arrow to open the node by.
    item->setChildIndicatorPolicy(node.pending() || !node.children.empty() ? QTreeWidgetItem::ShowIndicator
                                                                           : QTreeWidgetItem::DontShowIndicator);
    return item;
}

// Items that already have children are left alone, so closing and reopening a node does not add
// them twice.
void TConnectionsForm::fillchildren(QTreeWidgetItem* item)
{
    ConnectionNode* node = nodeof(item);
    if (node == nullptr || item->childCount() > 0 || m_expandingall) return;
    node->open();
    for (const auto& child : node->children) item->addChild(makeitem(*child));
    // A pending node can turn out to have no children once it is opened; its arrow then goes.
    if (node->children.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Goes no further than the nodes opened before, as it stops where a node has no children. Through
// items filled earlier it still descends, because fillchildren just returns for those. It needs
// items from makeitem, which carry a node each.
void TConnectionsForm::fillall(QTreeWidgetItem* item)
{
    if (nodeof(item)->children.empty()) return;
    fillchildren(item);
    for (int k = 0; k < item->childCount(); ++k) fillall(item->child(k));
}

// Depends on process as well as on the selection, so it must run again after either changes. With
// process 12 shown and 12 selected, "&Edit" is on and "Set &focus" is off.
void TConnectionsForm::enablebuttons()
{
    EditButton->setEnabled(selectedprocess > 0 || selectedalternative > 0);
    SetFocusButton->setEnabled(selectedprocess > 0 && selectedprocess != process);
}

void TConnectionsForm::TreeViewMouseDown(QTreeWidgetItem* item)
{
    const ConnectionNode* node = nodeof(item);
    if (node == nullptr) return;
    // The node's own item, not its text: a name that happens to begin like a label selects nothing.
    selectedprocess = node->kind == 'P' ? node->number : 0;
    selectedalternative = node->kind == 'A' ? node->number : 0;
    enablebuttons();
}

void TConnectionsForm::SetFocusButtonClick()
{
    selectedalternative = 0;
    if (!processes->isitem(selectedprocess)) return;
    // The alternative is dropped as well, so the rebuilt window holds the process's tree alone.
    process = selectedprocess;
    alternative = 0;
    FormShow();
}

// With returnprocess the window closes without opening an editor. Otherwise the editor opens on
// the selected item, which also becomes the one shown, and the rebuild afterwards takes in what
// was changed there.
void TConnectionsForm::EditButtonClick()
{
    if (processes->isitem(selectedprocess)) {
        // Set before accept, because this is where the opener finds the process handed back.
        process = selectedprocess;
        if (returnprocess) {
            accept();
            return;
        }
        openitemeditor('P', selectedprocess, this);
    } else if (alternatives->isitem(selectedalternative)) {
        alternative = selectedalternative;
        openitemeditor('A', selectedalternative, this);
    }
    FormClick();
}

void TConnectionsForm::FormKeyPress(char key)
{
    if (key == 'q' && !EditButton->isHidden() && EditButton->isEnabled()) EditButtonClick();
}

// Works in two steps: openall opens the nodes under one cap shared by all roots, then fillall
// makes their items. Unfolding comes last, as it needs the items to exist.
void TConnectionsForm::ExpandButtonClick()
{
    const BusyCursor busy;
    std::vector<ConnectionNode*> roots;
    for (const auto& root : m_roots) roots.push_back(root.get());
    const bool whole = openall(roots, expandcap);
    for (int k = 0; k < TreeView->topLevelItemCount(); ++k) fillall(TreeView->topLevelItem(k));
    {
        // The nodes left past the cap stay closed until the user opens them one by one.
        const ScopedValue expanding(m_expandingall, true);
        // While m_expandingall is set fillchildren returns at once, so an itemExpanded arriving
        // here cannot open nodes past the cap.
        TreeView->expandAll();
    }
    if (!whole)
        showinformation("The tree was expanded up to " + std::to_string(expandcap) +
                        " nodes; open the nodes further down one by one.");
}

void TConnectionsForm::CollapseButtonClick() { TreeView->collapseAll(); }

// The file name and the append choice start from status and go back to it only after OK, so
// cancelling leaves them as they were. Nodes not opened yet have no items in the tree that is
// written.
void TConnectionsForm::PrintButtonClick()
{
    TOutputForm form(this, 1);
    if (status != nullptr) {
        form.filename = status->outputfilename;
        form.append = status->outputappend;
    }
    form.OptionCheckBox->setText(qt("Only this page of the form"));
    if (form.exec() != QDialog::Accepted) return;
    if (status != nullptr) {
        status->outputfilename = form.filename;
        status->outputappend = form.append;
    }
    form.writetreeview(TreeView);
}

// Takes "q" while the tree has the focus; keyPressEvent does so when the key reaches the form
// itself. Returning true keeps the key from the tree. A capital "Q" does not match and takes the
// usual way.
bool TConnectionsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QStringLiteral("q")) {
        guarded([this] { FormKeyPress('q'); });
        return true;
    }
    return TZorForm::eventFilter(watched, event);
}

void TConnectionsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QStringLiteral("q")) {
        guarded([this] { FormKeyPress('q'); });
        return;
    }
    TZorForm::keyPressEvent(event);
}
