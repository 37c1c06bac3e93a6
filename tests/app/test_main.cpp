// The program itself, started offscreen on the bundled example with no settings stored
// anywhere: it shows its main window, shows no message, and ends with exit code 0.
#include "tests/toolkit/tempfolder.h"
#include "toolkit/programfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(KAVLA, StartsOnTheExampleWithoutAMessageAndShowsItsMainWindow)
{
    testfiles::TempFolder home;
    const fs::path picture = home.path / "main.png";
    const std::string example = (fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "examples" / "demo.lca").string();
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME='" +
                                home.path.string() + "' XDG_CONFIG_HOME='" + (home.path / "config").string() +
                                "' XDG_DATA_HOME='" + (home.path / "data").string() + "' KAVLA_STARTUP_CHECK='" +
                                picture.string() + "' '" + KAVLA_PROGRAM + "' '" + example + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(fs::file_size(picture), 1000U);
    // Nothing was asked, so nothing was stored.
    EXPECT_FALSE(fs::exists(home.path / "config" / "ZEF"));
}

// The build puts the manual beside the program, under each edition's name, a help page for every
// page a help context or a window names, and the terms of use that Help > Terms of use shows.
TEST(KAVLA, HasItsManualHelpPagesIconsAndTermsBesideIt)
{
    const fs::path folder = fs::path(KAVLA_PROGRAM).parent_path();
    for (const char* manual : {"KAVLA.pdf", "GREBE.pdf", "Instructie GREBE.pdf"}) {
        SCOPED_TRACE(manual);
        EXPECT_EQ(testfiles::slurp(folder / manual).substr(0, 5), "%PDF-");
    }
    for (const char* icon : {"KAVLA.ico", "GREBE.ico"}) EXPECT_TRUE(fs::is_regular_file(folder / icon)) << icon;
    EXPECT_NE(testfiles::slurp(folder / "readme.txt").find("terms of use"), std::string::npos);
    for (const HelpTopic& topic : helptopics())
        EXPECT_TRUE(fs::is_regular_file(folder / "help" / (std::string(topic.page) + ".html"))) << topic.context;
    for (const WindowHelp& window : windowhelppages())
        EXPECT_TRUE(fs::is_regular_file(folder / "help" / (std::string(window.page) + ".html"))) << window.classname;
}

}  // namespace
