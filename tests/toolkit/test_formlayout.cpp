#include "toolkit/formlayout.h"

#include "numerics/errors.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWindow>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

TEST(setstandardbutton, CaptionsHintsAndDefault)
{
    struct Case {
        int role;
        const char* caption;
        const char* hint;
    };
    const Case cases[] = {
        {0, "OK", "Accept and close the window"},
        {1, "Cancel", "Discard and close the window"},
        {2, "Close", "Close the window"},
        {3, "Print ...", "Open print dialog"},
        {4, "&F\u00f4\u00ae\u20ac\u00efg\u00f1 ...", "Select a foreign character, like \u00f4, and copy it to the clipboard"},
        {5, "Details", "Toggle between showing more and less information and controls"},
        {6, "v More", "Show more information and controls"},
        {7, "^ Less", "Show less information and controls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        QPushButton button;
        setstandardbutton(&button, c.role);
        EXPECT_EQ(str(button.text()), c.caption);
        EXPECT_EQ(str(button.toolTip()), c.hint);
        EXPECT_EQ(button.isDefault(), c.role == 0);
    }
    QPushButton button;
    EXPECT_THROW(setstandardbutton(&button, 8), EInvalidArgument);
}

TEST(setstandardbutton, OkAcceptsCancelAndCloseRejectTheDialog)
{
    for (int role : {0, 1, 2}) {
        SCOPED_TRACE(role);
        QDialog dialog;
        auto* button = new QPushButton(&dialog);
        setstandardbutton(button, 5);  // a role may change; only the last counts
        setstandardbutton(button, role);
        dialog.setResult(-1);
        button->click();
        EXPECT_EQ(dialog.result(), role == 0 ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(setformlayout, ChildWindowsKeepTheirSizeAsMinimumDialogsAreFixed)
{
    QWidget child;
    child.resize(424, 475);
    setformlayout(&child, formlayout::child);
    EXPECT_EQ(child.minimumSize(), QSize(424, 475));
    QDialog dialog;
    dialog.resize(288, 98);
    setformlayout(&dialog, formlayout::dialog);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_GE(dialog.width(), 288);
    EXPECT_THROW(setformlayout(&dialog, 3), EInvalidArgument);
}

// Only a dialog-type window gets the hint that keeps it in front of its owner from the window system.
TEST(setformlayout, AChildWindowWithAnOwnerIsADialogTransientForIt)
{
    QWidget owner;
    owner.show();
    QDialog child(&owner);
    setformlayout(&child, formlayout::child);
    EXPECT_EQ(child.windowType(), Qt::Dialog);
    EXPECT_TRUE(child.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    child.show();
    EXPECT_EQ(child.windowHandle()->transientParent(), owner.windowHandle());
    QDialog alone;
    setformlayout(&alone, formlayout::child);
    EXPECT_EQ(alone.windowType(), Qt::Window);
}

// A window is placed whole inside the available area when it is shown, also one that lies off the
// screen when it is made (centred on a main window at the screen's edge, or larger than the
// screen). Offscreen it has no frame, so its inside must leave the room that the title bar and
// border of the simplest window manager take (twm: 27 pixels above, 2 around): placed by its
// inside alone at the top edge, a window gets its title bar, its only handle, above the screen.
TEST(setformlayout, ShownWindowsLieInsideTheScreenWithRoomForTheirTitleBar)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QPoint at;
        QSize size;
    };
    const Case cases[] = {
        {"above the screen", {100, -200}, {300, 200}},
        {"at the top left corner", {0, 0}, {300, 200}},
        {"beyond the bottom right", area.bottomRight() - QPoint(50, 50), {300, 200}},
        {"taller and wider than the screen", {0, 0}, area.size() + QSize(100, 100)},
    };
    for (const int kind : {formlayout::child, formlayout::dialog})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == formlayout::child ? ", child window" : ", dialog"));
            QDialog form;
            form.resize(c.size);
            setformlayout(&form, kind);
            form.move(c.at);
            form.show();
            const QRect inside = form.geometry();
            EXPECT_GE(inside.top(), area.top() + 27);
            EXPECT_GE(inside.left(), area.left() + 2);
            EXPECT_LE(inside.bottom(), area.bottom() - 2);
            EXPECT_LE(inside.right(), area.right() - 2);
        }
}

TEST(setlinklabel, LinkLookUnlessPlain)
{
    QLabel link, plain;
    setlinklabel(&link, false);
    setlinklabel(&plain, true);
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.toolTip(), "Open link in default browser");
    EXPECT_FALSE(plain.font().underline());
    EXPECT_TRUE(plain.toolTip().isEmpty());
}

TEST(setedithint, HintIsTheTextOrNothing)
{
    QLineEdit edit("a long path that does not fit the box");
    setedithint(&edit, false);
    EXPECT_EQ(edit.toolTip(), edit.text());
    setedithint(&edit, true);
    EXPECT_TRUE(edit.toolTip().isEmpty());
}

TEST(formatgrid, FitsColumnsToTheWidgetFont)
{
    StringGrid grid;
    GridData data(3, 3);
    data.Cells[1][1] = "a much longer text than its neighbours";
    data.Cells[2][1] = "x";
    grid.setData(data);
    formatgrid(&grid, gridflag::fitwidths);
    const QFontMetrics metrics(grid.font());
    EXPECT_GE(grid.columnWidth(0), metrics.horizontalAdvance("a much longer text than its neighbours") + 4);
    // The width fitted is the text's; the view gives this name column the spare width besides.
    EXPECT_LT(grid.griddata().colwidth(1), metrics.horizontalAdvance("a much longer text than its neighbours") + 20);
    EXPECT_LT(grid.griddata().colwidth(2), grid.griddata().colwidth(1));
    EXPECT_TRUE(grid.isEnabled());
    grid.setData(GridData(1, 1));
    formatgrid(&grid, 0);
    EXPECT_FALSE(grid.isEnabled());
}

// What a search finds in a long list shows: a row selected out of view is found for no one.
TEST(findingrid, ScrollsTheFoundRowIntoView)
{
    StringGrid grid;
    grid.resize(400, 300);
    GridData data(2, 20001);
    for (int r = 1; r <= 20000; ++r) {
        data.Cells[0][r] = "[P" + std::to_string(r) + "]";
        data.Cells[1][r] = "process " + std::to_string(r);
    }
    data.RowSelect = true;
    grid.setData(data);
    grid.show();
    QCoreApplication::processEvents();
    const auto inview = [&grid](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 0));
        return cell.isValid() && grid.viewport()->rect().contains(cell);
    };
    ASSERT_FALSE(inview(15000));
    EXPECT_TRUE(findingrid(&grid, "process 15000", findflag::wholegrid));
    EXPECT_EQ(grid.griddata().Row, 15000);
    EXPECT_TRUE(inview(15000));
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(14999, {}));
    // Upwards from there to the top, as "Find next" would go.
    EXPECT_TRUE(findingrid(&grid, "process 12", findflag::upwards));
    EXPECT_EQ(grid.griddata().Row, 12999);
    EXPECT_TRUE(inview(12999));
}

// An Alt+key reaches a control as typed only where it carries a character and no Ctrl, which
// AltGr is on some systems.
TEST(typedwithalt, AltWithACharacterButNotAltGr)
{
    struct Case { Qt::KeyboardModifiers modifiers; const char* text; bool typed; };
    const Case cases[] = {
        {Qt::AltModifier, "m", true},
        {Qt::AltModifier | Qt::ShiftModifier, "M", true},
        {Qt::AltModifier, "5", true},
        {Qt::AltModifier | Qt::ControlModifier, "m", false},   // AltGr
        {Qt::NoModifier, "m", false},
        {Qt::ShiftModifier, "M", false},
        {Qt::AltModifier, "", false},     // Alt+Left
        {Qt::AltModifier, "\r", false},   // Alt+Return
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedwithalt(c.modifiers, QString::fromUtf8(c.text)), c.typed);
    }
}

TEST(memoclipboard, CopiesTheWholeMemoAndPastesOnlyText)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    QPlainTextEdit memo("first\nsecond");
    copymemotoclipboard(&memo);
    EXPECT_EQ(user.clipboard, "first\nsecond");
    user.clipboard.clear();
    pasteclipboardintomemo(&memo);  // nothing to paste: the memo stays
    EXPECT_EQ(memo.toPlainText(), "first\nsecond");
    user.clipboard = "a\r\nb";
    pasteclipboardintomemo(&memo);
    EXPECT_EQ(memo.document()->blockCount(), 2);
    EXPECT_EQ(memo.document()->findBlockByNumber(0).text(), "a");
    EXPECT_EQ(memo.document()->findBlockByNumber(1).text(), "b");
}
