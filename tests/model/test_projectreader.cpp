#include "model/projectreader.h"
#include "model/projectwriter.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectformat.h"
#include "model/settings.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testfiles::TempFolder;

std::string goldenpath(const std::string& version)
{
    return std::string(KAVLA_TEST_DATA_DIR) + "/project/golden-" + version + ".lca";
}

std::string golden(const std::string& version) { return testfiles::slurp(goldenpath(version)); }

// The lines of a file without their CR LF ends, and back.
std::vector<std::string> linesof(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// Line number (1-based) of the first line equal to `text`.
std::size_t lineof(const std::vector<std::string>& lines, const std::string& text)
{
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == text) return k + 1;
    ADD_FAILURE() << "no line " << text;
    return 0;
}

template <class Matrix> float at(const Matrix& m, std::uint32_t i, std::uint32_t j)
{
    return static_cast<float>(m.getelement(i, j));
}

template <class List> std::vector<std::string> names(const List& list)
{
    std::vector<std::string> result;
    for (std::int32_t k = 1; k <= list.count; ++k) result.push_back(list.items[k - 1].name);
    return result;
}

struct ReaderFixture : ::testing::Test {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;
    TempFolder folder;

    ReaderFixture() { project.newproject(); }

    // The file and, after it, its meta-information file with nothing in it, as KAVLA's save
    // leaves a project whose items carry data-set numbers (the golden ones do).
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder.path / name).string();
        testfiles::spit(path, bytes);
        testfiles::spit(metainformationfilename(path), emptymetainformationtext());
        return path;
    }
    // The golden file of `version` so saved, in the test's folder.
    std::string paired(const std::string& version) { return write("golden-" + version + ".lca", golden(version)); }
    std::vector<std::string> informations() const { return user.texts(ScriptedUiServices::Shown::information); }
    std::vector<std::string> warnings() const { return user.texts(ScriptedUiServices::Shown::warning); }
};

}  // namespace

// --- the golden files

TEST_F(ReaderFixture, Golden51ReadsEveryField)
{
    readproject(goldenpath("5.1"), false);
    // Written by hand, not saved by KAVLA: four items carry data-set numbers (G2, E2, P2, C2) and
    // no meta-information file lies beside it, which the open says once.
    const std::vector<std::string> told = informations();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_TRUE(told[0].starts_with("The meta-information file \"" + metainformationfilename(goldenpath("5.1")) +
                                    "\" is missing. The project file \"golden-5.1.lca\" holds 4 items with an "
                                    "EcoSpold data-set number"))
        << told[0];
    ASSERT_EQ(economicflows->count, 2);

    EXPECT_EQ(projectdata->project.description, "Golden project");
    EXPECT_EQ(projectdata->project.author, "A. Author");
    EXPECT_EQ(projectdata->project.name, "golden-5.1.lca");
    EXPECT_EQ(projectdata->project.filename, goldenpath("5.1"));
    EXPECT_EQ(projectdata->project.version, "5.1");
    EXPECT_FALSE(projectdata->project.savedon.empty());
    EXPECT_EQ(status->backupfilename, std::string(KAVLA_TEST_DATA_DIR) + "/project/golden-5.1.LC!");
    EXPECT_EQ(programsettings->lastproject, goldenpath("5.1"));
    EXPECT_FALSE(status->modified);

    EXPECT_EQ(names(*units), (std::vector<std::string>{"-", "kg", "MJ"}));
    EXPECT_EQ(names(*klasses), (std::vector<std::string>{"-", "metals"}));
    EXPECT_EQ(names(*stages), (std::vector<std::string>{"-", "production"}));
    EXPECT_EQ(names(*compartments), (std::vector<std::string>{"-", "air"}));
    EXPECT_EQ(names(*regions), (std::vector<std::string>{"-", "NL"}));
    ASSERT_EQ(attributes->count, 1);
    EXPECT_EQ(attributes->items[0].name, "mass");
    EXPECT_EQ(attributes->items[0].unit, 2);

    EXPECT_TRUE(protection.editalternatives);
    EXPECT_TRUE(protection.editprocesses);
    EXPECT_FALSE(protection.editcategories);
    EXPECT_TRUE(protection.editfamilies);
    EXPECT_TRUE(protection.edittotals);
    EXPECT_FALSE(protection.editindustries);
    EXPECT_EQ(protection.password, "lock");

    const Teconomicflow& steel = economicflows->items[0];
    EXPECT_EQ(steel.name, "steel");
    EXPECT_EQ(steel.code, "S1");
    EXPECT_EQ(steel.klass, 2);
    EXPECT_EQ(steel.region, 2);
    EXPECT_FLOAT_EQ(steel.price, 2.5F);
    EXPECT_EQ(steel.unit, 2);
    EXPECT_EQ(steel.kind, 0);
    EXPECT_EQ(steel.cutoff, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(steel.attributevalues.getelement(1)), 1.0F);
    const Teconomicflow& electricity = economicflows->items[1];
    EXPECT_EQ(sourceidof(electricity).number, hassourceid<Teconomicflow> ? 17 : 0);
    EXPECT_EQ(electricity.cutoff, 0);   // cut off by the user
    EXPECT_EQ(electricity.infra, 1);
    EXPECT_EQ(electricity.unit, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(electricity.attributevalues.getelement(1)), 0.5F);

    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(environmentalflows->items[0].code, "124-38-9");
    EXPECT_FLOAT_EQ(environmentalflows->items[0].price, 0.25F);
    EXPECT_EQ(environmentalflows->items[0].compartment, 2);
    EXPECT_EQ(sourceidof(environmentalflows->items[1]).number, hassourceid<Tenvironmentalflow> ? 5 : 0);
    EXPECT_EQ(environmentalflows->items[1].region, 2);

    ASSERT_EQ(processes->count, 2);
    const Tprocess& p1 = processes->items[0];
    EXPECT_EQ(p1.description, "steel\nfrom ore");
    EXPECT_EQ(p1.unit, 1);
    EXPECT_EQ(p1.stage, 2);
    EXPECT_EQ(p1.region, 2);
    EXPECT_EQ(p1.allocationmethod, 4);
    EXPECT_EQ(p1.basis1, 2);   // physical
    EXPECT_EQ(p1.basis2, 5);   // flexible
    const Tprocess& p2 = processes->items[1];
    EXPECT_EQ(p2.locked, 1);
    EXPECT_EQ(sourceidof(p2).number, hassourceid<Tprocess> ? 3 : 0);
    EXPECT_EQ(p2.basis1, 0);   // none
    EXPECT_EQ(p2.basis2, 6);   // attribute
    EXPECT_EQ(p2.attribute2, 1);

    ASSERT_EQ(industries->count, 1);
    EXPECT_EQ(industries->items[0].name, "steel industry");
    EXPECT_EQ(industries->items[0].unit, 2);
    EXPECT_EQ(industries->items[0].stage, 2);

    // Allocation details: G2 in P1 truncated, equivalent to G1 at 2.
    EXPECT_TRUE(allocationfields->truncate.getelement(2, 1));
    EXPECT_EQ(allocationfields->equivalentflow.getelement(2, 1), 1);
    EXPECT_FLOAT_EQ(at(allocationfields->processexchange, 2, 1), 2.0F);
    EXPECT_FLOAT_EQ(at(allocationfields->processexchange, 1, 2), 1.0F);
    EXPECT_FALSE(allocationfields->truncate.getelement(1, 1));

    // Partition factors of P1: G2 slot 2, E1 slot 2 and the second partitioning of G1.
    EXPECT_FLOAT_EQ(static_cast<float>(allocationfields->tmatrixall1.getelement(2, 1, 2)), 1.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(allocationfields->imatrixall1.getelement(1, 1, 2)), 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(allocationfields->tmatrixall2.getelement(1, 1, 2)), 0.25F);

    const Tprocessdata& pd = *processdata;
    EXPECT_FLOAT_EQ(at(pd.tmatrix, 1, 1), 1.0F);
    EXPECT_FLOAT_EQ(at(pd.tmatrix, 1, 2), -0.25F);
    EXPECT_EQ(pd.tmatrixdistr.getelement(1, 2), 1U);
    EXPECT_FLOAT_EQ(at(pd.tmatrixunc, 1, 2), 0.1F);
    EXPECT_FLOAT_EQ(at(pd.tmatrix, 2, 1), 2.0F);
    EXPECT_EQ(pd.tmatrixdistr.getelement(2, 1), 3U);
    EXPECT_FLOAT_EQ(at(pd.tmatrixunc, 2, 1), 0.5F);
    EXPECT_FLOAT_EQ(at(industrydata->hmatrix, 1, 1), 5.0F);
    EXPECT_FLOAT_EQ(at(pd.hmatrix, 1, 2), -1.0F);
    EXPECT_FLOAT_EQ(at(pd.imatrix, 1, 2), 100.0F);
    EXPECT_EQ(pd.imatrixdistr.getelement(1, 2), 2U);
    EXPECT_FLOAT_EQ(at(pd.imatrix, 2, 1), 0.125F);
    EXPECT_FLOAT_EQ(at(industrydata->imatrix, 1, 1), 7.0F);

    EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 2, 2), 1.5F);
    EXPECT_EQ(categorydata->cmatrixdistr.getelement(2, 2), 4U);
    EXPECT_EQ(categories->items[1].number, 9);
    EXPECT_EQ(categories->items[1].locked, 1);

    ASSERT_EQ(totals->count, 1);
    EXPECT_EQ(totals->items[0].region, 2);
    EXPECT_FLOAT_EQ(at(totaldata->totmatrix, 1, 1), 1000.0F);
    EXPECT_FLOAT_EQ(at(totaldata->totmatrixunc, 2, 1), 0.5F);

    ASSERT_EQ(families->count, 2);
    EXPECT_EQ(families->items[0].totalset, 1);
    EXPECT_EQ(families->items[0].withoutweighting, 0);
    EXPECT_EQ(families->items[1].withoutweighting, 1);   // all weights zero
    EXPECT_EQ(families->items[1].unit, 3);
    EXPECT_EQ(families->items[1].noyear, 1);
    EXPECT_TRUE(familydata->categoryselect.getelement(1, 2));
    EXPECT_FLOAT_EQ(at(familydata->totalmatrixunc, 1, 2), 0.125F);
    EXPECT_FLOAT_EQ(at(familydata->weightmatrix, 1, 2), 2.0F);
    EXPECT_EQ(familydata->currentfamily, 1);

    ASSERT_EQ(alternatives->count, 2);
    EXPECT_EQ(alternatives->items[0].code, "A-1");
    EXPECT_FLOAT_EQ(alternatives->items[0].cost, 12.5F);
    EXPECT_EQ(alternatives->items[1].active, 0);
    EXPECT_EQ(alternatives->items[1].locked, 1);
    EXPECT_FLOAT_EQ(at(alternativedata->fmatrix, 2, 2), 4.0F);
    EXPECT_FLOAT_EQ(at(alternativedata->ymatrix, 1, 2), 2.0F);

    EXPECT_EQ(projectdata->defaultauthor, "A. Author");
    EXPECT_EQ(projectdata->costunit, "EUR");
    EXPECT_TRUE(projectdata->financialeconomicflows);
    EXPECT_FALSE(projectdata->financialenvironmentalflows);
    EXPECT_EQ(projectdata->solutionmethod, 2);
    EXPECT_TRUE(projectdata->blockA12);
    EXPECT_FALSE(projectdata->blockA21);
    EXPECT_EQ(projectdata->pseudoinversionmethod, 2);
    EXPECT_TRUE(projectdata->completeness);
    EXPECT_EQ(projectdata->skipempty, 2);
}

// What every version holds of the golden project, and what it lacks and so takes by default.
TEST_F(ReaderFixture, EveryGoldenVersionReadsWhatItHolds)
{
    struct Case {
        const char* version;
        std::int32_t klasses, stages, regions, industries, totals, families, alternatives;
        float exchange21;        // exchange rate of G2 in P1: the default 1 before per-process details
        std::uint32_t distr12;   // kind of technology entry G1 P2: 0 before kinds
        std::uint8_t basis1;     // of P1: flexible before bases
    };
    const Case cases[] = {
        {"1.0", 1, 1, 1, 0, 0, 1, 1, 1, 0, 5}, {"2.2", 1, 1, 1, 0, 0, 1, 1, 1, 1, 5},
        {"2.5", 1, 1, 1, 0, 0, 2, 2, 1, 1, 5}, {"3.0", 2, 2, 1, 0, 1, 2, 2, 2, 1, 5},
        {"4.3", 2, 2, 2, 0, 1, 2, 2, 2, 1, 5}, {"5.0", 2, 2, 2, 1, 1, 2, 2, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        user.shown.clear();
        readproject(paired(c.version), false);
        EXPECT_EQ(informations(), std::vector<std::string>{});
        if (!informations().empty()) continue;
        EXPECT_EQ(projectdata->project.version, c.version);
        EXPECT_EQ(economicflows->count, 2);
        EXPECT_EQ(environmentalflows->count, 2);
        EXPECT_EQ(processes->count, 2);
        EXPECT_EQ(categories->count, 2);
        EXPECT_EQ(units->count, 3);
        EXPECT_EQ(klasses->count, c.klasses);
        EXPECT_EQ(stages->count, c.stages);
        EXPECT_EQ(regions->count, c.regions);
        EXPECT_EQ(industries->count, c.industries);
        EXPECT_EQ(totals->count, c.totals);
        EXPECT_EQ(families->count, c.families);
        EXPECT_EQ(alternatives->count, c.alternatives);
        EXPECT_FLOAT_EQ(at(allocationfields->processexchange, 2, 1), c.exchange21);
        EXPECT_EQ(processdata->tmatrixdistr.getelement(1, 2), c.distr12);
        EXPECT_FLOAT_EQ(at(processdata->tmatrix, 2, 2), 10.0F);
        EXPECT_FLOAT_EQ(at(processdata->imatrix, 2, 1), 0.125F);
        EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 2, 2), 1.5F);
        EXPECT_EQ(processes->items[0].basis1, c.basis1);
        EXPECT_EQ(processes->items[0].name, "steel production");
        // The family blocks of the categories stay in step: F1's weight of C2 and, from 2.6 on
        // with the flags, F2 without normalisation.
        EXPECT_FLOAT_EQ(at(familydata->weightmatrix, 1, 2), 2.0F);
        EXPECT_FLOAT_EQ(at(familydata->totalmatrix, 1, 2), 0.5F);
        EXPECT_FLOAT_EQ(at(alternativedata->fmatrix, 1, 1), 1.0F);
    }
}

// Regression: a file whose process asks for a partitioning of which it holds no factors (an
// older version's save kept the method of the second partitioning and none of its factors) opened
// without a word, and every calculation failed. Opened or appended, it is named at Open, with what
// it means; where the file holds the factors (4.3 holds the second partitioning) nothing is said.
TEST_F(ReaderFixture, AProcessAskingForAPartitioningWithoutFactorsIsNamedAtOpen)
{
    const auto secondof = [&](const std::string& version, std::size_t after) {
        std::vector<std::string> lines = linesof(golden(version));
        const std::size_t method = lineof(lines, "steel production") + after;   // 1-based: the line after it
        EXPECT_EQ(lines[method - 1], "4");
        lines[method - 1] = "5";
        return write("second-" + version + ".lca", joined(lines));
    };
    const std::string without = secondof("3.0", 7);
    const std::string with = secondof("4.3", 9);
    const auto named = [](const std::string& label) {
        return "A process is shared out by a partitioning of which the file holds no factors:\n- " + label +
               " steel production (partitioning2)\n\nSuch a process makes nothing in a calculation: the normal "
               "inverse cannot solve a system that holds it, and the pseudo-inverse (or \"Try both\") solves the "
               "alternatives that do not need it and says which demands it leaves unmet. Give it its factors "
               "(Allocation window), or choose another principle.";
    };
    ASSERT_TRUE(readproject(without, false));
    EXPECT_EQ(processes->items[0].allocationmethod, allocationpartitioning2);
    EXPECT_EQ(warnings(), std::vector<std::string>{named("[P1]")});

    user.shown.clear();
    ASSERT_TRUE(readproject(without, true));
    EXPECT_EQ(warnings(), std::vector<std::string>{named("[P3]")});   // the appended one, once

    user.shown.clear();
    ASSERT_TRUE(readproject(with, false));
    EXPECT_EQ(warnings(), std::vector<std::string>{});
}

// An opening or an append ends by dropping the calculation of the project as it was.
TEST_F(ReaderFixture, ReadingEndsByResettingTheCalculation)
{
    std::string calls;
    setcalculationhooks({[&calls](StageSet) { calls += 'i'; }, [&calls] { calls += 'r'; }});
    for (const bool append : {false, true}) {
        calls.clear();
        readproject(goldenpath("5.1"), append);
        EXPECT_TRUE(calls.ends_with('r')) << calls;
    }
    setcalculationhooks({});
}

// --- broken files

// Each broken file is the golden 5.1 file with one fault (tests/data/project/broken/README.md).
// A fault in the first line leaves the open project alone; any later one leaves a new, empty
// project with no file name, so that Save cannot put a partial project over the file.
TEST_F(ReaderFixture, BrokenFilesGiveOneMessageAndLeaveNoPartialProject)
{
    const std::string dir = std::string(KAVLA_TEST_DATA_DIR) + "/project/broken/";
    const std::string version = "Project is saved with a different version (5.2) than you have (" + prog.version +
                                "). Please visit our website for update information.";
    struct Case {
        const char* file;
        std::string message;   // after "Can not open file ..." and a line break, unless `header`
        bool header = false;   // the first line: the open project stays
    };
    const Case cases[] = {
        {"wrong-first-line.lca", "Unrecognized project file; first record = LCA project 5.1", true},
        {"empty.lca", "Unrecognized project file; first record = ", true},
        {"wrong-version.lca", version, true},
        {"negative-count.lca", "Line 2: the count -1 is negative."},
        {"huge-count.lca", "Line 9: the count 2000000000 is larger than the rest of the file can hold."},
        {"missing-count-line.lca", "Line 33: \"Golden project\" is not a whole number."},
        {"count-too-large.lca", "Line 305: \"[project information]\" is not a whole number."},
        {"unit-out-of-range.lca", "Line 49: the unit is outside 0..3."},   // in the header: no value shown
        {"index-out-of-range.lca", "Line 241: environmental flow 3 is outside 1..2."},
        {"bad-kind.lca", "Line 217: distribution kind 7 is outside 0..4."},
        {"non-numeric.lca", "Line 62: \"2,5\" is not a number."},
        {"truncated.lca", "The file ends after line 150."},
        {"last-line-missing.lca", "The file ends after line 358."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        readproject(goldenpath("5.1"), false);
        status->modified = true;
        user.shown.clear();
        readproject(dir + c.file, false);
        const std::string expected = c.header ? c.message : "Can not open file \"" + dir + c.file + "\"\n" + c.message;
        EXPECT_EQ(informations(), std::vector<std::string>{expected});
        if (c.header) {
            EXPECT_EQ(projectdata->project.filename, goldenpath("5.1"));
            EXPECT_EQ(economicflows->count, 2);
            EXPECT_TRUE(status->modified);
        } else {
            EXPECT_EQ(projectdata->project.filename, "");
            EXPECT_EQ(economicflows->count + processes->count + categories->count + alternatives->count, 0);
            EXPECT_EQ(units->count, 1);
            EXPECT_FALSE(status->modified);
        }
    }
}

TEST_F(ReaderFixture, ASectionHeaderThatDiffersStopsWithItsLine)
{
    readproject(std::string(KAVLA_TEST_DATA_DIR) + "/project/broken/invalid-separator.lca", false);
    EXPECT_EQ(informations(), std::vector<std::string>{"invalid separator: [process]"});
    EXPECT_EQ(projectdata->project.filename, "");
    EXPECT_EQ(economicflows->count, 0);
}

// A header out of step puts the lock's password where another value is due: the message says
// where, never what the line holds.
TEST_F(ReaderFixture, AFaultNearTheLockNeverShowsThePassword)
{
    const std::vector<std::string> lines = linesof(golden("5.1"));
    const std::size_t password = lineof(lines, "lock");   // after the attribute's unit and five flags
    struct Case {
        const char* name;
        std::size_t remove;   // lines taken out before the password (1-based first, count)
        std::size_t count;
        bool insert;          // instead: one flag line more before it
        const char* secret;
        std::string message;
    };
    const Case cases[] = {
        {"read as a flag", password - 6, 1, false, "lock", "Line 54: the value is not a whole number."},
        {"read as a unit", password - 6, 6, false, "1234", "Line 49: the unit is outside 0..3."},
        {"read as the section line", 0, 0, true, "lock", "invalid separator: (line 56)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> changed = lines;
        changed[password - 1] = c.secret;
        if (c.insert)
            changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(password - 1), "1");
        else
            changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(c.remove - 1),
                          changed.begin() + static_cast<std::ptrdiff_t>(c.remove - 1 + c.count));
        user.shown.clear();
        const std::string path = write("shifted.lca", joined(changed));
        readproject(path, false);
        const std::string expected = c.insert ? c.message : "Can not open file \"" + path + "\"\n" + c.message;
        EXPECT_EQ(informations(), std::vector<std::string>{expected});
    }
}

// A failure that is no fault of the file (here the progress window, at one stage) is told like
// one and never raised: an opening leaves a new, empty project, an append the project as it was.
TEST_F(ReaderFixture, AFailureOfAnyKindIsToldAndNeverRaised)
{
    struct FailingWindow : ProgressReporter {
        explicit FailingWindow(std::string at) : m_at(std::move(at)) {}
        void drawmessage(const std::string& text) override
        {
            if (text == m_at) throw std::runtime_error("the window failed");
        }
        std::string m_at;
    };
    struct Case { const char* stage; bool append; };
    const Case cases[] = {{"Status: reading processes", false}, {"Status: reading processes", true},
                          {"Status: closing file", false}};
    const std::string open = paired("5.0"), read = paired("5.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + (c.append ? ", appending" : ""));
        readproject(open, false);
        user.shown.clear();
        const std::string stage = c.stage;
        const ProgressFactory before = setprogressfactory([stage] { return std::make_unique<FailingWindow>(stage); });
        EXPECT_NO_THROW(readproject(read, c.append));
        setprogressfactory(before);
        EXPECT_EQ(informations(), std::vector<std::string>{"Can not open file \"" + read + "\"\nthe window failed"});
        if (std::string(c.stage) == "Status: closing file") continue;   // read all the same
        EXPECT_EQ(projectdata->project.filename, c.append ? open : "");
        EXPECT_EQ(processes->count, c.append ? 2 : 0);
    }
}

// A path that names no project file leaves the open project, and the message says why in words.
TEST_F(ReaderFixture, AMissingFileLeavesTheOpenProjectAndSaysWhy)
{
    readproject(goldenpath("5.1"), false);
    testfiles::spit(folder.path / "plain.txt", "text");
    std::filesystem::create_directory(folder.path / "folder.lca");
    struct Case { const char* path; const char* reason; };
    const Case cases[] = {{"missing.lca", "No such file or directory"},
                          {"gone/missing.lca", "No such file or directory"},
                          {"plain.txt/missing.lca", "Not a directory"},
                          {"folder.lca", "Is a directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        user.shown.clear();
        const std::string path = (folder.path / c.path).string();
        readproject(path, false);
        EXPECT_EQ(informations(), std::vector<std::string>{"Can not open file \"" + path + "\"\n" + c.reason});
        EXPECT_EQ(projectdata->project.filename, goldenpath("5.1"));
    }
}

// An unreadable first-partitioning factor costs the rest of its section, not the project.
TEST_F(ReaderFixture, UnreadablePartitioningFactorsAreSkippedWithAWarning)
{
    struct Case { const char* file; const char* warning; };
    const Case cases[] = {
        {"tallocation-short.lca", "Missing information in [tallocation matrix] section"},
        {"iallocation-unreadable.lca", "Missing information in [iallocation matrix] section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        user.shown.clear();
        const std::string path =
            write(c.file, testfiles::slurp(std::string(KAVLA_TEST_DATA_DIR) + "/project/broken/" + c.file));
        readproject(path, false);
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
        EXPECT_EQ(informations(), std::vector<std::string>{});
        EXPECT_EQ(projectdata->project.filename, path);
        // Everything after the skipped part is there.
        EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 2, 2), 1.5F);
        EXPECT_EQ(alternatives->count, 2);
        EXPECT_EQ(projectdata->skipempty, 2);
    }
    // The descriptions come after the unreadable factor: skipped with it.
    EXPECT_EQ(allocationfields->descr1.getelement(1), "");
}

// The triples of G2: in P1 truncated, equivalent flow 1, rate 2; in P2 plain (0, 0, 1). A rate
// of 0 is the user's where an equivalent flow is set and survives reopening; on a plain pair,
// where older files write 0 for every pair, it is the rate 1 of no details.
TEST_F(ReaderFixture, AZeroExchangeRateIsKeptOnlyWhereAnEquivalentFlowIsSet)
{
    std::vector<std::string> lines = linesof(golden("5.1"));
    const std::size_t g2 = lineof(lines, "electricity");
    // After the name: code, number, class, region, price, infra, mass, unit, kind, cut-off, then
    // the triples of P1 (1, 1, 2) and P2 (0, 0, 1).
    ASSERT_EQ(lines[g2 + 12], "2");
    lines[g2 + 12] = "0";
    ASSERT_EQ(lines[g2 + 15], "1");
    lines[g2 + 15] = "0";
    readproject(write("zero-rate.lca", joined(lines)), false);
    EXPECT_EQ(informations(), std::vector<std::string>{});
    EXPECT_EQ(allocationfields->equivalentflow.getelement(2, 1), 1U);
    EXPECT_FLOAT_EQ(at(allocationfields->processexchange, 2, 1), 0.0F);
    EXPECT_FLOAT_EQ(at(allocationfields->processexchange, 2, 2), 1.0F);
    EXPECT_EQ(allocationfields->processexchange.countnonzero(), 1U);   // only the pair with details is stored
}

// --- large files

// A file of several windows of the reader (runs of plain allocation pairs broken by pairs with
// details, a text line longer than a window) reads the same from the disk as from memory, with
// either line end, and saves again to the very same bytes.
TEST_F(ReaderFixture, AFileOfManyWindowsReadsAsFromMemoryAndSavesToTheSameBytes)
{
    constexpr std::int32_t n = 400;
    economicflows->setcapacity(n);
    processes->setcapacity(n);
    for (std::int32_t k = 1; k <= n; ++k) {
        economicflows->insertitem(k);
        processes->insertitem(k);
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k), 1);
        if (k > 1) processdata->tmatrix.setelement(static_cast<std::uint32_t>(k - 1), static_cast<std::uint32_t>(k), -0.5);
    }
    for (std::int32_t k = 7; k <= n; k += 37) {   // details scattered through the runs
        const auto e = static_cast<std::uint32_t>(k), p = static_cast<std::uint32_t>(n + 1 - k);
        allocationfields->truncate.setelement(e, p, 1);
        allocationfields->equivalentflow.setelement(e, (p % n) + 1, 3);
        allocationfields->processexchange.setelement(e, (p % n) + 1, 2.5);
    }
    processes->items[n / 2].description = std::string((std::size_t{3} << 19) + 17, 'x');   // 1.5 MiB
    const std::string first = (folder.path / "large.lca").string();
    ASSERT_TRUE(writeproject(first, false, nullptr, "5.1"));
    const std::string bytes = testfiles::slurp(first);
    ASSERT_GT(bytes.size(), std::size_t{2} << 20);

    struct Case { const char* name; std::function<void()> read; };
    const Case cases[] = {
        {"from the disk", [&] { readproject(first, false); }},
        {"from memory", [&] { readprojectbytes(bytes, "memory.lca", false); }},
        {"with line feeds alone", [&] { readproject(write("lf.lca", joined(linesof(bytes), "\n")), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.newproject();
        c.read();
        EXPECT_EQ(informations(), std::vector<std::string>{});
        ASSERT_EQ(processes->count, n);
        EXPECT_EQ(allocationfields->truncate.getelement(7, n - 6), 1U);
        const std::string again = (folder.path / "again.lca").string();
        ASSERT_TRUE(writeproject(again, false, nullptr, "5.1"));
        EXPECT_TRUE(testfiles::slurp(again) == bytes);
    }
}

// Whole-number lines in the writer's form are read on a short way; every other form takes the
// general one. Both must agree: the inversion precision line takes any whole number.
TEST_F(ReaderFixture, WholeNumberLinesReadAlikeInEveryForm)
{
    struct Case {
        const char* line;
        std::optional<std::int32_t> value;   // nothing: the file cannot be opened
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"-12", -12},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0000000000012", 12},   // more than ten digits, still in range
        {" 7", 7},
        {"7 ", 7},
        {"+7", 7},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"7x", std::nullopt},
    };
    const std::vector<std::string> original = linesof(golden("5.1"));
    const std::size_t precision = lineof(original, "[additional information]") - 7;   // 0-based
    ASSERT_EQ(original[precision], "0");
    for (const std::string end : {"\r\n", "\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.line) + (end == "\n" ? " (LF)" : " (CR LF)"));
            std::vector<std::string> lines = original;
            lines[precision] = c.line;
            project.newproject();
            projectdata->inversionprecision = 99;
            user.shown.clear();
            readproject(write("numbers.lca", joined(lines, end)), false);
            if (c.value) {
                EXPECT_EQ(informations(), std::vector<std::string>{});
                EXPECT_EQ(projectdata->inversionprecision, *c.value);
                EXPECT_EQ(processes->count, 2);
            } else {
                ASSERT_EQ(informations().size(), 1U);
                EXPECT_NE(informations()[0].find("Can not open file"), std::string::npos);
            }
        }
    }
}

// Entries are handed to the matrices column by column: whatever their order in the file, a
// cell given twice takes its later value (a later 0 removes it), with that entry's kind.
TEST_F(ReaderFixture, ACellGivenTwiceTakesItsLaterEntryInAnyOrder)
{
    using Lines = std::vector<std::string>;
    const Lines first = {"1", "1", "1", "0"}, again = {"1", "1", "7", "3", "2"}, gone = {"1", "1", "0", "0"};
    const Lines kinded12 = {"1", "2", "-0.25", "1", "0.1"}, kinded21 = {"2", "1", "3", "2", "0.5"};
    const Lines plain12 = {"1", "2", "-0.25", "0"}, plain21 = {"2", "1", "3", "0"}, plain22 = {"2", "2", "10", "0"};
    struct Case {
        const char* name;
        std::vector<Lines> entries;
        float at11;
        std::uint32_t kind11;
        bool kinds;   // the other entries carry kinds
    };
    const Case cases[] = {
        {"rows ascending", {first, again, kinded12, kinded21, plain22}, 7, 3, true},
        {"rows descending", {plain22, kinded21, kinded12, first, again}, 7, 3, true},
        {"a later 0", {first, gone, kinded12, kinded21, plain22}, 0, 0, true},
        {"no kinds, ascending", {first, {"1", "1", "7", "0"}, plain12, plain21, plain22}, 7, 0, false},
        {"no kinds, descending", {plain22, plain21, plain12, first, {"1", "1", "7", "0"}}, 7, 0, false},
    };
    const Lines original = linesof(golden("5.1"));
    const std::size_t technology = lineof(original, "[technology matrix]");   // the first entry's index
    ASSERT_EQ(original[15], "4");                                              // count line 15
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(technology));
        lines[15] = std::to_string(c.entries.size());
        for (const Lines& entry : c.entries) lines.insert(lines.end(), entry.begin(), entry.end());
        lines.insert(lines.end(), original.begin() + static_cast<std::ptrdiff_t>(technology + 18), original.end());
        project.newproject();
        user.shown.clear();
        readproject(write("cells.lca", joined(lines)), false);
        ASSERT_EQ(informations(), std::vector<std::string>{});
        const Tprocessdata& d = *processdata;
        EXPECT_FLOAT_EQ(at(d.tmatrix, 1, 1), c.at11);
        EXPECT_EQ(d.tmatrixdistr.getelement(1, 1), c.kind11);
        EXPECT_FLOAT_EQ(at(d.tmatrix, 1, 2), -0.25F);
        EXPECT_FLOAT_EQ(at(d.tmatrix, 2, 1), 3.0F);
        EXPECT_FLOAT_EQ(at(d.tmatrix, 2, 2), 10.0F);
        EXPECT_EQ(d.tmatrix.countnonzero(), c.at11 != 0 ? 4U : 3U);
        EXPECT_EQ(d.tmatrixdistr.getelement(2, 1), c.kinds ? 2U : 0U);
        EXPECT_FLOAT_EQ(at(d.tmatrixunc, 2, 1), c.kinds ? 0.5F : 0.0F);
        EXPECT_FLOAT_EQ(at(d.tmatrixunc, 1, 1), c.kind11 != 0 ? 2.0F : 0.0F);
        EXPECT_EQ(d.tmatrixdistr.usedrows, 2U);
        EXPECT_EQ(d.tmatrixunc.usedcolumns, 2U);
    }
}

// --- text: line ends and character sets

TEST_F(ReaderFixture, LineFeedsAloneAndWindows1252TextReadAsTheyMean)
{
    std::vector<std::string> lines = linesof(golden("5.1"));
    lines[lineof(lines, "steel production") - 1] = "caf\xE9 production";   // Windows-1252 e acute
    readproject(write("lf.lca", joined(lines, "\n")), false);
    EXPECT_EQ(informations(), std::vector<std::string>{});
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[0].name, "caf\xC3\xA9 production");
    EXPECT_EQ(processes->items[0].description, "steel\nfrom ore");
    EXPECT_FLOAT_EQ(at(processdata->tmatrix, 2, 1), 2.0F);
}

// --- appending

TEST_F(ReaderFixture, AppendingMapsSimpleListsByNameAndReportsWhatItAdded)
{
    units->findoradd("MJ");   // the open project has "-", "MJ"
    readproject(paired("5.1"), true);
    EXPECT_EQ(informations(), std::vector<std::string>{"Cost unit of appended project was EUR"});
    EXPECT_EQ(names(*units), (std::vector<std::string>{"-", "MJ", "kg"}));
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_EQ(economicflows->items[0].unit, 3);   // kg
    EXPECT_EQ(economicflows->items[1].unit, 2);   // MJ
    EXPECT_EQ(economicflows->items[0].klass, 2);
    EXPECT_EQ(economicflows->items[0].cutoff, 1);
    EXPECT_EQ(sourceidof(economicflows->items[1]).number, 0);   // the data-set number is not taken
    EXPECT_EQ(attributes->items[0].unit, 3);   // the new attribute "mass" keeps its kg
    EXPECT_EQ(families->items[0].totalset, 1);
    EXPECT_EQ(families->items[1].totalset, 0);
    EXPECT_EQ(projectdata->project.filename, "");   // appending names no file
    const std::vector<std::string> report = user.texts(ScriptedUiServices::Shown::text);
    ASSERT_EQ(user.shown.back().kind, ScriptedUiServices::Shown::text);
    EXPECT_EQ(user.shown.back().lines,
              (std::vector<std::string>{"2 new alternatives", "2 new processes", "2 new categories", "1 new totals",
                                        "2 new families", "2 new economic flows", "2 new environmental flows",
                                        "1 new units", "1 new classes", "1 new compartments", "1 new regions",
                                        "1 new attributes"}));
}

// The same file appended to itself: its items come after the open ones, every reference to
// them shifted, while its coded and named flows are found again rather than doubled.
TEST_F(ReaderFixture, AppendingShiftsItemsAndFindsTheFlowsAgain)
{
    const std::string file = paired("5.1");
    readproject(file, false);
    projectdata->costunit = "USD";
    projectdata->blockA21 = false;
    projectdata->solutionmethod = 3;
    protection.password = "mine";
    protection.editprocesses = false;
    status->modified = false;
    user.shown.clear();

    readproject(file, true);
    EXPECT_EQ(informations(), std::vector<std::string>{"Cost unit of appended project was EUR"});
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(units->count, 3);
    EXPECT_EQ(processes->count, 4);
    EXPECT_EQ(industries->count, 2);
    EXPECT_EQ(alternatives->count, 4);
    EXPECT_EQ(families->count, 4);
    EXPECT_EQ(user.shown.back().lines,
              (std::vector<std::string>{"2 new alternatives", "2 new processes", "2 new categories", "1 new totals",
                                        "2 new families"}));

    EXPECT_FLOAT_EQ(at(processdata->tmatrix, 1, 4), -0.25F);    // G1 P2 of the file
    EXPECT_FLOAT_EQ(at(industrydata->hmatrix, 1, 2), 5.0F);     // G1 I1
    EXPECT_FLOAT_EQ(at(processdata->hmatrix, 2, 4), -1.0F);     // I1 P2
    EXPECT_FLOAT_EQ(at(industrydata->imatrix, 1, 2), 7.0F);     // E1 I1
    EXPECT_FLOAT_EQ(at(alternativedata->ymatrix, 2, 4), 2.0F);  // I1 A2
    EXPECT_FLOAT_EQ(at(alternativedata->fmatrix, 2, 4), 4.0F);
    EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 4, 2), 1.5F);
    EXPECT_FLOAT_EQ(at(totaldata->totmatrix, 1, 2), 1000.0F);
    EXPECT_TRUE(allocationfields->truncate.getelement(2, 3));
    EXPECT_EQ(allocationfields->equivalentflow.getelement(2, 3), 1);
    EXPECT_EQ(allocationfields->descr1.getelement(3), "by mass");
    EXPECT_EQ(processes->items[3].attribute2, 1);
    EXPECT_EQ(families->items[2].totalset, 2);   // the file's total set 1 is the second
    EXPECT_EQ(families->items[3].totalset, 0);   // per category stays per category
    EXPECT_TRUE(familydata->categoryselect.getelement(3, 4));
    EXPECT_FLOAT_EQ(at(familydata->weightmatrix, 3, 4), 2.0F);

    // The open project keeps its lock, options and cost unit; with processes and industries
    // all four blocks are on.
    EXPECT_EQ(projectdata->costunit, "USD");
    EXPECT_EQ(projectdata->solutionmethod, 3);
    EXPECT_EQ(protection.password, "mine");
    EXPECT_FALSE(protection.editprocesses);
    EXPECT_TRUE(projectdata->blockA21);
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(projectdata->project.filename, file);
}

// A project may hold two flows alike (the item manager's check reports them). Appended to an
// empty project they stay two flows, each with its own entries, as opening the file gives them.
TEST_F(ReaderFixture, TwoFlowsAlikeInTheAppendedFileStayTwo)
{
    for (const char* code : {"", "S1"}) {
        SCOPED_TRACE(code);
        project.newproject();
        const std::int32_t kg = units->findoradd("kg");
        processes->insertitem(1);
        for (std::uint32_t k = 1; k <= 2; ++k) {
            economicflows->insertitem(economicflows->count + 1);
            Teconomicflow& good = economicflows->items[k - 1];
            good.name = "steel";
            good.code = code;
            good.unit = kg;
            environmentalflows->insertitem(environmentalflows->count + 1);
            Tenvironmentalflow& emission = environmentalflows->items[k - 1];
            emission.name = "CO2";
            emission.code = code;
            emission.unit = kg;
            processdata->tmatrix.setelement(k, 1, static_cast<float>(k));
            processdata->imatrix.setelement(k, 1, static_cast<float>(10 * k));
        }
        const std::string path = (folder.path / "alike.lca").string();
        ASSERT_TRUE(writeproject(path, true, nullptr, ""));

        project.newproject();
        readproject(path, true);
        ASSERT_EQ(economicflows->count, 2);
        ASSERT_EQ(environmentalflows->count, 2);
        EXPECT_FLOAT_EQ(at(processdata->tmatrix, 1, 1), 1.0F);
        EXPECT_FLOAT_EQ(at(processdata->tmatrix, 2, 1), 2.0F);
        EXPECT_FLOAT_EQ(at(processdata->imatrix, 1, 1), 10.0F);
        EXPECT_FLOAT_EQ(at(processdata->imatrix, 2, 1), 20.0F);
    }
}

// Two projects hold steel and CO2 under the same data-set numbers, names and codes, but in other
// units; their electricity and SO2 agree in unit too. Appending one to the other (which takes no
// data-set numbers), a flow joins only a flow of its own unit: the open project's steel and CO2
// keep their amounts, the appended process's go to a steel in t and a CO2 in g of their own, and
// electricity and SO2 stay one flow each. Alike for flows found by name and by code.
TEST_F(ReaderFixture, AnAppendedFlowJoinsOnlyAFlowOfItsOwnUnit)
{
    struct Flow { const char* name; const char* unit; std::int32_t number; float amount; };
    // Builds a project of one process with these economic and environmental flows.
    const auto build = [this](const char* process, bool coded, std::initializer_list<Flow> goods,
                              std::initializer_list<Flow> emissions) {
        project.newproject();
        processes->insertitem(1);
        processes->items[0].name = process;
        const auto put = [coded](auto& list, Tnummatrix& entries, const Flow& f) {
            const std::int32_t k = list.count + 1;
            list.insertitem(k);
            auto& flow = list.items[static_cast<std::size_t>(k - 1)];
            flow.name = f.name;
            flow.code = coded ? std::string("C-") + f.name : "";
            flow.unit = units->findoradd(f.unit);
            flow.sourceid = Tsourceid{1, f.number, {}};
            entries.setelement(static_cast<std::uint32_t>(k), 1, f.amount);
        };
        for (const Flow& f : goods) put(*economicflows, processdata->tmatrix, f);
        for (const Flow& f : emissions) put(*environmentalflows, processdata->imatrix, f);
    };
    for (const bool coded : {false, true}) {
        SCOPED_TRACE(coded ? "by code" : "by name");
        build("rolling mill", coded, {{"steel", "t", 7, 1}, {"electricity", "kWh", 8, -200}},
              {{"CO2", "g", 11, 500}, {"SO2", "kg", 12, 0.25F}});
        const std::string path = (folder.path / "mill.lca").string();
        ASSERT_TRUE(writeproject(path, true, nullptr, ""));

        build("furnace", coded, {{"steel", "kg", 7, 1}, {"electricity", "kWh", 8, -0.5F}},
              {{"CO2", "kg", 11, 2}, {"SO2", "kg", 12, 0.01F}});
        user.shown.clear();
        readproject(path, true);
        EXPECT_TRUE(informations().empty());
        ASSERT_EQ(processes->count, 2);
        ASSERT_EQ(economicflows->count, 3);
        ASSERT_EQ(environmentalflows->count, 3);
        const auto unitof = [](const auto& flow) { return units->getname(flow.unit); };
        EXPECT_EQ(unitof(economicflows->items[0]), "kg");
        EXPECT_EQ(economicflows->items[2].name, "steel");
        EXPECT_EQ(unitof(economicflows->items[2]), "t");
        EXPECT_EQ(unitof(environmentalflows->items[0]), "kg");
        EXPECT_EQ(environmentalflows->items[2].name, "CO2");
        EXPECT_EQ(unitof(environmentalflows->items[2]), "g");
        // Rows: steel kg, electricity, steel t; CO2 kg, SO2, CO2 g. Columns: furnace, mill.
        const float technology[3][2] = {{1, 0}, {-0.5F, -200}, {0, 1}};
        const float intervention[3][2] = {{2, 0}, {0.01F, 0.25F}, {0, 500}};
        for (std::uint32_t i = 1; i <= 3; ++i)
            for (std::uint32_t j = 1; j <= 2; ++j) {
                SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
                EXPECT_FLOAT_EQ(at(processdata->tmatrix, i, j), technology[i - 1][j - 1]);
                EXPECT_FLOAT_EQ(at(processdata->imatrix, i, j), intervention[i - 1][j - 1]);
            }
        EXPECT_EQ(sourceidof(economicflows->items[0]).number, 7);
        EXPECT_EQ(user.shown.back().lines,
                  (std::vector<std::string>{"1 new processes", "1 new economic flows", "1 new environmental flows",
                                            "2 new units"}));
    }
}

// Regression: Limestone and Calcium carbonate share the CAS number 471-34-1 in one compartment (17
// and 35 exchanges of the published release). Appended, the file's Calcium carbonate was matched to
// the first flow of that code, Limestone, and a process that has both kept one amount: the later
// written over the earlier. A project appended to itself now maps each flow onto itself (no
// question asked); appended to an older save that holds only Limestone, answering Merge, the two
// amounts of a process are summed with the spread of the sum (normals: variances add, 0.004 and
// 0.003 give 0.005), its typed partition factors weighed by the amounts (slot a: (0.3 x 0.0845 +
// 0.5 x 0.0381) / 0.1226 = 0.36215), and the report names the entry.
TEST_F(ReaderFixture, TwoFlowsOfOneCodeInOneProcessKeepEveryAmountWhenAppended)
{
    const auto limestone = [] {
        const std::int32_t k = environmentalflows->count + 1;
        environmentalflows->insertitem(k);
        Tenvironmentalflow& flow = environmentalflows->items[static_cast<std::size_t>(k - 1)];
        flow.code = "471-34-1";
        flow.unit = units->findoradd("kg");
        flow.compartment = compartments->findoradd("resources");
        return k;
    };
    environmentalflows->items[static_cast<std::size_t>(limestone() - 1)].name = "Limestone";
    environmentalflows->items[static_cast<std::size_t>(limestone() - 1)].name = "Calcium carbonate";
    processes->insertitem(1);
    processes->items[0].name = "PVC roofing";
    for (const std::uint32_t g : {1U, 2U}) {
        economicflows->insertitem(static_cast<std::int32_t>(g));
        economicflows->items[g - 1].name = g == 1 ? "membrane" : "offcuts";
        processdata->tmatrix.setelement(g, 1, 1);
    }
    processes->items[0].allocationmethod = allocationpartitioning1;
    processes->items[0].basis1 = basisflexible;
    const float factors[4][2] = {{1, 0}, {0, 1}, {0.3F, 0.7F}, {0.5F, 0.5F}};   // G1, G2, E1, E2
    for (std::int32_t k = 1; k <= 2; ++k)
        for (std::int32_t slot = 1; slot <= 2; ++slot) {
            writefactor(allocationfields->tmatrixall1, k, 1, slot, factors[k - 1][slot - 1]);
            writefactor(allocationfields->imatrixall1, k, 1, slot, factors[k + 1][slot - 1]);
        }
    const float amount[2] = {-0.0845F, -0.0381F}, sigma[2] = {0.004F, 0.003F};
    for (std::uint32_t e = 1; e <= 2; ++e) {
        processdata->imatrix.setelement(e, 1, amount[e - 1]);
        processdata->imatrixdistr.setelement(e, 1, 1);
        processdata->imatrixunc.setelement(e, 1, sigma[e - 1]);
    }
    // An alternative asks for two goods of one code.
    const auto sand = [] {
        const std::int32_t k = economicflows->count + 1;
        economicflows->insertitem(k);
        economicflows->items[static_cast<std::size_t>(k - 1)].code = "14808-60-7";
        return k;
    };
    economicflows->items[static_cast<std::size_t>(sand() - 1)].name = "sand";
    economicflows->items[static_cast<std::size_t>(sand() - 1)].name = "silica";
    alternatives->insertitem(1);
    alternatives->items[0].name = "roof";
    alternativedata->fmatrix.setelement(3, 1, 2);
    alternativedata->fmatrix.setelement(4, 1, 3);
    const std::string path = (folder.path / "roofing.lca").string();
    ASSERT_TRUE(writeproject(path, true, nullptr, ""));

    {
        SCOPED_TRACE("appended to itself");
        user.shown.clear();
        readproject(path, true);
        EXPECT_EQ(environmentalflows->count, 2);
        EXPECT_EQ(economicflows->count, 4);
        EXPECT_EQ(user.shown.back().lines, (std::vector<std::string>{"1 new alternatives", "1 new processes"}));
        EXPECT_EQ(at(alternativedata->fmatrix, 4, 2), 3);
        for (std::uint32_t e = 1; e <= 2; ++e) {
            EXPECT_EQ(at(processdata->imatrix, e, 2), amount[e - 1]);
            EXPECT_EQ(at(processdata->imatrixunc, e, 2), sigma[e - 1]);
            for (std::int32_t slot = 1; slot <= 2; ++slot)
                EXPECT_EQ(readfactor(allocationfields->imatrixall1, static_cast<std::int32_t>(e), 2, slot),
                          factors[e + 1][slot - 1]);
        }
    }
    {
        SCOPED_TRACE("appended to an older save that holds only Limestone");
        project.newproject();
        environmentalflows->items[static_cast<std::size_t>(limestone() - 1)].name = "Limestone";
        economicflows->items[static_cast<std::size_t>(sand() - 1)].name = "sand";
        user.shown.clear();
        user.answerchoice(1);   // Merge; use resident name: silica
        user.answerchoice(1);   // and Calcium carbonate
        readproject(path, true);
        ASSERT_EQ(environmentalflows->count, 1);
        EXPECT_FLOAT_EQ(at(processdata->imatrix, 1, 1), -0.1226F);
        EXPECT_EQ(processdata->imatrixdistr.getelement(1, 1), 1U);
        EXPECT_NEAR(at(processdata->imatrixunc, 1, 1), 0.005, 1e-7);
        EXPECT_NEAR(readfactor(allocationfields->imatrixall1, 1, 1, 1), 0.3621533, 1e-6);
        EXPECT_NEAR(readfactor(allocationfields->imatrixall1, 1, 1, 2), 0.6378467, 1e-6);
        EXPECT_EQ(at(alternativedata->fmatrix, 1, 1), 5);
        EXPECT_EQ(user.shown.back().lines,
                  (std::vector<std::string>{"1 new alternatives", "1 new processes", "2 new economic flows", "",
                                            "Entries of flows of the file that landed on one flow of the project, "
                                            "summed: 2",
                                            "- [P1] " + processes->getfullname(1) + ": [E1] " +
                                                environmentalflows->getfullname(1) + " (Limestone, Calcium carbonate)",
                                            "- [A1] roof: [G1] sand (sand, silica)"}));
    }
}

TEST_F(ReaderFixture, AppendedAttributeValuesGoToTheAttributeOfTheSameName)
{
    attributes->findoradd("volume");
    attributes->findoradd("mass");
    readproject(goldenpath("5.1"), true);
    ASSERT_EQ(attributes->count, 2);
    EXPECT_EQ(attributes->items[1].unit, 1);   // the open project's "mass" keeps its own unit
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(economicflows->items[0].attributevalues.getelement(2)), 1.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(economicflows->items[1].attributevalues.getelement(2)), 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(economicflows->items[1].attributevalues.getelement(1)), 0.0F);
}

TEST_F(ReaderFixture, AnOldFileAppendedGivesClassOneAndKeepsItsSingleFamily)
{
    klasses->findoradd("metals");
    readproject(goldenpath("2.2"), true);
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_EQ(economicflows->items[0].klass, 1);
    EXPECT_EQ(families->count, 1);
    EXPECT_EQ(klasses->count, 2);
}

// A file before 3.2 has no cost unit line: appending it once said "Cost unit of appended project
// was " with nothing after it. Only a unit the file names, and that differs, is told.
TEST_F(ReaderFixture, AppendingTellsTheCostUnitOnlyWhereTheFileNamesAnotherOne)
{
    struct Case {
        const char* version;
        const char* open;   // the open project's cost unit
        std::vector<std::string> told;
    };
    const Case cases[] = {{"3.0", "USD", {}},
                          {"5.1", "USD", {"Cost unit of appended project was EUR"}},
                          {"5.1", "EUR", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " onto " + c.open);
        project.newproject();
        projectdata->costunit = c.open;
        user.shown.clear();
        readproject(paired(c.version), true);
        EXPECT_EQ(informations(), c.told);
        EXPECT_EQ(projectdata->costunit, c.open);
    }
}

// A failed append takes back everything it added, whatever the failure.
TEST_F(ReaderFixture, AFailedAppendLeavesTheProjectAsItWas)
{
    readproject(goldenpath("5.1"), false);
    user.shown.clear();
    const std::string truncated = std::string(KAVLA_TEST_DATA_DIR) + "/project/broken/truncated.lca";
    readproject(truncated, true);
    EXPECT_EQ(informations(),
              std::vector<std::string>{"Can not open file \"" + truncated + "\"\nThe file ends after line 150."});
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(projectdata->project.filename, goldenpath("5.1"));

    // A failure while the items go in: the environmental flow "CO2" under another name asks
    // the user, and the script has no answer for it.
    environmentalflows->items[0].name = "carbon dioxide";
    user.shown.clear();
    readproject(goldenpath("5.1"), true);
    EXPECT_EQ(informations().size(), 1U);
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(alternatives->count, 2);
    EXPECT_EQ(units->count, 3);
    EXPECT_EQ(environmentalflows->items[0].name, "carbon dioxide");
    EXPECT_FLOAT_EQ(at(processdata->tmatrix, 1, 2), -0.25F);
}

// The appended file brings the attribute "mass", and the resident steel (found by its code) takes
// its value before the append fails: taking the attribute back must not take the flow with it.
TEST_F(ReaderFixture, AFailedAppendTakesBackAttributeValuesOfResidentFlowsAndKeepsTheFlows)
{
    readproject(goldenpath("5.0"), false);   // no attributes
    environmentalflows->items[0].name = "carbon dioxide";   // asks the user, who has no answer
    user.shown.clear();
    readproject(goldenpath("5.1"), true);
    EXPECT_EQ(informations().size(), 1U);
    EXPECT_EQ(attributes->count, 0);
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_EQ(economicflows->items[0].name, "steel");
    EXPECT_FLOAT_EQ(at(processdata->tmatrix, 1, 1), 1.0F);
    for (const Teconomicflow& flow : economicflows->items)
        for (std::uint32_t a = 1; a <= flow.attributevalues.length; ++a)
            EXPECT_EQ(flow.attributevalues.getelement(a), 0.0);
}

// --- start-up

TEST(initializecommonunit, OpensTheProjectNamedByTheFirstArgument)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    // A file without data-set numbers: nothing to say of a meta-information file beside it.
    initializecommonunit({"/usr/bin/kavla", goldenpath("3.0"), "ignored.lca"});
    EXPECT_EQ(projectdata->project.filename, goldenpath("3.0"));
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::information).empty());
    finalizecommonunit();
}
