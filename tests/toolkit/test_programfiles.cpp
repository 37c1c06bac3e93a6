// The help contexts, windows and menu items the program names all have a page in the manual's
// source, and help opens a page as a file of the program's folder through the shell, telling
// when it is not there.
#include "toolkit/programfiles.h"

#include "toolkit/scripteduiservices.h"

#include "tests/toolkit/helpfolder.h"

#include <gtest/gtest.h>

namespace {

using Shown = ScriptedUiServices::Shown;

TEST(helptopics, EveryContextWindowAndMenuItemHasAPageInTheManual)
{
    const std::set<std::string> pages = testfiles::manualpages();
    EXPECT_TRUE(pages.contains(contentspage));
    for (const HelpTopic& topic : helptopics()) {
        SCOPED_TRACE(topic.context);
        EXPECT_TRUE(pages.contains(topic.page));
    }
    for (const WindowHelp& window : windowhelppages()) {
        SCOPED_TRACE(window.classname);
        EXPECT_TRUE(pages.contains(window.page));
    }
    for (const MenuHelp& item : menuhelppages()) {
        SCOPED_TRACE(item.caption);
        EXPECT_TRUE(pages.contains(item.page));
    }
}

TEST(showhelp, OpensThePageOfTheContextAndTheContentsForAContextWithout)
{
    const testfiles::HelpFolder help;
    struct Case { int context; const char* page; };
    const Case cases[] = {{1, "contents"}, {411, "categoriesandtotals"}, {550, "discernibilityanalysis"},
                          {720, "termsofuse"}, {0, "contents"}, {415, "contents"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        ScriptedUiServices user;
        const ScopedUiServices scope(user);
        showhelp(c.context);
        EXPECT_EQ(user.texts(Shown::opened), std::vector<std::string>{help.page(c.page)});
        EXPECT_TRUE(user.texts(Shown::information).empty());
    }
}

TEST(showhelp, TellsWhenThePageIsNotThere)
{
    const testfiles::HelpFolder help;
    testfiles::fs::remove(help.folder.path / "help" / "cutoff.html");
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    showhelp(320);
    EXPECT_TRUE(user.texts(Shown::opened).empty());
    const std::string file = (help.folder.path / "help" / "cutoff.html").string();
    EXPECT_EQ(user.texts(Shown::information), std::vector<std::string>{"Can not open file \"" + file + "\""});
}

}  // namespace
