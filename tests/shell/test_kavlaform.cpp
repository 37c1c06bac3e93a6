// The main window offscreen: it applies its state to the menu, the panels and the status bar,
// runs commands through their hooks with their presets, keeps keys to itself, asks before
// closing a changed project, reuses a showing inventory window for the diagnosis, opens and
// closes the list windows, and asks the first-run question only of a writable store.
#include "shell/kavlaform.h"

#include "calc/inventoryresultsform.h"
#include "calc/results.h"
#include "model/settings.h"
#include "model/status.h"
#include "shell/listforms.h"
#include "shell/manageitemsform.h"
#include "shell/programoptionsform.h"
#include "tests/app/demoproject.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/testpictures.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "toolkit/dialogs.h"
#include "toolkit/help.h"
#include "toolkit/imagelist.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace {

using Shown = ScriptedUiServices::Shown;

// A hook that records the presets it was run with, removed again at the end.
struct RecordedHook {
    Cmd cmd;
    std::vector<CommandPreset> runs;
    CommandHook old;
    explicit RecordedHook(Cmd c) : cmd(c)
    {
        old = setcommandhook(cmd, [this](const CommandPreset& p) { runs.push_back(p); });
    }
    ~RecordedHook() { setcommandhook(cmd, old); }
};

// The demo project at scientist level, with the main window on it.
struct MainWindow : InstalledProject {
    std::unique_ptr<TKAVLAForm> form;
    MainWindow(std::uint8_t viewmode = 2)
    {
        demo::builddemoproject();
        project.project.name = "demo.lca";
        form = std::make_unique<TKAVLAForm>();   // no store: nothing is asked, a student
        programsettings->viewmode = viewmode;
        form->FormClick();
    }
    ~MainWindow()
    {
        if (processlistform) delete processlistform.data();
        if (economicflowlistform) delete economicflowlistform.data();
    }
    QAction* item(Cmd c) const { return form->MenuItems[static_cast<std::size_t>(c)]; }
};

// With KAVLA_SCREENSHOTS set, a picture for the eye in the folder of test pictures.
void savescreenshot(QWidget& window, const char* name)
{
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr) {
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(testpicture(std::string(name) + ".png")));
    }
}

TEST(TKAVLAForm, AppliesTheStateToMenuPanelsStatusBarAndTitle)
{
    MainWindow w;
    EXPECT_EQ(w.form->windowTitle(), "KAVLA - demo.lca");
    status->markmodified();
    w.form->FormClick();
    EXPECT_EQ(w.form->windowTitle(), "KAVLA - [demo.lca]");
    EXPECT_EQ(w.form->ApplicationTitle, "KAVLA - demo.lca");
    EXPECT_EQ(w.form->StatusPanels[2]->text(), "2 alternatives");
    EXPECT_EQ(w.form->StatusPanels[8]->text(), "[F1] demo method (2 selected categories)");
    // Results windows are here, the item editor is not yet.
    EXPECT_TRUE(w.item(Cmd::inventorytable)->isEnabled());
    EXPECT_TRUE(w.form->Buttons[size_t(Cmd::inventorytable)]->isEnabled());
    EXPECT_FALSE(w.item(Cmd::alternativeeditor)->isEnabled());
    EXPECT_EQ(w.item(Cmd::increasedigits)->text(), "&Increase digits (to 4 digits)");
    EXPECT_FALSE(w.item(Cmd::notepad)->isVisible());
    EXPECT_TRUE(w.form->ClassicPanel->isVisibleTo(w.form.get()));

    programsettings->mainscreen = 1;
    programsettings->viewmode = 0;
    w.form->FormClick();
    EXPECT_FALSE(w.form->ClassicPanel->isVisibleTo(w.form.get()));
    EXPECT_TRUE(w.form->ISOFrameworkGroupBox->isVisibleTo(w.form.get()));
    EXPECT_FALSE(w.item(Cmd::printproject)->isVisible());
    EXPECT_FALSE(w.form->Menus[size_t(Menu::special)]->menuAction()->isVisible());
}

TEST(TKAVLAForm, RunsAHookedCommandWithItsPresetOnceRegisteredAndRefreshes)
{
    MainWindow w;
    RecordedHook editor(Cmd::alternativeeditor);
    w.form->FormClick();
    ASSERT_TRUE(w.item(Cmd::alternativeeditor)->isEnabled());
    w.item(Cmd::alternativeeditor)->trigger();
    ASSERT_EQ(editor.runs.size(), 1U);
    EXPECT_EQ(editor.runs[0].kind, 'A');
    EXPECT_EQ(editor.runs[0].index, 1);
    // A disabled command does nothing, by its key either.
    RecordedHook totals(Cmd::categorytotals);
    familydata->currentfamily = 0;
    w.form->FormClick();
    w.form->runcommand(Cmd::categorytotals);
    EXPECT_TRUE(totals.runs.empty());
}

TEST(TKAVLAForm, InterventionTotalsMarkTheProjectOnlyWhenTheNormalisationChanged)
{
    MainWindow w;
    RecordedHook editor(Cmd::interventiontotals);
    w.form->FormClick();
    ASSERT_FALSE(status->modified);
    w.form->runcommand(Cmd::interventiontotals);
    EXPECT_EQ(editor.runs.size(), 1U);
    EXPECT_FALSE(status->modified);
    totaldata->totmatrix.setelement(1, 1, 5e13F);   // as the editor would change a total
    w.form->runcommand(Cmd::interventiontotals);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(results->solvedalternative, 0U);
}

TEST(TKAVLAForm, TypedLettersOpenTheItemManagerAndStatusPanelsTheirKind)
{
    MainWindow w;
    RecordedHook manager(Cmd::manageitems);
    const std::pair<char, Qt::KeyboardModifiers> keys[] = {
        {'e', Qt::NoModifier}, {'E', Qt::ShiftModifier}, {'g', Qt::NoModifier}, {'w', Qt::NoModifier},
        {'x', Qt::NoModifier}};
    for (const auto& [key, modifiers] : keys) QTest::keyClick(w.form.get(), key, modifiers);
    std::string kinds;
    for (const CommandPreset& p : manager.runs) kinds += p.kind;
    EXPECT_EQ(kinds, "EGG");

    manager.runs.clear();
    QTest::mouseDClick(w.form->StatusPanels[1], Qt::LeftButton);
    QTest::mouseDClick(w.form->StatusPanels[5], Qt::LeftButton);
    kinds.clear();
    for (const CommandPreset& p : manager.runs) kinds += p.kind;
    EXPECT_EQ(kinds, "EC");
    // The family panel without families does nothing but refresh.
    families->deleteitem(1);
    w.form->FormClick();
    QTest::mouseDClick(w.form->StatusPanels[8], Qt::LeftButton);
    EXPECT_EQ(manager.runs.size(), 2U);
    EXPECT_EQ(w.form->StatusPanels[7]->text(), "0 families");
}

TEST(TKAVLAForm, PlainLetterKeysAreShortcutsOfTheMainWindowOnly)
{
    MainWindow w;
    RecordedHook editor(Cmd::processeditor);
    w.form->FormClick();
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    QTest::keyClick(w.form.get(), Qt::Key_P);
    EXPECT_EQ(editor.runs.size(), 1U);
    w.form->runcommand(Cmd::processlist);
    ASSERT_TRUE(processlistform);
    processlistform->activateWindow();
    QTest::keyClick(processlistform.data(), Qt::Key_P);
    EXPECT_EQ(editor.runs.size(), 1U);
}

TEST(TKAVLAForm, ListWindowsOpenCloseAndFollowTheRefresh)
{
    MainWindow w;
    w.form->runcommand(Cmd::processlist);
    ASSERT_TRUE(processlistform);
    EXPECT_TRUE(w.item(Cmd::processlist)->isChecked());
    EXPECT_EQ(processlistform->Grid->celltext(1, 2), "combined heat and power plant");
    processes->insertitem(5);
    processes->items[4].name = "heat pump";
    w.form->FormClick();
    EXPECT_EQ(processlistform->Grid->celltext(0, 5), "[P5]");
    EXPECT_EQ(processlistform->Grid->celltext(1, 5), "heat pump");
    // Its own close box: gone, and unchecked at the next refresh.
    processlistform->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(processlistform);
    w.form->FormClick();
    EXPECT_FALSE(w.item(Cmd::processlist)->isChecked());
    // The menu item toggles: open, then closed again.
    w.form->runcommand(Cmd::economicflowlist);
    ASSERT_TRUE(economicflowlistform);
    EXPECT_EQ(economicflowlistform->Grid->celltext(0, 4), "[G4]");
    w.form->runcommand(Cmd::economicflowlist);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(economicflowlistform);
}

TEST(TKAVLAForm, ClosesAnUnchangedProjectAndAsksForAChangedOne)
{
    MainWindow w;
    w.form->setbackupinterval(1);
    EXPECT_TRUE(w.form->BackupTimer->isActive());
    EXPECT_EQ(w.form->BackupTimer->interval(), 300000);
    status->markmodified();
    w.user.answerbutton(DialogButton::cancel);
    EXPECT_FALSE(w.form->FormCloseQuery());
    EXPECT_TRUE(w.form->BackupTimer->isActive());
    w.user.answerbutton(DialogButton::ok);
    EXPECT_TRUE(w.form->FormCloseQuery());
    EXPECT_FALSE(w.form->BackupTimer->isActive());
    EXPECT_EQ(w.user.texts(ScriptedUiServices::Shown::question).size(), 2U);
    // The close dialog of the project windows decides once it is there.
    int asked = 0;
    setcloseprojectdialog([&asked] { return ++asked > 1; });
    EXPECT_FALSE(w.form->FormCloseQuery());
    EXPECT_TRUE(w.form->FormCloseQuery());
    setcloseprojectdialog({});
}

TEST(TKAVLAForm, TheDiagnosisSwitchesAShowingInventoryWindow)
{
    MainWindow w;
    TInventoryResultsForm results;
    results.show();
    ASSERT_EQ(inventoryresultsform, &results);
    results.showpage(results.InventoryTableTabSheet);
    w.user.answerbutton(DialogButton::ok);
    w.form->nosolution();
    EXPECT_EQ(results.activepage(), results.DiagnosisTabSheet);
    EXPECT_EQ(w.user.texts(ScriptedUiServices::Shown::question).back(), "Could not solve inventory. Give diagnosis?");
}

TEST(TKAVLAForm, AsksTheFirstRunQuestionOfAWritableStoreWithoutSkillOnce)
{
    InstalledProgram p;
    p.inifile().writestring("saved", "2026-01-01 10:00:00.000");
    Tprojectdata project;
    project.newproject();
    bool welcomed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&welcomed] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* welcome = qobject_cast<TProgramOptionsForm*>(top);
            if (welcome == nullptr || !welcome->isVisible()) continue;
            welcomed = true;
            EXPECT_TRUE(welcome->WelcomeGroupBox->isVisibleTo(welcome));
            EXPECT_FALSE(welcome->MainScreenRadioGroup->isVisibleTo(welcome));
            EXPECT_FALSE(welcome->pagevisible(welcome->StoragePage));
            EXPECT_EQ(welcome->chosenskill(), 1);
            welcome->reject();
        }
    });
    poll.start(10);
    {
        TKAVLAForm form;
        EXPECT_TRUE(welcomed);
    }
    EXPECT_EQ(p.inifile().readstring("viewmode", ""), "standard");
    welcomed = false;
    project.newproject();
    TKAVLAForm again;
    EXPECT_FALSE(welcomed);
}

// The menu's pictures as the main menu's table gives them; every other item has none.
TEST(TKAVLAForm, MenuItemsShowTheirPicturesFromTheImageList)
{
    MainWindow w;
    const std::map<Cmd, int> pictures{
        {Cmd::alternativeeditor, 0}, {Cmd::processeditor, 1}, {Cmd::industryeditor, 2}, {Cmd::categoryeditor, 3},
        {Cmd::interventiontotals, 4}, {Cmd::familieswindow, 5}, {Cmd::calculator, 6}, {Cmd::helptopics, 7},
        {Cmd::notepad, 8}, {Cmd::registerfiles, 9}};
    for (const CommandSpec& spec : commandtable()) {
        SCOPED_TRACE(spec.caption);
        const auto picture = pictures.find(spec.cmd);
        EXPECT_EQ(imageindex(w.item(spec.cmd)), picture != pictures.end() ? picture->second : -1);
        EXPECT_EQ(w.item(spec.cmd)->icon().isNull(), picture == pictures.end());
    }
    EXPECT_EQ(imageindex(w.form.get()), programimage);
    EXPECT_FALSE(w.form->windowIcon().isNull());
}

// Every help context the main window sets, on itself, its menus, items and buttons, has a page;
// a few as the menu's table gives them.
TEST(TKAVLAForm, EveryHelpContextOfTheWindowHasAManualPage)
{
    MainWindow w;
    EXPECT_EQ(helpcontext(w.form.get()), 1);
    EXPECT_EQ(helpcontext(w.form->Menus[static_cast<std::size_t>(Menu::normalisation)]->menuAction()), 470);
    EXPECT_EQ(helpcontext(w.item(Cmd::categoryweights)), 481);
    EXPECT_EQ(helpcontext(w.form->Buttons[static_cast<std::size_t>(Cmd::selectfamily)]), 471);
    EXPECT_EQ(helpcontext(w.item(Cmd::selectfamily)), 0);
    std::set<int> contexts;
    for (const QObject* o : w.form->findChildren<QObject*>())
        if (helpcontext(o) != 0) contexts.insert(helpcontext(o));
    EXPECT_GE(contexts.size(), 40U);
    for (const int context : contexts) {
        SCOPED_TRACE(context);
        ASSERT_NE(helppage(context), nullptr);
        EXPECT_TRUE(testfiles::manualpages().contains(helppage(context)));
    }
}

// "Help topics" and its key open the contents; F1 on a highlighted entry of an open menu opens
// that entry's page.
TEST(TKAVLAForm, HelpTopicsOpensTheContentsAndF1InAMenuTheEntrysPage)
{
    const testfiles::HelpFolder help;
    MainWindow w;
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    w.item(Cmd::helptopics)->trigger();
    QTest::keyClick(w.form.get(), Qt::Key_F1);
    EXPECT_EQ(w.user.texts(Shown::opened), std::vector<std::string>(2, help.page("contents")));
    QMenu* project = w.form->Menus[static_cast<std::size_t>(Menu::project)];
    project->popup(w.form->mapToGlobal(QPoint(0, 0)));
    project->setActiveAction(w.item(Cmd::exitprogram));
    QTest::keyClick(project, Qt::Key_F1);
    project->close();
    EXPECT_EQ(w.user.texts(Shown::opened).back(), help.page("exit"));
    EXPECT_TRUE(w.form->isVisible());
}

// F1 in the about box, as Help > About shows it, opens the page that tells what the box shows,
// not the contents.
TEST(TKAVLAForm, F1InAboutOpensThePageThatDescribesIt)
{
    const testfiles::HelpFolder help;
    MainWindow w;
    const ScopedValue hooks(prog.hooks, prog.hooks);
    prog.hooks.showabout = [](const TProg& p) { showaboutbox(p.namever, p.exename, p.link, p.splashbitmap); };
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    bool shown = false;
    std::string opened;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        if (about == nullptr) return;
        // The keys reach the box once it is the application's active window, a moment after it
        // shows.
        shown = QTest::qWaitFor([about] { return QApplication::activeWindow() == about; });
        if (shown) opened = testfiles::pressF1(w.user);
        about->reject();
    });
    w.item(Cmd::about)->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, help.page("termsofuse"));
    EXPECT_NE(testfiles::manualpage("termsofuse").find("\"About\" opens a window"), std::string::npos);
}

// F1 in an open menu opens the page of the highlighted entry, by the entry's help context or,
// for an entry without one, by its caption: in the main menu, the ISO panel's pop-ups and the
// item manager's menus; an entry without a page of its own opens its window's. Every entry of
// the main menu that can be highlighted has a page of its own but "Help topics".
TEST(TKAVLAForm, F1InAnOpenMenuOpensThePageOfTheHighlightedEntry)
{
    const testfiles::HelpFolder help;
    MainWindow w;
    std::vector<std::unique_ptr<ScopedCommandHook>> hooks;
    for (const CommandSpec& spec : commandtable())
        hooks.push_back(std::make_unique<ScopedCommandHook>(spec.cmd, [](const CommandPreset&) {}));
    w.form->FormClick();
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    const auto f1on = [&w](QAction* entry) {
        QMenu* menu = nullptr;
        for (QObject* o : entry->associatedObjects())
            if (menu == nullptr) menu = qobject_cast<QMenu*>(o);
        menu->popup(w.form->mapToGlobal(QPoint(0, 0)));
        menu->setActiveAction(entry);
        const std::string opened = testfiles::pressF1(w.user);
        menu->close();
        return opened;
    };
    struct Case { QAction* entry; const char* page; };
    const Case mainmenu[] = {
        {w.item(Cmd::exitprogram), "exit"},
        {w.item(Cmd::categorytotals), "categorytotals"},   // in a submenu
        {w.item(Cmd::structural), "structuralanalysis"},
        {w.item(Cmd::functionalunit), "goalandscope"},
        {w.item(Cmd::selectalternatives), "goalandscope"},
        {w.item(Cmd::diagnose), "inventoryinformation"},
        {w.item(Cmd::createallalternatives), "specialmenu"},
        {w.item(Cmd::programoptions), "programoptions"},
        {w.item(Cmd::helptopics), "contents"},
        {w.form->IsoItems[static_cast<std::size_t>(Cmd::cutoff)], "cutoff"},
        {w.form->IsoItems[static_cast<std::size_t>(Cmd::selectfamily)], "definitionselection"},
    };
    for (const Case& c : mainmenu) {
        SCOPED_TRACE(str(c.entry->text()));
        EXPECT_EQ(f1on(c.entry), help.page(c.page));
    }
    for (const CommandSpec& spec : commandtable()) {
        QAction* entry = w.item(spec.cmd);
        if (!entry->isVisible() || !entry->isEnabled() || spec.cmd == Cmd::helptopics) continue;
        SCOPED_TRACE(spec.caption);
        const std::string opened = f1on(entry);
        EXPECT_NE(opened, help.page("contents"));
        EXPECT_FALSE(opened.empty());
    }

    TManageItemsForm items(w.form.get());
    items.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&items));
    const auto command = [&items](ImCommand c) { return items.CommandItems[static_cast<std::size_t>(c)]; };
    const Case itemmanager[] = {
        {command(ImCommand::merge), "mergeitems"},
        {command(ImCommand::compare), "compareitems"},
        {command(ImCommand::convertwaste), "conversions"},
        {command(ImCommand::changecode), "manageitems"},
    };
    for (const Case& c : itemmanager) {
        SCOPED_TRACE(str(c.entry->text()));
        EXPECT_TRUE(c.entry->isEnabled());
        EXPECT_EQ(f1on(c.entry), help.page(c.page));
    }

    // The captions the table of menu items names are captions of these menus.
    std::set<std::string> captions;
    for (const QWidget* window : {static_cast<QWidget*>(w.form.get()), static_cast<QWidget*>(&items)})
        for (const QAction* entry : window->findChildren<QAction*>()) captions.insert(str(entry->text()));
    for (const MenuHelp& item : menuhelppages()) EXPECT_TRUE(captions.contains(item.caption)) << item.caption;
}

// With labels on and the editors there, the classic panel offers their buttons with every
// caption whole; the ISO panel takes its place; the list windows list the items by label.
TEST(TKAVLAForm, ThePanelsAndTheListWindowsShowWhatTheSettingsAsk)
{
    MainWindow w;
    const ScopedValue labels(programsettings->includelabels, true);
    const std::array editors{Cmd::alternativeeditor, Cmd::processeditor, Cmd::cutoff, Cmd::categoryeditor};
    std::vector<std::unique_ptr<ScopedCommandHook>> hooks;
    for (const Cmd c : editors) hooks.push_back(std::make_unique<ScopedCommandHook>(c, [](const CommandPreset&) {}));
    w.form->resize(1100, 640);
    w.form->show();
    w.form->FormClick();
    QApplication::processEvents();
    EXPECT_TRUE(w.form->ClassicPanel->isVisible());
    for (const Cmd c : editors) {
        QPushButton* button = w.form->Buttons[static_cast<std::size_t>(c)];
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled()) << str(button->text());
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().remove('&')), button->width())
            << str(button->text());
    }
    savescreenshot(*w.form, "main-classic");
    {
        const ScopedValue iso(programsettings->mainscreen, std::uint8_t{1});
        w.form->FormClick();
        EXPECT_FALSE(w.form->ClassicPanel->isVisible());
        EXPECT_TRUE(w.form->ISOFrameworkGroupBox->isVisible());
        savescreenshot(*w.form, "main-iso");
    }
    w.form->FormClick();
    EXPECT_TRUE(w.form->ClassicPanel->isVisible());

    w.form->runcommand(Cmd::processlist);
    w.form->runcommand(Cmd::economicflowlist);
    ASSERT_TRUE(processlistform && economicflowlistform);
    for (ListForm* list : {static_cast<ListForm*>(processlistform.data()), static_cast<ListForm*>(economicflowlistform.data())}) {
        ASSERT_GT(list->Grid->gridrows(), 1);
        EXPECT_EQ(list->Grid->celltext(0, 1).front(), '[');
    }
    savescreenshot(*processlistform, "processlist");
    savescreenshot(*economicflowlistform, "economicflowlist");
}

}  // namespace
