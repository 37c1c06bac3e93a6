// Save special without its window: when a name may be written, where it goes, and the selection
// the writer gets.
#include "shell/savespecial.h"

#include "model/processes.h"
#include "model/projectdata.h"
#include "tests/shell/projectfolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct SaveSpecial : ProjectFolder {
    SaveSpecial()
    {
        for (std::int32_t k = 1; k <= 3; ++k) processes->insertitem(k);
        alternatives->insertitem(1);
    }
};

TEST(refreshsavespecial, WritesANameThatExistsOnlyWithOverwriteCheckedAndNeverTheNewProjectsName)
{
    struct Case {
        const char* name;
        const char* filename;
        bool overwrite;
        bool namechanged;
        bool client;
        // Afterwards:
        bool ok;
        bool fileenabled;
        bool overwriteenabled;
        bool overwriteafter;
    };
    const Case cases[] = {
        {"the project's own file as the dialog starts", "own.lca", false, false, false, false, true, true, false},
        {"checked by the user", "own.lca", true, false, false, true, false, true, true},
        {"typed: the box checks itself", "own.lca", false, true, false, true, false, true, true},
        {"a name of no file", "fresh.lca", false, true, false, true, true, false, false},
        {"a box checked for a name that went away", "fresh.lca", true, false, false, true, true, false, false},
        {"the new project's name", "new project.lca", false, true, false, false, true, false, false},
        {"the client edition's new project's name", "new project.grb", false, true, true, false, true, false, false},
        {"the other edition's name in the client edition", "new project.lca", false, true, true, true, true, false,
         false},
        {"no name", "", false, true, false, false, true, false, false},
        // A folder is no file to write over: the name stays open for typing, but cannot be written.
        {"the root folder, as the first key of a path", "/", false, true, false, false, true, false, false},
        {"a box checked for a folder", "/", true, false, false, false, true, false, false},
        {"the folder above", "..", false, true, false, false, true, false, false},
        {"a name ending in a slash", "later/", false, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSpecial s;
        programsettings->clientedition = c.client;
        SaveSpecialState state = startsavespecial();
        state.filename = c.filename;
        state.overwrite = c.overwrite;
        const SaveSpecialView view = refreshsavespecial(state, c.namechanged);
        EXPECT_EQ(view.okenabled, c.ok);
        EXPECT_EQ(view.fileenabled, c.fileenabled);
        EXPECT_EQ(view.overwriteenabled, c.overwriteenabled);
        EXPECT_EQ(state.overwrite, c.overwriteafter);
        EXPECT_FALSE(view.wide);
    }
}

TEST(refreshsavespecial, ASelectionCountsEachListAndNeedsOneChosenItem)
{
    SaveSpecial s;
    SaveSpecialState state = startsavespecial();
    state.filename = "part.lca";
    state.selection = true;
    // As the dialog starts, every item is chosen.
    SaveSpecialView view = refreshsavespecial(state, false);
    EXPECT_TRUE(view.wide);
    EXPECT_EQ(view.counts, (std::array<std::uint32_t, 6>{1, 3, 0, 0, 0, 0}));
    EXPECT_TRUE(view.okenabled);
    state.chosen.processes = {false, false, false};
    view = refreshsavespecial(state, false);
    EXPECT_EQ(view.counts[1], 0U);
    EXPECT_TRUE(view.okenabled);   // the alternative is still chosen
    state.chosen.alternatives = {false};
    EXPECT_FALSE(refreshsavespecial(state, false).okenabled);
}

TEST(acceptsavespecial, NamesTheFileInTheChosenFolderAndLeavesTheProjectsNameToTheWriter)
{
    SaveSpecial s;
    SaveSpecialState state = startsavespecial();
    EXPECT_EQ(state.filename, "own.lca");
    EXPECT_EQ(state.folder, programsettings->path);
    EXPECT_EQ(state.chosen.processes, std::vector<bool>(3, true));
    EXPECT_EQ(state.version, "5.1");

    const fs::path other = s.dir.path / "other";
    fs::create_directories(other / "sub");
    browsed(state, (other / "copy.lca").string());
    state.filename = "sub/../part.lca";   // typed after browsing: in the browsed folder
    state.version = "4.3";
    const SaveSpecialChoice choice = acceptsavespecial(state);
    EXPECT_EQ(choice.filename, (other / "part.lca").string());
    EXPECT_EQ(choice.version, "4.3");
    EXPECT_EQ(programsettings->path, other.string() + "/");
    EXPECT_EQ(projectdata->project.name, "own.lca");
    state.filename = "sub/part.lca";   // the file's own folder, not the one typed from
    acceptsavespecial(state);
    EXPECT_EQ(programsettings->path, (other / "sub").string() + "/");

    state.filename = "/abs/x.lca";
    EXPECT_EQ(resolvedname(state), "/abs/x.lca");
}

TEST(refreshsavespecial, SaysWhichFolderTheFileGoesTo)
{
    SaveSpecial s;
    SaveSpecialState state = startsavespecial();
    EXPECT_EQ(refreshsavespecial(state, false).folder, s.folder.string());
    state.filename = "sub/part.lca";
    EXPECT_EQ(refreshsavespecial(state, true).folder, (s.folder / "sub").string());
    state.filename = "/abs/x.lca";
    EXPECT_EQ(refreshsavespecial(state, true).folder, "/abs");
    state.filename.clear();
    EXPECT_EQ(refreshsavespecial(state, true).folder, "");
}

TEST(selectiontabcaption, ShowsTheSizeOfAListWhenTheSettingAsks)
{
    SaveSpecial s;
    programsettings->includesizes = false;
    EXPECT_EQ(selectiontabcaption(SelectionList::processes), "Processes");
    programsettings->includesizes = true;
    for (std::int32_t k = 4; k <= 12; ++k) processes->insertitem(k);
    EXPECT_EQ(selectiontabcaption(SelectionList::processes), "Processes (12)");
    EXPECT_EQ(selectiontabcaption(SelectionList::totals), "Totals");   // an empty list
}

}  // namespace
