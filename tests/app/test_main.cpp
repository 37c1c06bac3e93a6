// The program itself, started offscreen on the bundled example with no settings stored
// anywhere: it shows its main window, shows no message, and ends with exit code 0.
#include "tests/toolkit/tempfolder.h"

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

}  // namespace
