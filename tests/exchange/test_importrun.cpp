// The import run around readers it does not know yet: the ETH-3 setup and file order, the
// ELCD phases, the EcoSpold loop, Cancel, a failing file taken out again, the report with the
// files not read, and the modified mark.
#include "exchange/importrun.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/exchange/exchangefixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

// Fake readers that log the files they are given and add one process per file.
struct ReaderLog {
    std::vector<std::string> files;
    std::string failon;    // a file name whose reading adds a process and a unit, then raises
    std::string missing;   // a file name that cannot be opened

    ImportFileReader reader(const std::string& tag)
    {
        // The reader keeps a pointer to this log, so the log must outlive the installed hook; the
        // tests declare it first for that reason. The names in failon and missing are looked up at
        // each call and may be changed between runs.
        return [this, tag](ImportRun&, const std::string& file) {
            const std::string name = fs::path(file).filename().string();
            // The file is logged before anything can fail, so the log shows which files were asked
            // for, not which were read.
            files.push_back(tag + ":" + name);
            // This comes before the process is added: a file that cannot be opened has nothing to
            // take back.
            if (name == missing) throw ECannotOpenImport();
            // Positions count from 1 but the array from 0, so after the insertion the new process
            // is at count - 1.
            processes->insertitem(processes->count + 1);
            processes->items[processes->count - 1].name = name;
            if (name == failon) {
                // A second list is touched so that the tests can see whether taking back a failed
                // file reaches beyond the processes.
                units->findoradd("half-read unit");
                throw EImportFailed("'1,5' is not a valid floating point value\nFile: " + file + "\nLine: 3");
            }
        };
    }
};

TEST(ImportRun, TheETH3SetupNumbersItsItemsAndAsksForTheFilesInOrder)
{
    ExchangeProject p;
    ReaderLog log;
    std::vector<std::int32_t> classesseen;
    ETH3Readers readers{
        [&](ImportRun&, const std::string& file) {
            log.files.push_back("check:" + fs::path(file).filename().string());
            return true;
        },
        [&](ImportRun& run, const std::string& file) {
            // The classes are copied while a file is being read, which proves that the setup is
            // complete before the readers start.
            classesseen = run.eth3setup().classes;
            log.reader("ein")(run, file);
        },
        log.reader("res"), log.reader("cas"), {}};
    const auto installed = ScopedHook<ETH3Readers>(seteth3readers, readers);
    // An item added beforehand moves the numbers of the setup's compartments, so the test notices
    // if they were assumed instead of looked up.
    compartments->findoradd("air");
    p.options.eth3.path = p.dir.path.string();
    p.options.eth3.translate = true;
    std::vector<std::string> statuses;
    p.options.page = ImportPage::eth3;
    // The run is built here and not through the fixture, because the status handler must be set
    // before it starts and the setup is read after it.
    ImportRun run(p.options, p.rules, p.progress, {}, p.user);
    run.onstatus = [&](const std::string& text) { statuses.push_back(text); };
    ASSERT_TRUE(run.run());

    // Item 1, "air" and the six compartments of the setup make 8, so the new ones are numbered 3
    // to 8.
    EXPECT_EQ(compartments->count, 8);
    EXPECT_EQ(klasses->count, 21);
    EXPECT_EQ(stages->count, 21);
    EXPECT_EQ(compartments->getname(3), "Nichten. Ressourcen");
    EXPECT_EQ(klasses->getname(21), "Entsorgung Schweiz");
    EXPECT_EQ(run.eth3setup().compartments, (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8}));
    // The list had 21 classes with the one already there, so the 20 new ones are numbered 2 to 21.
    ASSERT_EQ(classesseen.size(), 20U);
    EXPECT_EQ(classesseen.front(), 2);
    EXPECT_EQ(run.eth3setup().stages.back(), 21);
    // Only the first file is checked beforehand. The numbers then jump from 17 to 21, and the CAS
    // file comes last.
    std::vector<std::string> expected{"check:Einkat3.xls"};
    for (int n : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24})
        expected.push_back("ein:Einkat" + std::to_string(n) + ".xls");
    expected.push_back("cas:ETH3_CAS.txt");
    EXPECT_EQ(log.files, expected);
    // Room is reserved well beyond the few processes that the fake readers add.
    EXPECT_EQ(processes->capacity, 1200);
    EXPECT_GE(environmentalflows->capacity, 600);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Import in progress", "Import finished"}));
    // The 19 Einkat files and the CAS file each added one process, which makes 20; the check added
    // none.
    EXPECT_EQ(p.user.shown.back().lines,
              (std::vector<std::string>{"20 processes added", "20 classes added", "20 stages added",
                                        "6 compartments added"}));
}

TEST(ImportRun, AggregatedETH3ReadsTheResemisFilesAndAMissingFirstFileEndsTheRun)
{
    ExchangeProject p;
    ReaderLog log;
    // The check holds this by reference, so the second run can be given a missing first file
    // without installing the readers again.
    bool found = true;
    const auto installed = ScopedHook<ETH3Readers>(
        seteth3readers, ETH3Readers{[&](ImportRun&, const std::string& file) {
                                        log.files.push_back("check:" + fs::path(file).filename().string());
                                        return found;
                                    },
                                    log.reader("ein"), log.reader("res"), log.reader("cas"), {}});
    p.options.eth3.path = p.dir.path.string();
    p.options.eth3.aggregated = true;
    ASSERT_TRUE(p.run(ImportPage::eth3));
    EXPECT_EQ(log.files, (std::vector<std::string>{"check:Resemis1.xls", "res:Resemis1.xls", "res:Resemis2.xls",
                                                   "res:Resemis3.xls", "res:Resemis4.xls", "res:Resemis5.xls",
                                                   "res:Resemis6.xls"}));
    EXPECT_EQ(compartments->getname(3), "Emission");
    // Only item 1 is there: the aggregated setup adds no classes.
    EXPECT_EQ(klasses->count, 1);
    EXPECT_EQ(units->capacity, 25);

    found = false;
    // Both marks of the first run are cleared, so whatever is seen below can only come from the
    // second.
    status->modified = false;
    p.user.shown.clear();
    // A failed check ends the run with false before any reader is called: no message, no report,
    // and the project does not count as changed.
    EXPECT_FALSE(p.run(ImportPage::eth3));
    EXPECT_TRUE(p.user.shown.empty());
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(compartments->count, 3);
}

TEST(ImportRun, CancelDuringTheETH3FilesSkipsAllocationAndTranslation)
{
    ExchangeProject p;
    ReaderLog log;
    const auto installed = ScopedHook<ETH3Readers>(
        seteth3readers, ETH3Readers{[](ImportRun&, const std::string&) { return true; }, log.reader("ein"),
                                    log.reader("res"), log.reader("cas"), {}});
    p.options.eth3.path = p.dir.path.string();
    p.options.eth3.translate = true;
    p.progress.cancelafter = 4;   // setup, memory and two files
    p.options.page = ImportPage::eth3;
    std::vector<std::string> statuses;
    ImportRun run(p.options, p.rules, p.progress, {}, p.user);
    run.onstatus = [&](const std::string& text) { statuses.push_back(text); };
    // Cancel is not a failure. The run returns true, keeps what the two files brought in, and
    // still shows its report and sets the modified mark; only the closing status is left out.
    ASSERT_TRUE(run.run());
    EXPECT_EQ(log.files, (std::vector<std::string>{"ein:Einkat3.xls", "ein:Einkat4.xls"}));
    EXPECT_EQ(statuses, std::vector<std::string>{"Import in progress"});
    EXPECT_EQ(p.user.texts(Shown::text), std::vector<std::string>{"Changes in data"});
    EXPECT_TRUE(status->modified);
}

TEST(ImportRun, TheELCDPhasesReadUnitsFlowsAndDataSetsInTheirOrder)
{
    ExchangeProject p;
    ReaderLog log;
    const auto installed = ScopedHook<ELCDReaders>(
        setelcdreaders, ELCDReaders{log.reader("unit"), log.reader("cat"), log.reader("loc"), log.reader("flow"),
                                    log.reader("set"), {}});
    const fs::path elcd = p.dir.path / "ELCD";
    fs::create_directories(elcd / "unitgroups");
    fs::create_directories(elcd / "Flows");
    // The names are written out of order, with one extension in upper case and one file of another
    // type. The run must sort them, accept "u1.XML" and pass over "notes.txt".
    for (const char* name : {"u2.xml", "u1.XML", "notes.txt"}) testfiles::spit(elcd / "unitgroups" / name, "");
    for (const char* name : {"f1.xml"}) testfiles::spit(elcd / "Flows" / name, "");
    testfiles::spit(elcd / "elcdcategories.xml", "");
    p.options.elcd.path = elcd.string();
    p.options.elcd.importunits = true;
    p.options.elcd.importenvironmentalflows = true;
    // A name typed without a scan is read too.
    p.options.elcd.files = "\"" + (elcd / "processes" / "p2.xml").string() + "\" \"" +
                           (elcd / "processes" / "p1.xml").string() + "\"";
    ASSERT_TRUE(p.run(ImportPage::elcd));
    // The locations file is handed to its reader although the test never created it. The data sets
    // come last and sorted, p1 before p2, against the order in which they were typed.
    EXPECT_EQ(log.files, (std::vector<std::string>{"unit:u1.XML", "unit:u2.xml", "cat:elcdcategories.xml",
                                                   "loc:ELCDLocations.xml", "flow:f1.xml", "set:p1.xml",
                                                   "set:p2.xml"}));
}

TEST(ImportRun, TheEcospoldLoopStopsAfterTheFileOnWhichCancelCame)
{
    ExchangeProject p;
    ReaderLog log;
    const auto installed = ScopedHook<EcospoldReaders>(
        setecospoldreaders, EcospoldReaders{log.reader("eiid"), log.reader("spold"), {}, {}});
    testfiles::spit(p.dir.path / "bin" / "eiid.TXT", "");
    // The list is out of order on purpose: a.xml must be read first, so c.xml is the one that
    // Cancel leaves out.
    p.options.ecospoldscanned = {"/d/c.xml", "/d/a.xml", "/d/b.xml"};
    p.options.ecospoldscannedtext = p.options.ecospold.files = "\"/d/c.xml\" \"/d/a.xml\" \"/d/b.xml\"";
    p.options.ecospold.mergesubcompartments = true;
    // The steps are eiid.TXT, a.xml and b.xml. Cancel comes with the third, and b.xml is still
    // read to its end, as its process is in the report.
    p.progress.cancelafter = 3;
    int readings = 0;
    const auto reading = [&] {
        ++readings;
        return std::make_unique<ReadingProgress>();
    };
    ASSERT_TRUE(p.run(ImportPage::ecospold, reading));
    EXPECT_EQ(log.files, (std::vector<std::string>{"eiid:eiid.TXT", "spold:a.xml", "spold:b.xml"}));
    // One reading progress serves the whole run; it is not made anew for each file.
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(p.progress.stepcount(), 4U);
    EXPECT_EQ(p.progress.messages[1], "Reading file a.xml");
    // The file Cancel kept the run from is named.
    EXPECT_EQ(p.user.shown.back().lines,
              (std::vector<std::string>{"3 processes added", "", "Not read, the run was cancelled: /d/c.xml"}));
}

TEST(ImportRun, AFailedFileLeavesNothingOfItselfAndTheRunStopsThere)
{
    ExchangeProject p;
    ReaderLog log;
    log.failon = "b.xml";
    // The two faults are treated differently: after a file that cannot be opened the run goes on
    // to the next, after one that fails while being read it stops.
    log.missing = "a.xml";
    const auto installed = ScopedHook<EcospoldReaders>(
        setecospoldreaders, EcospoldReaders{log.reader("eiid"), log.reader("spold"), {}, {}});
    p.options.ecospold.files = "\"/d/a.xml\" \"/d/b.xml\" \"/d/c.xml\" \"/d/d.xml\"";
    // The result is true even though a file failed; callers learn of the failure from the error
    // box and the report.
    ASSERT_TRUE(p.run(ImportPage::ecospold));
    EXPECT_EQ(log.files, (std::vector<std::string>{"spold:a.xml", "spold:b.xml"}));
    // Among several files, one that cannot be opened is named in the report, without a box.
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    EXPECT_EQ(p.user.beeps, 0);
    EXPECT_EQ(p.user.texts(Shown::error),
              std::vector<std::string>{"'1,5' is not a valid floating point value\nFile: /d/b.xml\nLine: 3"});
    // The process and the unit that b.xml added before it raised are both gone, and only the unit
    // that was there before remains.
    EXPECT_EQ(processes->count, 0);
    EXPECT_EQ(units->count, 1);
    // The report names every file that was not read, and why.
    const std::vector<std::string> notread{
        "Not read, it failed ('1,5' is not a valid floating point value): /d/b.xml",
        "Not read, the run stopped at b.xml: /d/c.xml", "Not read, the run stopped at b.xml: /d/d.xml"};
    std::vector<std::string> expected{"no items added or removed", "", "Not read, it can not be opened: /d/a.xml"};
    expected.insert(expected.end(), notread.begin(), notread.end());
    EXPECT_EQ(p.user.shown.back().lines, expected);
    // Nothing was kept, so the project does not count as changed.
    EXPECT_FALSE(status->modified);

    // What an earlier file brought in stays, and the project counts as changed.
    log.files.clear();
    // The installed reader looks this up at each call, so a.xml can now be opened while b.xml
    // still fails.
    log.missing.clear();
    ASSERT_TRUE(p.run(ImportPage::ecospold));
    EXPECT_EQ(processes->count, 1);
    EXPECT_EQ(processes->getname(1), "a.xml");
    expected = {"1 processes added", ""};
    expected.insert(expected.end(), notread.begin(), notread.end());
    EXPECT_EQ(p.user.shown.back().lines, expected);
    EXPECT_TRUE(status->modified);
}

// Regression: a run that failed closed its progress window as at a normal end, and one that had
// lasted longer than the notice delay beeped and said "Long task is ready" just before the error
// that ended it. The window here lasted a minute and calls the user back by a beep and a message.
TEST(ImportRun, ARunThatFailsGivesNoReadyNoticeBeforeItsError)
{
    struct Minute : ProgressReporter {
        Minute() { noticeflags = notice::beep | notice::message; }
        double elapsedseconds() const override { return 60; }
    };
    ExchangeProject p;
    // The runs below are given no progress, so they get their window from this factory.
    const ScopedHook<ProgressFactory> windows(setprogressfactory, [] { return std::make_unique<Minute>(); });
    const ImportFileReader reader = [](ImportRun&, const std::string& file) {
        if (fs::path(file).filename() == "b.xml") throw EImportFailed("broken\nFile: " + file);
    };
    const auto installed = ScopedHook<EcospoldReaders>(setecospoldreaders, EcospoldReaders{reader, reader, {}, {}});
    const auto run = [&p](const std::string& files) {
        p.options.page = ImportPage::ecospold;
        p.options.ecospold.files = files;
        // Messages and beeps add up in the fixture, so they are cleared to let each run be judged
        // by itself.
        p.user.shown.clear();
        p.user.beeps = 0;
        ImportRun importrun(p.options, p.rules, {}, p.user);   // with a progress window of its own
        return importrun.run();
    };
    ASSERT_TRUE(run("\"/d/a.xml\" \"/d/b.xml\""));
    EXPECT_EQ(p.user.beeps, 0);
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    EXPECT_EQ(p.user.texts(Shown::error), std::vector<std::string>{"broken\nFile: /d/b.xml"});
    // The report still comes last, after the error.
    EXPECT_EQ(p.user.shown.back().text, "Changes in data");

    // A run that ends as it should calls the user back before its report.
    ASSERT_TRUE(run("\"/d/a.xml\""));
    EXPECT_EQ(p.user.beeps, 1);
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{"Long task is ready"});
}

// A line that counts and names stays one line: the count, then the first five names. A file that
// fails takes back what it counted and named on a line an earlier file began.
TEST(ImportRun, ALineThatNamesWhatItCountsNamesTheFirstOnesAndAFailedFileTakesBackItsOwn)
{
    ExchangeProject p;
    const ImportFileReader reader = [](ImportRun& run, const std::string& file) {
        const std::string name = fs::path(file).filename().string();
        // The tally is made before the failure, so b.xml has already counted and named itself when
        // it raises. If that were not taken back, the line would read 2 and name both files.
        run.tally("Odd", name);
        if (name == "b.xml") throw EImportFailed("broken\nFile: " + file);
    };
    const auto installed = ScopedHook<EcospoldReaders>(setecospoldreaders, EcospoldReaders{reader, reader, {}, {}});
    p.options.ecospold.files = "\"/d/a.xml\" \"/d/b.xml\"";
    ASSERT_TRUE(p.run(ImportPage::ecospold));
    EXPECT_EQ(p.notes().front(), "Odd: 1 (a.xml)");

    p.options.ecospold.files = "\"/d/c.xml\" \"/d/d.xml\" \"/d/e.xml\" \"/d/f.xml\" \"/d/g.xml\" \"/d/h.xml\"";
    ASSERT_TRUE(p.run(ImportPage::ecospold));
    // Six files are one more than the names shown: h.xml is counted but not named. The count is 6
    // and not 7, so each run starts its lines afresh.
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Odd: 6 (the first ones: c.xml; d.xml; e.xml; f.xml; g.xml)"});
}

TEST(pagereadersready, APageWaitsForAllOfItsReaders)
{
    // These two pages are ready without any hook being installed.
    EXPECT_TRUE(pagereadersready(ImportPage::tabdelimited));
    EXPECT_TRUE(pagereadersready(ImportPage::zefia));
    EXPECT_FALSE(pagereadersready(ImportPage::ecospold));
    ReaderLog log;
    {
        // The block ends this hook before the complete set is installed. One reader is present
        // here, but the empty first one keeps the page waiting.
        const auto installed =
            ScopedHook<EcospoldReaders>(setecospoldreaders, EcospoldReaders{{}, log.reader("spold"), {}, {}});
        EXPECT_FALSE(pagereadersready(ImportPage::ecospold));
    }
    const auto installed =
        ScopedHook<EcospoldReaders>(setecospoldreaders, EcospoldReaders{log.reader("eiid"), log.reader("spold"), {}, {}});
    // The last two members are empty and the page is ready all the same, so they are not among the
    // readers it waits for.
    EXPECT_TRUE(pagereadersready(ImportPage::ecospold));
    // Readers count only for their own page; the other two still wait.
    EXPECT_FALSE(pagereadersready(ImportPage::eth3));
    EXPECT_FALSE(pagereadersready(ImportPage::elcd));
}

}  // namespace
