// editors/connectionsform.h: the window "Connections" (TConnectionsForm): the tree of
// editors/connections.h for one process or alternative, to a depth of one to six levels of
// processes, from which the user moves the focus to another process, opens the item editor on a
// process or alternative, or hands a process back to the item editor that opened it.
#pragma once

#include "editors/connections.h"
#include "toolkit/zorform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QGroupBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class TConnectionsForm : public TZorForm {
    Q_OBJECT
public:
    // "E&xpand" opens the tree up to this many nodes.
    static constexpr std::size_t expandcap = 20000;

    // Both selections start at none; Details from the user level.
    explicit TConnectionsForm(QWidget* parent = nullptr);
    ~TConnectionsForm() override;

    std::int32_t alternative = 0;   // whose tree is shown, 0 none
    std::int32_t process = 0;       // whose tree is shown, 0 none; after closing the one last in focus
    bool returnprocess = false;     // "&Edit" hands the process back by closing the window
    std::int32_t direction = 0;     // of the root process: -1 upstream only, +1 downstream only, 0 both

    QTreeWidget* TreeView;
    QGroupBox* TreeGroupBox;
    QSpinBox* OrdersSpinEdit;
    QPushButton* ExpandButton;
    QPushButton* CollapseButton;
    QGroupBox* ProcessGroupBox;
    QPushButton* SetFocusButton;
    QPushButton* EditButton;

    void FormShow() override;
    void FormClick() override;
    // A node pressed: the process or alternative it stands for becomes the selection.
    void TreeViewMouseDown(QTreeWidgetItem* item);
    void SetFocusButtonClick();
    void EditButtonClick();
    // "q" does what "&Edit" does, when "&Edit" is offered.
    void FormKeyPress(char key);
    void ExpandButtonClick();
    void CollapseButtonClick();
    void PrintButtonClick() override;

    // The trees shown, the process's first.
    const std::vector<std::unique_ptr<ConnectionNode>>& roots() const { return m_roots; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* makeitem(ConnectionNode& node);
    // The items of the node's children, made when the node is first opened.
    void fillchildren(QTreeWidgetItem* item);
    void fillall(QTreeWidgetItem* item);
    void enablebuttons();

    std::vector<std::unique_ptr<ConnectionNode>> m_roots;
    bool m_expandingall = false;
};
