// What keeps a system from being solved, as the question that offers the diagnosis names it.
#include "calc/solveadvice.h"

#include "calc/hooks.h"
#include "calc/matrixpages.h"
#include "calc/matrixready.h"
#include "calc/trans.h"
#include "tests/calc/calcfixture.h"
#include "tests/calc/largesingular.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using SolveAdvice = CalcFixture;

// A failed normal inverse named only an allocation that does not hold ("which may be why"), not
// the two producers of one product or the unallocated process the Diagnosis lists. P1 and P2 make
// G1; P3 makes G2 and G3 in one column (no allocation); P4 makes G5 from G4, which nobody makes:
// five rows, four columns. Every cause is named, a line per kind.
TEST_F(SolveAdvice, TheQuestionAfterAFailedSolveNamesEveryCause)
{
    lists(5, 1, 4);
    tm.setelement(1, 1, 1);
    tm.setelement(1, 2, 1);
    tm.setelement(2, 3, 1);
    tm.setelement(3, 3, 0.5);
    tm.setelement(4, 4, -1);
    tm.setelement(5, 4, 1);
    fm.setelement(5, 1, 1);
    results->solve(1);
    ASSERT_EQ(results->solved, 0);
    EXPECT_EQ(unsolvable_causes(*trans),
              (std::vector<std::string>{
                  "the system has 5 economic flows and 4 processes: a normal inverse needs as many of each",
                  "flows that come from more than one process: economic flow [G1] ([P1] and [P2])",
                  "flows that come from no process: economic flow [G4]",
                  "processes that make several products in one column: process [P3] ([G2] and [G3], none)"}));
    EXPECT_EQ(nosolutionquestion(),
              "Could not solve inventory. What keeps it from being solved:\n"
              "* the system has 5 economic flows and 4 processes: a normal inverse needs as many of each\n"
              "* flows that come from more than one process: economic flow [G1] ([P1] and [P2])\n"
              "* flows that come from no process: economic flow [G4]\n"
              "* processes that make several products in one column: process [P3] ([G2] and [G3], none)\n"
              "Give diagnosis?");
}

namespace {

// Whether `text` holds every one of `parts`.
::testing::AssertionResult holds(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.find(part) == std::string::npos) return ::testing::AssertionFailure() << "no \"" << part << "\" in:\n" << text;
    return ::testing::AssertionSuccess();
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    return all;
}

// The flows and processes named as a user names them, each flow in a unit of its own: G1 is x (kg)
// or heat (MJ), G2 y (kg) or power (kWh). The Diagnosis gives these names, and so must the advice.
void named(CalcProject& p, bool energy)
{
    p.in.itemtext = [energy](char kind, std::int32_t item, ItemText text) {
        const std::string label = std::string("[") + kind + std::to_string(item) + "]";
        const std::string name = kind == 'G' ? (energy ? (item == 1 ? "heat" : "power") : (item == 1 ? "x" : "y"))
                                             : std::string(1, static_cast<char>(kind + 32)) + std::to_string(item);
        return text == ItemText::displayname ? label + " " + name : name;
    };
    p.in.itemvalue = [](char kind, std::int32_t item, ItemValue value) {
        return kind == 'G' && value == ItemValue::unit ? static_cast<double>(item) : 0.0;
    };
}

ResultInputProvider unitsof(bool energy)
{
    return [energy](ResultInput& input) {
        fillresultinput(input);
        input.unitname = [energy](std::uint32_t u) { return std::string(energy ? (u == 1 ? "MJ" : "kWh") : "kg"); };
    };
}

}  // namespace

// Two CHP plants make heat (G1, MJ) and power (G2, kWh): P1 1 MJ and 0.1 kWh, emitting 1 kg CO2,
// P2 3 MJ and 0.3 kWh, 2 kg. Typed, their ratios are the same and 10 MJ with 1 kWh has many
// answers (CO2 from 6.67 to 10, least norm 7); stored as singles, 0.1 and 0.3 part in their last
// bit and every method answered runs (16, -2) and CO2 12 without a word. Now each method names
// the plants as making the same products in the same proportions. Typed 0.5 and 1.5 (exact in
// binary), the normal inverse fails and the pseudo-inverse gives the least-norm runs (1, 3), CO2
// 7, saying that they are one of many, and that the data do not determine them: moved within
// their rounding, the plants part, and the runs go wherever the step takes them. With ratios
// apart (0.1 and 0.5) the answer (10, 0) is exact and nothing is said.
TEST_F(SolveAdvice, PlantsOfTheSameRatioAreNamedWhateverTheMethod)
{
    struct Case {
        float power1, power2, demand2;
        std::int32_t method;
        bool solved;
        const char* said;   // a part of the warnings expected; nullptr: nothing said
        std::size_t warnings;
        double co2;
    };
    const char* many = "is one of many";
    const char* proportions =
        "process [P1] p1 and process [P2] p2 make economic flow [G1] heat and economic flow [G2] power in the same "
        "proportions";
    const Case cases[] = {
        {0.1F, 0.3F, 1, 1, true, proportions, 1, 12}, {0.1F, 0.3F, 1, 2, true, proportions, 1, 12},
        {0.1F, 0.3F, 1, 3, true, proportions, 1, 12}, {0.5F, 1.5F, 5, 1, false, nullptr, 0, 0},
        {0.5F, 1.5F, 5, 2, true, many, 2, 7},         {0.5F, 1.5F, 5, 3, true, many, 2, 7},
        {0.1F, 0.5F, 1, 1, true, nullptr, 0, 10},     {0.1F, 0.5F, 1, 2, true, nullptr, 0, 10},
        {0.1F, 0.5F, 1, 3, true, nullptr, 0, 10},
    };
    lists(2, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(1, 2, 3);
    im.setelement(1, 1, 1);
    im.setelement(1, 2, 2);
    fm.setelement(1, 1, 10);
    named(*this, true);
    const ScopedValue<ResultInputProvider> units(resultinputprovider(), unitsof(true));
    project.rescaling = 0;   // the least-norm answer of the columns as typed
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.power2) + " method " + std::to_string(c.method));
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        tm.setelement(2, 1, c.power1);
        tm.setelement(2, 2, c.power2);
        fm.setelement(2, 1, c.demand2);
        project.solutionmethod = c.method;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved != 0, c.solved);
        if (!c.solved) continue;
        EXPECT_NEAR(static_cast<double>(element(results->inventory, 1)), c.co2, 1e-4);
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        if (c.said == nullptr) {
            EXPECT_TRUE(told.empty()) << joined(told);
            continue;
        }
        ASSERT_EQ(told.size(), c.warnings) << joined(told);
        EXPECT_TRUE(holds(told[0], {c.said, "[P1]", "[P2]"}));
        if (c.warnings == 2) {
            EXPECT_TRUE(holds(told[1], {"are not determined by the data as stored", proportions})) << told[1];
        }
    }
}

// P1 makes 1 kg of x (G1) and takes 10 kg of y (G2); P2 makes 1 kg of y and takes 0.1 kg of x: the
// loop takes all it makes, and 1 kg of x has no answer. Stored, 0.1 x 10 is 1 + 1.5e-8: every
// method answered runs of -6.7e7 and -6.7e8 (CO2 -1.4e9 kg with one kg from P2) without a word.
// Each now names the loop and its entries.
TEST_F(SolveAdvice, ALoopThatTakesAllItMakesIsNamedWhateverTheMethod)
{
    lists(2, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -10);
    tm.setelement(2, 2, 1);
    tm.setelement(1, 2, -0.1F);
    im.setelement(1, 2, 2);
    fm.setelement(1, 1, 1);
    named(*this, false);
    const ScopedValue<ResultInputProvider> units(resultinputprovider(), unitsof(false));
    for (const std::int32_t method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.solutionmethod = method;
        trans->reset();
        results->solve(1);
        ASSERT_NE(results->solved, 0);
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U) << joined(told);
        EXPECT_TRUE(holds(told[0], {"The runs of alternative [A1] a1 are not determined by the data as stored",
                                    "process [P1] p1 and process [P2] p2 form a loop that takes all it makes",
                                    "[P1] takes 10 kg of [G2] y for 1 kg of [G1] x",
                                    "[P2] takes 0.1 kg of [G1] x for 1 kg of [G2] y"}));
        ASSERT_EQ(results->findings().undetermined.size(), 1U);
        EXPECT_EQ(results->findings().undetermined[0].moved.size(), 2U);
    }
}

// The plants of the same ratio (as typed) make heat and power for P3, which takes 10 MJ and 1 kWh
// for a unit of G3, demanded, beside 5,000 processes of their own: too large for the whole
// pseudo-inverse under partial completeness, which stores its column of G3 alone. The bound read
// |M| from those columns only and missed the rows of heat and power, through which the rounding
// moves the runs 1E9 times over: the advice was said with the whole inverse and not without it.
// Now the decomposition the solve kept gives the rest of M.
TEST_F(SolveAdvice, AnUndeterminedAnswerOfALargeSystemIsSaidUnderEitherCompleteness)
{
    largesingular::sparsedata(*this);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 0.1F);
    tm.setelement(1, 2, 3);
    tm.setelement(2, 2, 0.3F);
    tm.setelement(3, 3, 1);
    tm.setelement(1, 3, -10);
    tm.setelement(2, 3, -1);
    im.setelement(1, 1, 1);
    im.setelement(1, 2, 2);
    fm.setelement(3, 1, 1);
    largesingular::addfillers(*this, 3, 1, 3);
    project.solutionmethod = 2;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "partial");
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.completeness = full;
        trans->reset();
        ASSERT_TRUE(solvewithprogress(1));
        EXPECT_EQ(results->fullinverse, full);
        ASSERT_EQ(results->findings().undetermined.size(), 1U);
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U) << joined(told);
        EXPECT_TRUE(holds(told[0], {"The runs of alternative [A1] are not determined by the data as stored",
                                    "make economic flow [G1] and economic flow [G2] in the same proportions", "[P1]",
                                    "[P2]"}));
    }
}

// The loop typed exactly (0.5 x 2) is singular as stored: the normal inverse fails, and the
// question named no cause; the Diagnosis found "None of the problems ticked". Under "Try both" the
// advice spoke of co-products the loop does not have. Now all three name the loop.
TEST_F(SolveAdvice, AnExactLoopIsTheCauseTheQuestionTheDiagnosisAndTheAdviceName)
{
    lists(2, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -2);
    tm.setelement(2, 2, 1);
    tm.setelement(1, 2, -0.5);
    im.setelement(1, 2, 2);
    fm.setelement(1, 1, 1);
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    results->solve(1);
    ASSERT_EQ(results->solved, 0);
    EXPECT_EQ(nosolutionquestion(), "Could not solve inventory. What keeps it from being solved:\n"
                                    "* a loop that takes all it makes: [P1] and [P2]\n"
                                    "Give diagnosis?");
    const ItemFactsSource labels = [](char kind, std::int32_t item) {
        ItemFacts facts;
        facts.displayname = std::string(1, kind) + std::to_string(item);
        return facts;
    };
    const std::vector<std::string> lines = diagnosislines({*trans, *results, labels, {}}, DiagnosisChoice{});
    EXPECT_EQ(lines, (std::vector<std::string>{"Loops that take all they make:", "* P1 and P2"}));

    // The box of the answer one of many gives the loop's amounts in their units, which it left out.
    named(*this, false);
    const ScopedValue<ResultInputProvider> units(resultinputprovider(), unitsof(false));
    project.solutionmethod = 3;
    trans->reset();
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    const std::vector<std::string> warnings = user.texts(ScriptedUiServices::Shown::warning);
    const std::string told = joined(warnings);
    const auto many = std::find_if(warnings.begin(), warnings.end(),
                                   [](const std::string& w) { return w.find("is one of many") != std::string::npos; });
    ASSERT_NE(many, warnings.end()) << told;
    EXPECT_TRUE(holds(*many, {"form a loop that takes all it makes", "[P1] takes 2 kg of [G2] y for 1 kg of [G1] x",
                              "[P2] takes 0.5 kg of [G1] x for 1 kg of [G2] y"}));
    EXPECT_EQ(told.find("co-product"), std::string::npos) << told;
}

// P1 mines coal (G1); P2 and P3 make steel (G2), each taking coal, so that only the steel makers
// share a null space. Alternative A1 asks coal alone and runs neither, but a run of 1E-9 of the
// steel makers from the rounding (0.1 and 0.3 / 3 of coal, apart in the last bit) told it "one of
// many", and that spent the box: A2, which asks steel and whose answer is one of many, heard
// nothing. Now A2 alone is told, in every rescaling, whichever is solved first.
TEST_F(SolveAdvice, OneOfManyIsSaidForEachAlternativeWhereItHolds)
{
    lists(2, 1, 3, 3);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    tm.setelement(1, 2, -0.1F);
    tm.setelement(2, 3, 3);
    tm.setelement(1, 3, -0.3F);
    im.setelement(1, 1, 1);
    fm.setelement(1, 1, 1);
    fm.setelement(2, 2, 1);
    fm.setelement(2, 3, 2);
    project.solutionmethod = 2;
    for (const std::int32_t rescaling : {0, 1, 2}) {
        SCOPED_TRACE(rescaling);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.rescaling = rescaling;
        trans->reset();
        for (const std::uint32_t a : {1U, 2U, 3U}) results->solve(a);
        EXPECT_EQ(results->findings().manyanswers, (std::vector<std::uint32_t>{2, 3}));
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U) << joined(told);
        EXPECT_TRUE(holds(told[0], {"The solution of each of alternative [A2] and alternative [A3] is one of many"}));
    }
}

// P1 treats waste (G1, kg) and makes power (G2, kWh) in one column; 10 kg are to be treated and
// 6 kWh supplied. The least-squares run is 8: 8 kg treated read "-8 supplied where -10 is
// demanded (2 over)". Now the waste row says what is left untreated, the power row what is over.
TEST_F(SolveAdvice, AWasteRowSaysWhatIsLeftUntreated)
{
    lists(2, 1, 1);
    in.flowkind = {1, 0};
    tm.setelement(1, 1, -1);
    tm.setelement(2, 1, 1);
    fm.setelement(1, 1, -10);
    fm.setelement(2, 1, 6);
    project.solutionmethod = 3;
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    EXPECT_TRUE(near6(element(results->scaling, 1), 8));
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_TRUE(holds(told[0], {": 8 treated where 10 is demanded (2 left untreated, 20 % of the demand)",
                                ": 8 supplied where 6 is demanded (2 over, 33.3 % of the demand)"}));
}

// A loop with its units far apart (A = [[1, -0.9/k], [-1.05 k, 1]], det 0.055) that Gauss-Jordan
// or the SVD refuse in the precision chosen: the message named only LU (SVD in double, k = 1e8)
// though quadruple precision or either rescaling solve it, and "Quadruple" (Gauss-Jordan in
// single, k = 1e6) where double solves it; the condition of A said too little. Now it names what a
// solve shows to solve, and each thing it names does.
TEST_F(SolveAdvice, APrecisionThatCannotSolveNamesWhatSolves)
{
    struct Case {
        double k;
        int method, precision;
        const char* also;
        std::vector<std::pair<int, int>> solving;   // precision, rescaling
    };
    const Case cases[] = {
        {1e6, 2, 0, ", and so does the inversion precision \"Double\" (", {{2, 0}}},
        {1e8, 3, 2,
         ", and so do the inversion precision \"Quadruple\", the rescaling \"Standardize each column\" and the "
         "rescaling \"Normalize each column\" (",
         {{3, 0}, {2, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        lists(2, 1, 2);
        tm.setelement(1, 1, 1);
        tm.setelement(1, 2, static_cast<float>(-0.9 / c.k));
        tm.setelement(2, 1, static_cast<float>(-1.05 * c.k));
        tm.setelement(2, 2, 1);
        fm.setelement(1, 1, 1);
        project.inversionmethod = c.method;
        project.rescaling = 0;
        const auto solves = [&](int precision, int rescaling) {
            project.inversionprecision = precision;
            project.rescaling = rescaling;
            trans->reset();
            results->solve(1);
            return results->solved == 1;
        };
        ASSERT_FALSE(solves(c.precision, 0));
        const std::string said = results->unsolved;
        EXPECT_NE(said.find("LU factorisation solves it" + std::string(c.also)), std::string::npos) << said;
        for (const auto& [precision, rescaling] : c.solving) EXPECT_TRUE(solves(precision, rescaling));
    }
}
