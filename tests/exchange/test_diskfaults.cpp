// Import and export under a failing disk. Each read of the import files of a run fails in turn
// (an error, or an error after half a read): the failing file leaves nothing in the project, the
// user is told the file and the system's error, and the report names it and every file the run
// did not come to. Each call that writes an export fails in turn (an error, a full disk, a file
// size limit): the export says so and its files hold the old set whole, or after the last
// rename the new set whole. Exports over files the user may not write are refused.
#include "exchange/ecospold.h"
#include "exchange/ecospoldwriter.h"
#include "exchange/htmlexport.h"
#include "exchange/tabexport.h"
#include "model/status.h"
#include "tests/exchange/elcdfixture.h"
#include "tests/exchange/exportfixture.h"
#include "tests/toolkit/faultplan.h"
#include "tests/toolkit/ordinaryuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

auto counted(const Titemcounts& c)
{
    return std::make_tuple(c.alternatives, c.processes, c.categories, c.totals, c.families, c.industries,
                           c.economicflows, c.environmentalflows, c.units, c.classes, c.stages, c.compartments,
                           c.regions, c.attributes);
}

auto projectcounts()
{
    Titemcounts now;
    status->countitems(now);
    return counted(now);
}

// Every reader installed, over the team's ELCD folder.
struct ImportProject : ElcdProject {
    EcospoldReaders ecospold = setecospoldreaders({readecoinventtranslationlist, readecospoldfile, {}, {}});
    ~ImportProject() { setecospoldreaders(ecospold); }
};

struct ImportCase {
    const char* name;
    ImportPage page;
    // Sets the page's options; the files of the run in the order it reads them.
    std::function<std::vector<std::string>(ImportProject&)> prepare;
};

std::vector<std::string> tabsheet(ImportProject& p)
{
    // A process sheet long enough to be more than one read of most disks.
    std::string sheet = "\t\t\t\tsteel\r\n\t\t\t\t-\r\nsteel\t\tmetal\tkg\t1\r\n\r\n";
    for (int row = 1; row <= 400; ++row) sheet += "flow " + std::to_string(row) + "\t\tair\tkg\t1.5\r\n";
    p.options.tab.filename = p.write("sheet.txt", sheet);
    return {p.options.tab.filename};
}

std::vector<std::string> ecospoldfiles(ImportProject& p)
{
    std::vector<std::string> files;
    // In the order the run reads them: by name.
    for (const char* name : {"carbondioxide.xml", "multioutput.xml", "unitprocess.xml"})
        files.push_back(p.write(name, testfiles::slurp(exchangedata(std::string("ecospold/") + name))));
    p.options.ecospold.files = filelisttext(files);
    return files;
}

std::vector<std::string> elcdunits(ImportProject& p)
{
    p.options.elcd.importunits = true;
    std::vector<std::string> files = listfiles(p.folder + "/unitgroups", ".xml");
    files.push_back(p.folder + "/ELCDCategories.xml");
    files.push_back(p.folder + "/ELCDLocations.xml");
    return files;
}

TEST(DiskFaults, AFailedReadOfAnImportFileLeavesNothingOfItAndTheReportNamesTheFilesNotRead)
{
    const ImportCase cases[] = {{"tab-delimited processes", ImportPage::tabdelimited, tabsheet},
                                {"EcoSpold files", ImportPage::ecospold, ecospoldfiles},
                                {"ELCD units, categories and locations", ImportPage::elcd, elcdunits}};
    const std::set<FileCall> kinds{FileCall::read, FileCall::close};
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A clean run: the calls it makes, and what the project held as each file was opened.
        std::vector<decltype(projectcounts())> before;
        decltype(projectcounts()) after;
        int calls = 0;
        {
            ImportProject p;
            c.prepare(p);
            const ScopedHook<FileFaultHook> snapshots(setfilefaulthook, [&](FileCall call) {
                if (call == FileCall::open) before.push_back(projectcounts());
                if (kinds.contains(call)) ++calls;
                return FileFault{};
            });
            ASSERT_TRUE(p.run(c.page));
            ASSERT_TRUE(p.user.texts(Shown::error).empty());
            after = projectcounts();
        }
        // Every file of the run is read through the file layer, whose calls can fail.
        ASSERT_GE(calls, static_cast<int>(before.size()) * 2);
        for (const DiskFault& fault : {DiskFault{"EIO", EIO}, DiskFault{"EIO after half a read", EIO, true}}) {
            for (int at = 1; at <= calls; ++at) {
                SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
                ImportProject p;
                const std::vector<std::string> files = c.prepare(p);
                ASSERT_EQ(files.size(), before.size());
                const FaultPlan plan(kinds, at, fault);
                p.run(c.page);
                const std::vector<std::string> errors = p.user.texts(Shown::error);
                if (plan.failures() == 0) {
                    EXPECT_TRUE(errors.empty());
                    EXPECT_EQ(projectcounts(), after);
                    continue;
                }
                ASSERT_EQ(errors.size(), 1U);
                const auto failed = std::find_if(files.begin(), files.end(), [&](const std::string& file) {
                    return errors[0] == "Can not read file \"" + file + "\": " + std::strerror(fault.error);
                });
                ASSERT_NE(failed, files.end()) << errors[0];
                const auto k = static_cast<std::size_t>(failed - files.begin());
                EXPECT_EQ(projectcounts(), before[k]);
                // A run of one file has told it in the message; the report of several names it.
                EXPECT_EQ(p.reported("Not read, reading it failed (" + std::string(std::strerror(fault.error)) +
                                     "): " + *failed),
                          files.size() > 1);
                for (auto later = failed + 1; later != files.end(); ++later)
                    EXPECT_TRUE(p.reported("Not read, the run stopped at " + fs::path(*failed).filename().string() +
                                           ": " + *later));
            }
        }
    }
}

// Three ILCD processes of which the first lacks an amount: one error, and the report names the
// two the run never read.
TEST(DiskFaults, ARunThatStopsAtAFileNamesEveryFileItDidNotRead)
{
    ImportProject p;
    const std::string good = testfiles::slurp(p.process("steel.xml"));
    const std::string broken = p.write("elcd/processes/a.xml", replacedonce(good, "<meanAmount>", "<meanAmount>x"));
    const std::string b = p.write("elcd/processes/b.xml", good);
    const std::string c = p.write("elcd/processes/c.xml", good);
    ASSERT_TRUE(p.import({broken, b, c}));
    EXPECT_EQ(p.user.texts(Shown::error).size(), 1U);
    EXPECT_EQ(processes->count, 0);
    EXPECT_TRUE(p.reported("Not read, it failed ("));
    EXPECT_TRUE(p.reported(": " + broken));
    EXPECT_TRUE(p.reported("Not read, the run stopped at a.xml: " + b));
    EXPECT_TRUE(p.reported("Not read, the run stopped at a.xml: " + c));
}

// A flow file a process refers to that fails while it is read is named with the system's error,
// once; the process is read without that exchange, as with a flow file that cannot be opened.
TEST(DiskFaults, AReferencedFileThatFailsWhileReadIsNamedWithTheSystemsError)
{
    ImportProject p;
    const std::string steel = p.process("steel.xml");
    // The process file's own reads first: its data and the end of the file.
    const FaultPlan plan({FileCall::read}, 3, {"EIO", EIO});
    ASSERT_TRUE(p.import(steel));
    EXPECT_EQ(plan.failures(), 1);
    EXPECT_TRUE(p.user.texts(Shown::error).empty());
    // (steel.xml also refers to a flow the folder lacks: the second note.)
    const std::vector<std::string> notes = p.notes();
    ASSERT_EQ(notes.size(), 2U) << ::testing::PrintToString(notes);
    EXPECT_EQ(notes[0], "Can not read file " + p.folder + "/flows/08a91e70-3ddc-11dd-96a5-0050c2490048.xml: " +
                            std::strerror(EIO) + "; the exchanges that name it are left out");
}

// ---------------------------------------------------------------------------------------------

struct ExportCase {
    const char* name;
    std::vector<std::string> files;   // the set it writes, in a folder of its own
    std::function<bool(const fs::path& folder)> run;
};

HypertextOptions hypertext(const fs::path& folder, bool frames)
{
    HypertextOptions options;
    options.filename = (folder / "Report.html").string();
    options.frames = frames;
    options.launchbrowser = false;
    return options;
}

const std::vector<ExportCase>& exportcases()
{
    static const std::vector<ExportCase> cases = {
        {"tab-delimited", {"matrix.txt"},
         [](const fs::path& folder) {
             return writetabexportfile(TabExportTable({TabData::process, TabOption::unallocated, true, 0, 0}),
                                       (folder / "matrix.txt").string());
         }},
        {"EcoSpold", {"data.xml"},
         [](const fs::path& folder) { return ExportEcospoldData((folder / "data.xml").string(), "[P1],[P2],[E2]"); }},
        {"HTML with frames", {"Report.html", "Report_index.html", "Report_data.html"},
         [](const fs::path& folder) { return ExportHypertextData(hypertext(folder, true)); }},
        {"HTML without frames", {"Report.html"},
         [](const fs::path& folder) { return ExportHypertextData(hypertext(folder, false)); }},
    };
    return cases;
}

// The files of the set, without the time an EcoSpold document is stamped with.
std::vector<std::string> contents(const fs::path& folder, const std::vector<std::string>& files)
{
    static const std::regex stamp("timestamp=\"[^\"]*\"");
    std::vector<std::string> result;
    for (const std::string& name : files)
        result.push_back(fs::exists(folder / name) ? std::regex_replace(testfiles::slurp(folder / name), stamp, "")
                                                   : std::string("(none)"));
    return result;
}

std::vector<std::string> oldset(const fs::path& folder, const std::vector<std::string>& files)
{
    fs::create_directories(folder);
    std::vector<std::string> old;
    for (const std::string& name : files) {
        testfiles::spit(folder / name, "old " + name);
        old.push_back("old " + name);
    }
    return old;
}

TEST(DiskFaults, AFaultAtAnyCallOfAnExportLeavesTheOldSetOrTheNewSetWhole)
{
    const std::set<FileCall> kinds{FileCall::open,  FileCall::write,  FileCall::sync,
                                   FileCall::close, FileCall::rename, FileCall::link};
    for (const ExportCase& c : exportcases()) {
        SCOPED_TRACE(c.name);
        ExportProject p;
        p.steel(true);
        const fs::path folder = p.dir.path / "out";
        oldset(folder, c.files);
        int calls = 0;
        {
            const FaultPlan count(kinds);
            ASSERT_TRUE(c.run(folder));
            calls = count.calls();
        }
        const std::vector<std::string> fresh = contents(folder, c.files);
        for (const DiskFault& fault : diskfaults) {
            for (int at = 1; at <= calls; ++at) {
                SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
                const std::vector<std::string> old = oldset(folder, c.files);
                p.user.shown.clear();
                bool written = false;
                {
                    const FaultPlan plan(kinds, at, fault);
                    written = c.run(folder);
                    // A refused second name for an old page is made good by a copy; every other
                    // fault is the export's failure.
                    if (plan.failedkind() != FileCall::link) {
                    EXPECT_EQ(written, plan.failures() == 0);
                }
                }
                EXPECT_EQ(contents(folder, c.files), written ? fresh : old);
                if (!written) {
                    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{"File could not be exported"});
                }
                EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                          static_cast<std::ptrdiff_t>(c.files.size()))
                    << "a temporary file was left behind";
            }
        }
    }
}

// A file the user protected is not replaced by an export, though the folder would allow the
// rename: the export says "File could not be exported" and the file keeps its bytes and mode.
TEST(DiskFaults, AnExportOverAFileTheUserMayNotWriteIsRefused)
{
    const fs::perms readonly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const ExportCase& c : exportcases()) {
        for (const std::string& locked : c.files) {
            SCOPED_TRACE(std::string(c.name) + ", " + locked + " read-only");
            ExportProject p;
            p.steel(true);
            const fs::path folder = p.dir.path / "out";
            const std::vector<std::string> old = oldset(folder, c.files);
            fs::permissions(folder / locked, readonly);
            testfiles::givetoordinaryuser(p.dir.path);
            const std::optional<bool> refused = testfiles::asordinaryuser([&] {
                return !c.run(folder) &&
                       p.user.texts(Shown::information) == std::vector<std::string>{"File could not be exported"};
            });
            if (!refused) GTEST_SKIP() << "no ordinary user to run as here";
            EXPECT_TRUE(*refused);
            EXPECT_EQ(contents(folder, c.files), old);
            EXPECT_EQ(fs::status(folder / locked).permissions(), readonly);
        }
    }
}

}  // namespace
