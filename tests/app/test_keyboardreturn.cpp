// The keyboard after a window closes by Esc, offscreen, on the demo project: each window that the
// main window's keys open (the item manager and every analysis) gives the main window back to Qt
// as its active window, with the focus inside it, so that the main window's own keys fire again.
// Under X without a window manager, or with one that follows the pointer, nothing else gives it
// back: the keys go to the window under the pointer, which may be no window of the program.
#include "analysis/comparativeform.h"
#include "analysis/contributionanalysisform.h"
#include "analysis/ecoefficiencyform.h"
#include "analysis/structuralform.h"
#include "app/windows.h"
#include "editors/editflowform.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "shell/kavlaform.h"
#include "shell/manageitemsform.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progressform.h"
#include "uncertainty/discernibilityanalysisform.h"
#include "uncertainty/keyissueanalysisform.h"
#include "uncertainty/perturbationanalysisform.h"
#include "uncertainty/uncertaintyanalysisform.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The program's windows, wired once for the whole test program as the program wires them.
void installprogramwindows()
{
    static const bool installed = [] {
        installwindows();
        return true;
    }();
    (void)installed;
}

// Runs `act` on the modal window of class `window` once it is the one up: a progress window
// comes and goes before it. Whatever else stands after some seconds is closed, so that the test
// ends rather than waits.
void whenup(const QMetaObject* window, std::function<void(QWidget&)> act, int tries = 1000)
{
    QTimer::singleShot(5, [window, act = std::move(act), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->inherits(window->className())) {
            act(*modal);
        } else if (tries > 0) {
            whenup(window, std::move(act), tries - 1);
        } else {
            ADD_FAILURE() << "no " << window->className() << " came up";
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        }
    });
}

// The demo project in the main window of a scientist (every analysis offered), with the progress
// window of every long task as the program shows it: the windows whose keyboard went astray are
// those that come up right after a progress window of their own making has closed.
struct KeyboardReturn : ::testing::Test, InstalledProject {
    const ScopedHook<ProgressFactory> progress{setprogressfactory,
                                               [] { return std::unique_ptr<ProgressReporter>(new TProgressForm); }};
    std::unique_ptr<TKAVLAForm> main;

    KeyboardReturn()
    {
        installprogramwindows();
        demo::builddemoproject();
        programsettings->viewmode = 2;
        // Stored, as the program options store them: the main window keeps a level only from a
        // store it can write.
        projectdata->writesettingstoregistry();
        // The alternatives' costs count: the eco-efficiency analysis is offered.
        projectdata->financialalternatives = true;
        main = std::make_unique<TKAVLAForm>();
        main->show();
        main->FormClick();
    }
};

TEST_F(KeyboardReturn, EscInAWindowOpenedByKeyGivesTheMainWindowTheKeyboardBack)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const QMetaObject* window;
    };
    const Qt::KeyboardModifiers ctrlalt = Qt::ControlModifier | Qt::AltModifier;
    const Case cases[] = {
        {"item manager (F9)", Qt::Key_F9, Qt::NoModifier, &TManageItemsForm::staticMetaObject},
        {"contribution (Ctrl+Alt+C)", Qt::Key_C, ctrlalt, &TContributionAnalysisForm::staticMetaObject},
        {"perturbation (Ctrl+Alt+P)", Qt::Key_P, ctrlalt, &TPerturbationAnalysisForm::staticMetaObject},
        {"structural (Ctrl+Alt+S)", Qt::Key_S, ctrlalt, &TStructuralAnalysisForm::staticMetaObject},
        {"comparative (Ctrl+Alt+M)", Qt::Key_M, ctrlalt, &TComparativeAnalysisForm::staticMetaObject},
        {"eco-efficiency (Ctrl+Alt+E)", Qt::Key_E, ctrlalt, &TEcoEfficiencyAnalysisForm::staticMetaObject},
        {"uncertainty (Ctrl+Alt+U)", Qt::Key_U, ctrlalt, &TUncertaintyAnalysisForm::staticMetaObject},
        {"key issue (Ctrl+Alt+K)", Qt::Key_K, ctrlalt, &TKeyIssueAnalysisForm::staticMetaObject},
        {"discernibility (Ctrl+Alt+D)", Qt::Key_D, ctrlalt, &TDiscernibilityAnalysisForm::staticMetaObject},
    };
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key goes to the window the user types into, as a key of the keyboard does; the
        // window that comes up takes Esc in its own control in focus once it has the keyboard.
        bool opened = false;
        whenup(c.window, [&opened](QWidget& window) {
            opened = true;
            // Not qWaitForWindowActive: a window counts there as active while the window it
            // belongs to is.
            EXPECT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Escape);
            if (window.isVisible()) {
                ADD_FAILURE() << "Esc left the window open";
                static_cast<QDialog&>(window).reject();
            }
        });
        QTest::keyClick(main->windowHandle(), c.key, c.modifiers);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }, 1000));
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus != nullptr && focus->window() == main.get());
        // For the next case as a user leaves it: the main window in front with the keyboard.
        if (QApplication::activeWindow() != main.get()) {
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        }
    }
}

// The window system keeps a window in front of the one it belongs to only when it is told whose
// it is: a dialog-type window with that one as its transient parent. A plain window, as the item
// manager was, fell behind the main window once that one was raised while the item manager's
// flow dialog was open.
TEST_F(KeyboardReturn, TheItemManagerAndItsFlowDialogBelongToTheWindowsThatOpenedThem)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QWindow* managerwindow = nullptr;
    QWindow* managerowner = nullptr;
    QWindow* dialogowner = nullptr;
    Qt::WindowType managertype = Qt::Widget;
    Qt::WindowType dialogtype = Qt::Widget;
    whenup(&TManageItemsForm::staticMetaObject, [&](QWidget& manager) {
        managerwindow = manager.windowHandle();
        managerowner = managerwindow->transientParent();
        managertype = manager.windowType();
        ASSERT_TRUE(QTest::qWaitFor([&manager] { return QApplication::activeWindow() == &manager; }));
        whenup(&TEditFlowForm::staticMetaObject, [&](QWidget& dialog) {
            dialogowner = dialog.windowHandle()->transientParent();
            dialogtype = dialog.windowType();
            static_cast<QDialog&>(dialog).reject();
        });
        QTest::keyClick(managerwindow, Qt::Key_F2);   // Edit, on the first economic flow
        static_cast<QDialog&>(manager).reject();
    });
    QTest::keyClick(main->windowHandle(), Qt::Key_F9);
    ASSERT_NE(managerwindow, nullptr);
    EXPECT_EQ(managertype, Qt::Dialog);
    EXPECT_EQ(managerowner, main->windowHandle());
    EXPECT_EQ(dialogtype, Qt::Dialog);
    EXPECT_EQ(dialogowner, managerwindow);
}

}  // namespace
