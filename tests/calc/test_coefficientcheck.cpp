// A coefficient that is not a finite number stops the calculation with a message naming it.
#include "calc/coefficientcheck.h"

#include "calc/projectinput.h"
#include "calc/results.h"
#include "model/projectdata.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "tests/calc/calcfixture.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/prog.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace {
const float nanvalue = std::numeric_limits<float>::quiet_NaN();
const float infvalue = std::numeric_limits<float>::infinity();

// The caller passes the sentence up to and including the printed value, so the tests compare the
// complete text: position, item names and the spelling NAN, INF or -INF.
std::string fault(const std::string& what)
{
    return "The " + what + ", not a finite number. Correct it before calculating.";
}
}  // namespace

TEST(find_nonfinite_coefficient, NamesTheFirstCoefficientTheCalculationWouldRead)
{
    struct Case {
        const char* what;
        std::function<void(CalcProject&)> spoil;
        std::string message;   // empty: nothing to refuse
    };
    const Case cases[] = {
        {"finite", [](CalcProject&) {}, ""},
        {"technology", [](CalcProject& p) { p.tm.setelement(2, 2, nanvalue); },
         fault("technology coefficient of economic flow [G2] in process [P2] is NAN")},
        {"the first by rows of two", [](CalcProject& p) {
             // Two faults, entered in the order (2, 1), (1, 2). A scan by columns, or in order of
             // entry, would name [G2] in [P1]; a scan by rows meets (1, 2) first.
             p.tm.setelement(2, 1, infvalue);
             p.tm.setelement(1, 2, nanvalue);
         },
         fault("technology coefficient of economic flow [G1] in process [P2] is NAN")},
        {"waste", [](CalcProject& p) {
             // Flow 2 becomes a waste, which turns its label in the message from [G2] into [W2].
             p.in.flowkind = {0, 1};
             p.tm.setelement(2, 1, -infvalue);
         },
         fault("technology coefficient of economic flow [W2] in process [P1] is -INF")},
        {"intervention", [](CalcProject& p) { p.im.setelement(1, 2, infvalue); },
         fault("intervention of environmental flow [E1] in process [P2] is INF")},
        {"demand of another alternative", [](CalcProject& p) { p.fm.setelement(1, 2, nanvalue); },
         fault("demand of economic flow [G1] in alternative [A2] is NAN")},
        {"characterisation", [](CalcProject& p) { p.cm.setelement(2, 1, nanvalue); },
         fault("characterisation factor of environmental flow [E1] in category [C2] is NAN")},
        {"normalisation total of the set in use", [](CalcProject& p) {
             // totalset picks the column of tot that is read: with 2 the entry (1, 2) counts,
             // while the later case with totalset 1 has the same position ignored.
             p.in.totalset = 2;
             p.tot.setelement(1, 2, infvalue);
         },
         fault("normalisation total of environmental flow [E1] in total [T2] is INF")},
        {"normalisation value", [](CalcProject& p) { p.in.familytotals[1] = nanvalue; },
         fault("normalisation value of category [C2] in family [F1] is NAN")},
        {"weight", [](CalcProject& p) { p.in.familyweights[0] = infvalue; },
         fault("weight of category [C1] in family [F1] is INF")},
        // What the calculation does not read: beyond the lists, another total set, no family.
        {"beyond the lists", [](CalcProject& p) { p.tm.setelement(3, 1, nanvalue); }, ""},
        {"another total set", [](CalcProject& p) {
             p.in.totalset = 1;
             p.tot.setelement(1, 2, nanvalue);
         },
         ""},
        {"no family", [](CalcProject& p) {
             p.in.currentfamily = 0;
             p.in.familyweights[0] = nanvalue;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new project for each case, so that a spoiled coefficient can't be reported again by
        // the next one.
        CalcProject p;
        // Two economic flows, one environmental flow and two processes: the case that writes row 3
        // of the technology matrix therefore lies beyond the lists.
        p.lists(2, 1, 2, 2);
        // This has to come before spoil, because some cases overwrite single elements of
        // familytotals and familyweights by index.
        p.method();
        p.tm.setelement(1, 1, 1);
        p.tm.setelement(2, 2, 1);
        p.im.setelement(1, 1, 1);
        p.fm.setelement(1, 1, 1);
        // Spoiling comes last, so that a bad value replaces a good one, as at (2, 2) of the
        // technology matrix, and isn't itself overwritten.
        c.spoil(p);
        EXPECT_EQ(find_nonfinite_coefficient(p.in), c.message);
    }
}

namespace {

// The golden project with the value of the first entry of a section (row, column, value)
// replaced.
std::string goldenwith(const std::string& section, const std::string& value)
{
    std::string bytes = testfiles::slurp(KAVLA_TEST_DATA_DIR "/project/golden-5.1.lca");
    std::size_t at = bytes.find(section + "\r\n");
    // Each step moves past one line end: from the header to the row, then to the column, then to
    // the start of the value.
    for (int line = 0; line < 3; ++line) at = bytes.find('\n', at) + 1;   // header, row, column
    // Replaces up to the carriage return, so the line end stays and the new value may be longer or
    // shorter than the old one.
    bytes.replace(at, bytes.find('\r', at) - at, value);
    return bytes;
}

// Members are built in the order declared: the recent documents are switched off before the
// project exists, and the scope, which refers to user, is destroyed before user is.
class ProjectFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installcalculation(); }
    // The files opened here are no documents of the user's.
    ~ProjectFile() override { prog.recentdocuments = m_recentdocuments; }
    const bool m_recentdocuments = std::exchange(prog.recentdocuments, false);
    Tprojectdata project;
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(ProjectFile, ANonFiniteCoefficientOfTheFileStopsTheCalculationByName)
{
    struct Case {
        const char* section;
        const char* value;
        std::string message;
    };
    const Case cases[] = {
        {"[technology matrix]", "NAN",
         fault("technology coefficient of economic flow [G1] steel in process [P1] steel production is NAN")},
        {"[intervention matrix]", "INF",
         fault("intervention of environmental flow [E1] CO2 in process [P1] steel production is INF")},
        {"[characterisation matrix]", "-INF",
         fault("characterisation factor of environmental flow [E1] CO2 in category [C1] climate change is -INF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        readprojectbytes(goldenwith(c.section, c.value), "golden.lca", false);
        // Drops whatever reading the project may have shown, so that the last message checked
        // below comes from solve.
        user.shown.clear();
        results->solve(1);
        ASSERT_FALSE(user.shown.empty());
        EXPECT_EQ(user.shown.back().text, c.message);
        // A refused calculation must leave no result behind: neither the solved mark nor scaling
        // factors.
        EXPECT_EQ(results->solved, 0);
        EXPECT_EQ(results->scaling.length, 0u);
    }
}

// The project file keeps what it was given: a NaN written out is read back as a NaN, so the
// calculation can still name it instead of taking it for a 0.
TEST_F(ProjectFile, ANaNSurvivesSavingAndOpening)
{
    testfiles::TempFolder dir;
    const std::string name = (dir.path / "nan.lca").string();
    // The NaN enters through the bytes, goes out to disk with writeproject and comes back with
    // readproject, so both directions are exercised before solve has to name it.
    readprojectbytes(goldenwith("[technology matrix]", "NAN"), name, false);
    ASSERT_TRUE(writeproject(name, false, nullptr, ""));
    readproject(name, false);
    user.shown.clear();
    results->solve(1);
    ASSERT_FALSE(user.shown.empty());
    EXPECT_EQ(user.shown.back().text,
              fault("technology coefficient of economic flow [G1] steel in process [P1] steel production is NAN"));
}
