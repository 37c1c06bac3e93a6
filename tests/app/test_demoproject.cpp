// The bundled example: the program's own writer makes it from the project of demoproject.h, it
// opens without a message, saves to the same bytes and solves, and the main window offers
// results, comparison and allocation on it.
//
// After a change of the writer or of the demo, KAVLA_WRITE_DEMO=1 writes examples/demo.lca anew.
#include "tests/app/demoproject.h"

#include "calc/projectinput.h"
#include "calc/results.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "shell/mainstate.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testfiles::slurp;
using testfiles::TempFolder;
namespace fs = std::filesystem;

const fs::path example = fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "examples" / "demo.lca";

struct Program {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Program()
    {
        installcalculation();
        initializecommonunit({"/usr/bin/KAVLA"});
    }
    ~Program() { finalizecommonunit(); }
};

TEST(demoproject, TheExampleIsWhatTheWriterMakesOfTheDemo)
{
    Program program;
    demo::builddemoproject();
    TempFolder folder;
    const fs::path written = folder.path / "demo.lca";
    ASSERT_TRUE(writeproject(written.string(), false, nullptr, ""));
    if (std::getenv("KAVLA_WRITE_DEMO") != nullptr) fs::copy_file(written, example, fs::copy_options::overwrite_existing);
    EXPECT_EQ(slurp(written), slurp(example));
    EXPECT_TRUE(program.user.shown.empty());
    // No item carries a data-set number, nor meta-information: the example is a file alone, and
    // opens without a word of a meta-information file.
    EXPECT_FALSE(fs::exists(folder.path / "demo.lcm"));
    EXPECT_FALSE(fs::exists(example.parent_path() / "demo.lcm"));
}

TEST(demoproject, OpensWithoutAMessageSavesToTheSameBytesAndSolvesBothAlternatives)
{
    Program program;
    readproject(example.string(), false);
    EXPECT_TRUE(program.user.shown.empty());
    EXPECT_EQ(projectdata->project.name, "demo.lca");
    EXPECT_FALSE(status->modified);
    const MainState state = computemainstate(gathermainfacts(MainFacts::allavailable()));
    EXPECT_TRUE(state.item(Cmd::inventorytable).enabled);
    EXPECT_TRUE(state.item(Cmd::allocation).enabled);
    EXPECT_TRUE(state.item(Cmd::comparative).enabled);
    EXPECT_TRUE(state.item(Cmd::characterisation).enabled);
    EXPECT_TRUE(state.item(Cmd::weightingresults).enabled);
    EXPECT_EQ(state.statustexts[2], "2 alternatives");
    EXPECT_EQ(state.caption, "KAVLA - demo.lca");

    TempFolder folder;
    const fs::path saved = folder.path / "demo.lca";
    ASSERT_TRUE(writeproject(saved.string(), false, nullptr, ""));
    EXPECT_EQ(slurp(saved), slurp(example));

    // Alternative 1 demands 40 kg of electrically heated water: 2 kWh from the plant, whose
    // partitioned electricity column takes 70% of 3.2 MJ gas and 0.18 kg CO2 per kWh.
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    ASSERT_GE(results->inventory.length, 1U);
    const float gas = 2 * 3.2F;
    const float co2 = 2 * 0.7F * 0.18F + gas * 0.7F * 0.004F;
    EXPECT_NEAR(results->inventory.getelement(1), co2, 1e-5);
    results->solve(2);
    EXPECT_EQ(results->solved, 1);

}

}  // namespace
