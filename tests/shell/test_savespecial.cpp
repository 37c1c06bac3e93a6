// Save special without its window: when a name may be written, where it goes, and the selection
// the writer gets.
#include "shell/savespecial.h"

#include "calc/results.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectreader.h"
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

// A hybrid project, worked by hand. Steel [P1] makes 1 kg steel and buys 0.5 EUR of the
// machinery industry [I1]; the power plant [P2] makes 1 kWh; the machinery industry uses 0.1 EUR
// of itself and 2 kWh per EUR; a gas boiler [P3] makes heat nobody asks for. CO2: 1 per kg
// steel, 0.8 per kWh, 0.3 per EUR, 0.2 per MJ heat. With rows steel, electricity, machinery and
// columns P1, P2, I1 the technology matrix is [[1, 0, 0], [0, 1, -2], [-0.5, 0, 0.9]]:
// - [A1] 1 kg steel: x = (1, 10/9, 5/9), CO2 1 + 0.8 x 10/9 + 0.3 x 5/9 = 2.055556;
// - [A2] 1 EUR of machinery: x = (0, 20/9, 10/9), CO2 0.8 x 20/9 + 0.3 x 10/9 = 2.111111.
struct Hybrid : ProjectFolder {
    Hybrid()
    {
        const auto add = [](auto& list, std::initializer_list<const char*> names) {
            for (const char* name : names) {
                list.insertitem(list.count + 1);
                list.items[static_cast<std::size_t>(list.count - 1)].name = name;
            }
        };
        add(*economicflows, {"steel", "electricity", "heat"});
        add(*environmentalflows, {"CO2"});
        add(*processes, {"steel production", "power plant", "gas boiler"});
        add(*industries, {"machinery industry"});
        add(*alternatives, {"1 kg steel", "1 EUR of machinery"});
        for (std::uint32_t k = 1; k <= 3; ++k) processdata->tmatrix.setelement(k, k, 1);
        processdata->hmatrix.setelement(1, 1, -0.5L);
        industrydata->tmatrix.setelement(1, 1, 0.1L);
        industrydata->hmatrix.setelement(2, 1, -2);
        processdata->imatrix.setelement(1, 1, 1);
        processdata->imatrix.setelement(1, 2, 0.8L);
        processdata->imatrix.setelement(1, 3, 0.2L);
        industrydata->imatrix.setelement(1, 1, 0.3L);
        alternativedata->fmatrix.setelement(1, 1, 1);
        alternativedata->ymatrix.setelement(1, 2, 1);
        projectdata->blockA11 = projectdata->blockA12 = projectdata->blockA21 = projectdata->blockA22 = true;
    }

    // Everything chosen but what `out` names ("P2", "I1").
    static Tsaveselection without(std::initializer_list<std::string> out)
    {
        SaveSpecialState state = startsavespecial();
        for (const std::string& item : out) {
            auto& list = item[0] == 'P' ? state.chosen.processes : state.chosen.industries;
            list[static_cast<std::size_t>(item[1] - '1')] = false;
        }
        return state.chosen;
    }
};

TEST(neededitemsleftout, NamesTheIndustriesAndTheProcessesTheyBuyFromThatASavedAlternativeNeeds)
{
    struct Case {
        const char* name;
        std::initializer_list<std::string> out;
        bool a12 = true, a21 = true;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"every process, not the industry", {"I1"}, true, true,
         {"[A1] 1 kg steel: [I1] machinery industry", "[A2] 1 EUR of machinery: [I1] machinery industry"}},
        {"the industry, not the power it buys", {"P2"}, true, true,
         {"[A1] 1 kg steel: [P2] power plant", "[A2] 1 EUR of machinery: [P2] power plant"}},
        {"neither, nor the boiler nobody needs", {"P2", "P3", "I1"}, true, true,
         {"[A1] 1 kg steel: [I1] machinery industry, [P2] power plant",
          "[A2] 1 EUR of machinery: [I1] machinery industry, [P2] power plant"}},
        {"only the boiler", {"P3"}, true, true, {}},
        {"industries that buy no economic flows", {"P2"}, false, true, {}},
        {"processes that buy from no industry", {"I1"}, true, false,
         {"[A2] 1 EUR of machinery: [I1] machinery industry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hybrid h;
        projectdata->blockA12 = c.a12;
        projectdata->blockA21 = c.a21;
        EXPECT_EQ(neededitemsleftout(Hybrid::without(c.out)), c.said);
    }
}

// On the user's path: each item left out alone from a saved selection, the saved file opened and
// both alternatives solved. An item is named before the writing exactly when its absence
// changes a result. Without steel production nothing makes steel (0); without the industry,
// steel emits 1 kg (only its own) and machinery nothing; without the power plant its
// electricity is cut off: 1 + 0.3 x 5/9 = 1.166667 for steel, 0.3 x 10/9 = 0.333333 for
// machinery; without the boiler nothing changes.
TEST(neededitemsleftout, NamesExactlyTheItemsWhoseAbsenceChangesAResult)
{
    Hybrid h;
    const auto co2 = [](std::uint32_t a) {
        results->solve(a);
        EXPECT_TRUE(results->solved);
        return results->solved ? static_cast<double>(results->inventory.getelement(1)) : -1.0;
    };
    EXPECT_NEAR(co2(1), 2.055556, 1e-5);
    EXPECT_NEAR(co2(2), 2.111111, 1e-5);
    const std::string whole = (h.folder / "whole.lca").string();
    ASSERT_TRUE(writeproject(whole, true, nullptr, ""));
    struct Case {
        std::string out;
        double steel, machinery;
    };
    const Case cases[] = {{"P1", 0.0, 2.111111}, {"P2", 1.166667, 0.333333}, {"P3", 2.055556, 2.111111},
                          {"I1", 1.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        ASSERT_TRUE(readproject(whole, false));
        const Tsaveselection chosen = Hybrid::without({c.out});
        const bool named = !neededitemsleftout(chosen).empty();
        const std::string part = (h.folder / "part.lca").string();
        ASSERT_TRUE(writeproject(part, false, &chosen, ""));
        ASSERT_TRUE(readproject(part, false));
        const double steel = co2(1), machinery = co2(2);
        EXPECT_NEAR(steel, c.steel, 1e-5);
        EXPECT_NEAR(machinery, c.machinery, 1e-5);
        EXPECT_EQ(named, std::abs(steel - 2.055556) > 1e-5 || std::abs(machinery - 2.111111) > 1e-5);
    }
}

}  // namespace
