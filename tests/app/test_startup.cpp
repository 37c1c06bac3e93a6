// Start-up with a project on the command line: it is read, it solves, and its folder is where the
// project dialogs start, as after any other way of opening a project.
#include "app/startup.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "shell/projectcommands.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/uiservices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path golden = fs::path(KAVLA_TEST_DATA_DIR) / "project" / "golden-5.1.lca";

// The program started and, whatever a check finds, stopped again.
struct Started {
    explicit Started(const std::vector<std::string>& arguments) { startprogram(arguments); }
    ~Started() { stopprogram(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
};

// Opening a project that was never changed asks nothing but the file.
struct NoProjectDialogs : ProjectDialogs {
    std::optional<OpenProjectChoice> openproject(const OpenProjectChoice&, bool, bool) override
    {
        return unexpected();
    }
    std::optional<int> saveproject(bool) override { return unexpected(); }
    std::optional<SaveSpecialChoice> savespecial() override { return unexpected(); }
    std::optional<bool> closeproject(bool) override { return unexpected(); }
    static std::nullopt_t unexpected()
    {
        ADD_FAILURE() << "a project dialog nobody expected";
        return std::nullopt;
    }
};

}  // namespace

TEST(startprogram, OpensTheProjectOfTheCommandLineReadyToSolve)
{
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    const std::string file = golden.string();
    startprogram({"/usr/bin/kavla", file});
    ASSERT_NE(projectdata, nullptr);
    EXPECT_EQ(projectdata->project.filename, file);
    ASSERT_NE(trans, nullptr);
    ASSERT_NE(results, nullptr);
    // The project asks for the pseudo-inverse of A = (1): P1 makes G1 and the G2 it partitions
    // away, which is cut off by hand and so takes its column with its row.
    projectdata->pseudoinversionmethod = 1;
    results->solve(1);
    EXPECT_EQ(results->solved, 2);
    ASSERT_EQ(trans->columns, 1U);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(1)), 1.0F);
    stopprogram();
    EXPECT_EQ(projectdata, nullptr);
    EXPECT_EQ(trans, nullptr);
}

// However a project is opened (named on the command line, as scripts/run.sh starts the program;
// by Open; by Open last project), the project dialogs then start in its folder and Save special
// proposes its copy there, not in the folder of the stored settings (the home folder when none
// is stored).
TEST(startprogram, EveryWayOfOpeningAProjectMakesItsFolderTheOneTheProjectDialogsPropose)
{
    enum class Way { commandline, open, openlast };
    for (const Way way : {Way::commandline, Way::open, Way::openlast}) {
        SCOPED_TRACE(static_cast<int>(way));
        InstalledProgram program;
        const fs::path folder = program.dir.path / "work";
        fs::create_directories(folder);
        const std::string file = (folder / "demo.lca").string();
        fs::copy_file(golden, file);
        const std::string infolder = folder.string() + "/";

        std::vector<std::string> arguments{(program.dir.path / "bin" / "KAVLA").string()};
        if (way == Way::commandline) arguments.push_back(file);
        const Started started(arguments);
        NoProjectDialogs dialogs;
        ProjectCommands commands(dialogs);
        if (way == Way::open) {
            ASSERT_NE(programsettings->path, infolder);
            program.user.answertext(file);
            commands.open();
        } else if (way == Way::openlast) {
            ASSERT_NE(programsettings->path, infolder);
            programsettings->lastproject = file;
            commands.openlast();
        }

        ASSERT_EQ(projectdata->project.filename, file);
        EXPECT_EQ(projectopenrequest().initialpath, infolder);
        EXPECT_EQ(projectsaverequest().initialpath, infolder);
        EXPECT_EQ(resolvedname(startsavespecial()), file);
    }
}
