// Solving and the five result levels on small systems computed by hand.
#include "calc/results.h"

#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "numerics/detail/sparselu.h"
#include "numerics/errors.h"
#include "numerics/pseudoinverse.h"
#include "tests/calc/calcfixture.h"
#include "tests/toolkit/memorylimit.h"
#include "tests/calc/handsystems.h"
#include "tests/numerics/numfixtures.h"
#include "toolkit/numtext.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

using namespace handsystems;

namespace {

struct Settings {
    std::int32_t solutionmethod;
    bool completeness;
};

}  // namespace

using Results = CalcFixture;

TEST(Tresults, HandComputedSystemsAgreeOnEveryLevelForEveryMethodAndCompleteness)
{
    const Settings settings[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};
    for (const HandSystem& system : systems) {
        for (const Settings& setting : settings) {
            SCOPED_TRACE(std::string(system.name) + ", method " + std::to_string(setting.solutionmethod) +
                         (setting.completeness ? ", full" : ", partial"));
            CalcProject f;
            system.setup(f);
            f.method();
            f.project.solutionmethod = setting.solutionmethod;
            f.project.completeness = setting.completeness;
            results->solve(1);
            ASSERT_EQ(results->solved, setting.solutionmethod == 2 ? 2 : 1);
            const Tnummatrix& a = trans->technologymatrix;
            ASSERT_EQ(a.usedrows, system.a.size());
            for (std::uint32_t i = 1; i <= system.a.size(); ++i)
                for (std::uint32_t j = 1; j <= system.a[i - 1].size(); ++j)
                    EXPECT_TRUE(near6(CalcProject::entry(a, i, j), system.a[i - 1][j - 1])) << "A(" << i << ", " << j << ")";
            for (std::uint32_t j = 1; j <= system.s.size(); ++j)
                EXPECT_TRUE(near6(CalcProject::element(results->scaling, j), system.s[j - 1])) << "s(" << j << ")";
            const double g1 = system.g[0], g2 = system.g[1];
            EXPECT_TRUE(near6(CalcProject::element(results->inventory, 1), g1));
            EXPECT_TRUE(near6(CalcProject::element(results->inventory, 2), g2));
            const double h1 = g1 + 2 * g2, h2 = 0.5 * g1;
            EXPECT_TRUE(near6(CalcProject::element(results->characterised, 1), h1));
            EXPECT_TRUE(near6(CalcProject::element(results->characterised, 2), h2));
            EXPECT_TRUE(near6(CalcProject::element(results->normalisationvalues, 1), 10));
            EXPECT_TRUE(near6(CalcProject::element(results->normalised, 1), h1 / 10));
            EXPECT_TRUE(near6(CalcProject::element(results->normalised, 2), h2 / 4));
            EXPECT_TRUE(near6(results->weightedindex, h1 / 10 + 2 * h2 / 4));
            EXPECT_TRUE(near6(CalcProject::element(results->weightedindexvector, 1), h1 / 10 + 2 * h2 / 4));
            results->computesupply();
            EXPECT_LT(results->residualnorm(), 1e-6);
        }
    }
}

namespace {

// A reporter whose window "presses Cancel" whenever events are let run, and which records
// whether its Cancel button is shown.
class CancellingReporter : public ProgressReporter {
public:
    bool cancelling = true;
    bool cancelvisible = false;

protected:
    void processmessages() override
    {
        if (cancelling) requestcancel();
    }
    void drawcancel(bool visible) override { cancelvisible = visible; }
};

void otherhook(bool& cancel) { cancel = false; }

// Columns (3, 4) and (-5, 2): A = [[3, -5], [4, 2]], whose inverse is [[2, 5], [-4, 3]] / 26.
void regular(CalcProject& p)
{
    p.lists(2, 0, 2);
    p.tm.setelement(1, 1, 3);
    p.tm.setelement(2, 1, 4);
    p.tm.setelement(1, 2, -5);
    p.tm.setelement(2, 2, 2);
}

}  // namespace

TEST_F(Results, BothRescalingsReturnTheInverseOfTheUnscaledMatrix)
{
    // Each factor is the power of two that brings the norm (5, sqrt(29)) or the largest
    // magnitude (4, 5) of its column into [e/4, e/2), so that the rescaled entries are exact.
    regular(*this);
    project.completeness = true;
    const double expected[2][2] = {{2.0 / 26, 5.0 / 26}, {-4.0 / 26, 3.0 / 26}};
    const struct {
        std::int32_t rescaling;
        float first, second;
    } cases[] = {{0, 1, 1}, {1, 0.25F, 0.25F}, {2, 0.25F, 0.25F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rescaling);
        project.rescaling = c.rescaling;
        results->clear();   // A stays built: the kept factors of the last scaling must not serve
        results->solve(0);
        ASSERT_EQ(results->solved, 1);
        EXPECT_FLOAT_EQ(static_cast<float>(results->columnscale.getelement(1)), c.first);
        EXPECT_FLOAT_EQ(static_cast<float>(results->columnscale.getelement(2)), c.second);
        for (std::uint32_t i = 1; i <= 2; ++i)
            for (std::uint32_t k = 1; k <= 2; ++k) EXPECT_TRUE(near6(results->inverse.getelement(i, k), expected[i - 1][k - 1]));
        EXPECT_EQ(trans->technologymatrix.getelement(1, 1), 3);   // A is as built
    }
}

TEST_F(Results, TryBothOnASingularSystemEndsWithThePseudoInverse)
{
    proportional(*this);
    fm.setelement(2, 1, 1);
    project.solutionmethod = 3;
    for (const std::int32_t rescaling : {0, 1, 2})
        for (const bool full : {false, true}) {
            SCOPED_TRACE(std::to_string(rescaling) + (full ? " full" : " partial"));
            project.rescaling = rescaling;
            project.completeness = full;
            trans->reset();
            results->solve(1);
            EXPECT_EQ(results->failed, 1);
            EXPECT_EQ(results->solved, 2);
            // s1 + 2 s2 = 1 has many solutions; the pseudo-inverse gives the shortest in the
            // columns it inverts: s = (1, 2) / 5 of A as built, (0.5, 0.25) of A with its columns
            // rescaled by 1/2 and 1/4 (standardized: norms 1.41 and 2.83; normalized: 1 and 2
            // into (0.5, 1] each) and unscaled by rows. Either is one of many, and said so.
            const bool rescaled = rescaling != 0;
            EXPECT_TRUE(near6(element(results->scaling, 1), rescaled ? 0.5 : 0.2));
            EXPECT_TRUE(near6(element(results->scaling, 2), rescaled ? 0.25 : 0.4));
            EXPECT_EQ(results->findings().nullcolumns, (std::vector<std::uint32_t>{1, 2}));
        }
    project.solutionmethod = 1;
    trans->reset();
    results->solve(1);
    EXPECT_EQ(results->solved, 0);
    EXPECT_EQ(results->scaling.length, 0U);
}

// A recycling loop, nearly singular (condition 1.4e7): pulp needs 0.7 recovered fibre, fibre
// recovery needs 1.428571 pulp; CO2 0.3 and 0.1. Solved in double on the stored single values
// (numpy), one unit of pulp emits 1,131,588.32 kg CO2 and dCO2/dA(2, 1) = -lambda(2) s(1) =
// -4.94398e12. Rounding every rescaled entry to single moved the first to 1,047,003
// (standardized) and 1,086,325 (normalized); with factors that are powers of two the rescaled
// matrix is exact and every option gives the same numbers. The residual is rounding; what is said
// is that the stored singles leave the runs undetermined by several per cent (0.7 x 1.428571 is
// 1 - 3e-7 as typed and moves by 2e-8 with the rounding of the entries).
TEST(Tresults, RescalingChangesNothingButTheRoundingOfTheSolve)
{
    for (const std::int32_t rescaling : {0, 1, 2})
        for (const bool full : {false, true})
            for (const std::int32_t method : {1, 3}) {
                SCOPED_TRACE(std::to_string(rescaling) + (full ? " full" : " partial") + " method " + std::to_string(method));
                ScriptedUiServices user;
                const ScopedUiServices scoped(user);
                CalcProject f;
                f.lists(2, 1, 2);
                f.tm.setelement(1, 1, 1);
                f.tm.setelement(2, 1, -0.7);
                f.tm.setelement(1, 2, -1.428571);
                f.tm.setelement(2, 2, 1);
                f.im.setelement(1, 1, 0.3);
                f.im.setelement(1, 2, 0.1);
                f.fm.setelement(1, 1, 1);
                f.project.rescaling = rescaling;
                f.project.completeness = full;
                f.project.solutionmethod = method;
                results->solve(1);
                ASSERT_EQ(results->solved, 1);
                EXPECT_NEAR(CalcProject::element(results->inventory, 1), 1131588.32, 1e-4 * 1131588.32);
                EXPECT_NEAR(trans->dinventorydtechnology(1, 2, 1), -4.943984e12, 1e-4 * 4.943984e12);
                for (std::uint32_t j = 1; j <= 2; ++j) {
                    int exponent = 0;
                    EXPECT_EQ(std::frexp(static_cast<double>(CalcProject::element(results->columnscale, j)), &exponent), 0.5);
                }
                const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
                ASSERT_EQ(told.size(), 1U);
                EXPECT_EQ(told[0].rfind("The runs of alternative [A1] are not determined by the data as stored", 0), 0U)
                    << told[0];
            }
}

// Every inversion method and completeness ends a singular system with the failure flag set,
// never with an exception (the power series once raised for a matrix it cannot arrange).
TEST_F(Results, EveryFailedInversionSetsTheFailureFlag)
{
    proportional(*this);
    project.rescaling = 0;   // rescaled columns could differ in their last bit
    for (const std::int32_t method : {1, 2, 3, 4})
        for (const bool full : {false, true}) {
            SCOPED_TRACE("method " + std::to_string(method) + (full ? ", full" : ", partial"));
            project.inversionmethod = method;
            project.completeness = full;
            trans->reset();
            EXPECT_NO_THROW(results->solve(1));
            EXPECT_EQ(results->solved, 0);
            EXPECT_EQ(results->failed, 1);
        }
}

TEST_F(Results, CancelLeavesTheResultsUnsolvedAndTheNextSolveAsWithoutIt)
{
    chain(*this);
    method();
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        project.completeness = full;
        trans->reset();
        results->solve(1);
        const std::vector<float> reference = {static_cast<float>(results->scaling.getelement(1)),
                                              static_cast<float>(results->scaling.getelement(2))};
        const auto built = entriesof(trans->technologymatrix);

        CancellingReporter reporter;
        ProgressReporter* outer = std::exchange(progressform, &reporter);
        prog.setcancelhook(otherhook);
        results->clear();
        results->solve(1);
        EXPECT_EQ(results->solved, 0);
        EXPECT_EQ(results->scaling.length, 0U);
        EXPECT_EQ(entriesof(trans->technologymatrix), built);
        EXPECT_EQ(prog.cancelhook, &otherhook);
        EXPECT_FALSE(reporter.cancelvisible);
        // A cancelled run failed in nothing: it says it was cancelled, where the 20,000 x 20,000
        // inverse once ended in "Could not solve inventory. Give diagnosis?". "Try both" stops
        // there too, where it went on to the pseudo-inverse the user had not asked to wait for.
        EXPECT_TRUE(results->cancelled);
        {
            ScriptedUiServices user;
            const ScopedUiServices scoped(user);
            nosolution();
            EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
                      std::vector<std::string>{"The inventory is not solved: the calculation was cancelled."});
            EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
        }
        project.solutionmethod = 3;
        results->clear();
        results->solve(1);
        EXPECT_EQ(results->solved, 0);
        EXPECT_TRUE(results->cancelled);
        project.solutionmethod = 1;

        reporter.cancelling = false;
        results->solve(1);
        progressform = outer;
        ASSERT_EQ(results->solved, 1);
        EXPECT_EQ(static_cast<float>(results->scaling.getelement(1)), reference[0]);
        EXPECT_EQ(static_cast<float>(results->scaling.getelement(2)), reference[1]);
        prog.resetcancelhook();
    }
}

namespace {
// A window whose user presses its Cancel, while it shows, once the inversion's own steps run.
class PressingReporter : public ProgressReporter {
public:
    bool pressduring = false;

protected:
    void processmessages() override
    {
        if (pressduring && stepcount() > 0 && state().visible) requestcancel();
    }
};
}  // namespace

// An inversion, normal or pseudo, shows Cancel for its own steps and then gives it back as it
// found it: an analysis
// that solves alternative after alternative keeps its Cancel (it lost it after the first
// inversion), a Cancel pressed before the inversion still stands, and one pressed during it
// fails the solve and stops the task too where the task offered Cancel.
TEST_F(Results, AnInversionGivesCancelBackAsItFoundIt)
{
    chain(*this);
    method();
    struct Case {
        const char* what;
        bool shown, pressedbefore, pressduring;
        bool solved, shownafter, pressedafter;
    };
    const Case cases[] = {
        {"no Cancel", false, false, false, true, false, false},
        {"Cancel shown", true, false, false, true, true, false},
        {"Cancel pressed before", true, true, false, true, true, true},
        {"Cancel pressed during", true, false, true, false, true, true},
        {"pressed during, the task without Cancel", false, false, true, false, false, false},
    };
    for (const std::int32_t solution : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (solution == 2 ? ", pseudo-inverse" : ""));
            project.solutionmethod = solution;
            PressingReporter reporter;
            if (c.shown) reporter.showcancel();
            if (c.pressedbefore) reporter.requestcancel();
            reporter.pressduring = c.pressduring;
            const ScopedValue<ProgressReporter*> running(progressform, &reporter);
            results->clear();
            results->solve(1);
            EXPECT_EQ(results->solved != 0, c.solved);
            EXPECT_EQ(reporter.state().visible, c.shownafter);
            EXPECT_EQ(reporter.cancelflag(), c.pressedafter);
        }
    }
}

TEST_F(Results, AnExceptionOfTheInverterPassesWithTheHookAndTheMatrixPutBack)
{
    // Three goods, two processes, no empty line: removing empty lines leaves A non-square.
    lists(3, 0, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -1);
    tm.setelement(2, 2, 1);
    tm.setelement(3, 2, -1);
    fm.setelement(1, 1, 1);
    project.completeness = true;
    project.skipempty = 1;
    CancellingReporter reporter;
    reporter.cancelling = false;
    ProgressReporter* outer = std::exchange(progressform, &reporter);
    prog.setcancelhook(otherhook);
    EXPECT_THROW(results->solve(1), EInvalidArgument);
    progressform = outer;
    EXPECT_EQ(prog.cancelhook, &otherhook);
    EXPECT_FALSE(reporter.cancelvisible);
    EXPECT_EQ(trans->technologymatrix.getelement(2, 1), -1);
    EXPECT_EQ(results->solved, 0);
    EXPECT_EQ(results->failed, 1);   // the inversion was tried and failed
    prog.resetcancelhook();

    // "Never": not solved, and no exception; nothing was inverted, so the failure flag of the
    // normal inversion stays clear (the diagnosis would call the matrix singular).
    project.skipempty = 0;
    for (const std::int32_t method : {1, 3}) {
        SCOPED_TRACE(method);
        project.solutionmethod = method;
        trans->reset();
        results->solve(1);
        EXPECT_EQ(results->failed, 0);
        EXPECT_EQ(results->solved, method == 3 ? 2 : 0);   // "Try both" goes on to the pseudo-inverse
    }
}

// The pseudo-inverse counts its steps on the bar and stops at Cancel as the normal inverse does:
// on a published database it ran some 8 s behind "This step cannot be cancelled". Cancelled, the
// results are unsolved and say so; "Try both" stops there too.
TEST_F(Results, ThePseudoInverseCountsItsStepsAndStopsAtCancel)
{
    proportional(*this);
    for (const std::int32_t method : {2, 3}) {
        SCOPED_TRACE(method);
        project.solutionmethod = method;
        struct Counting : ProgressReporter {
            std::uint32_t steps = 0;
            void processmessages() override { steps = std::max(steps, stepcount()); }
        } counting;
        {
            const ScopedValue<ProgressReporter*> window(progressform, &counting);
            results->clear();
            results->solve(1);
        }
        EXPECT_EQ(results->solved, 2);
        EXPECT_GT(counting.steps, 0U);
        PressingReporter pressing;
        pressing.showcancel();
        pressing.pressduring = true;
        {
            const ScopedValue<ProgressReporter*> window(progressform, &pressing);
            results->clear();
            results->solve(1);
        }
        EXPECT_EQ(results->solved, 0);
        EXPECT_TRUE(results->cancelled);
        EXPECT_EQ(results->failed, method == 3 ? 1 : 0);
    }
}

namespace {
// The program on the first processor it may run on, for as long as this stands.
class OneProcessor {
public:
    OneProcessor()
    {
        ::sched_getaffinity(0, sizeof m_was, &m_was);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &m_was)) {
                CPU_SET(c, &one);
                break;
            }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { ::sched_setaffinity(0, sizeof m_was, &m_was); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t m_was{};
};

// A window whose user presses Cancel from the `at`-th time its events are let run (never at 0)
// until a press takes (a step that cannot be cancelled ignores it), at the pump `taken`.
class PressingAt : public ProgressReporter {
public:
    int at = 0, pumps = 0, taken = 0;

protected:
    void processmessages() override
    {
        if (++pumps < at || at == 0 || taken != 0) return;
        requestcancel();
        if (cancelflag()) taken = pumps;
    }
};

// A window whose user presses Cancel the `after`-th time its events are let run once the second
// count of steps of the solve shows (the judgement of what the stored data determine, after the
// solve's own), until a press takes; `injudgement`: it took while that count showed. `between`:
// the press comes instead once the solve's own count has closed, before the second shows.
class PressingInJudgement : public ProgressReporter {
public:
    int after = 0, pumps = 0, taken = 0;
    bool injudgement = false, between = false;

protected:
    void processmessages() override
    {
        ++pumps;
        if (stepcount() != m_shown) {
            m_shown = stepcount();
            if (m_shown != 0) ++m_counts;
            m_since = 0;
        } else {
            ++m_since;
        }
        if (taken != 0 || (between ? m_counts != 1 || m_shown != 0 : m_counts < 2 || m_since < after)) return;
        requestcancel();
        if (!cancelflag()) return;
        taken = pumps;
        injudgement = m_shown != 0;
    }

private:
    std::uint32_t m_shown = 0;
    int m_counts = 0, m_since = 0;
};

// 1,200 products, each made by one process that takes a little of two others at random (nearly
// all in one loop), two processes that take all they make, and a second producer of product 601
// in proportion to its first: 1,200 x 1,201, singular, one block, which the dense decomposition
// takes in about a second (in a child process where it is estimated to take longer). Each process
// emits 1 kg; the alternative demands product 301.
void largesingular(CalcProject& p)
{
    const std::uint32_t n = 1200;
    p.lists(n, 1, n + 1);
    std::uint64_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    for (std::uint32_t j = 1; j <= n; ++j) {
        p.tm.setelement(j, j, 1);
        if (j == 5 || j == 6) {
            p.tm.setelement(j == 5 ? 6 : 5, j, -1);
            continue;
        }
        for (int k = 0; k < 2; ++k)
            if (const std::uint32_t i = 1 + next() % n; i != j) p.tm.setelement(i, j, -0.01F * static_cast<float>(1 + next() % 20));
    }
    for (std::uint32_t i = 1; i <= n; ++i)
        if (const float v = static_cast<float>(p.tm.getelement(i, 601)); v != 0) p.tm.setelement(i, n + 1, 2 * v);
    for (std::uint32_t j = 1; j <= n + 1; ++j) p.im.setelement(1, j, 1);
    p.fm.setelement(301, 1, 1);
}
}  // namespace

// A Cancel pressed at any moment of a large singular solve ends it: while the sparse factors are
// made, within a pass of a solve over them (one pass takes seconds on a database of 50,000
// processes), between the columns, and while the judgement of what the stored data determine
// solves the system again. Pressed before the results are made, they are unsolved and cancelled,
// no half-solved answer kept; pressed in the judgement, the results stand and say that it was not
// made. A stays as built, and the next solve is as without the Cancel.
TEST_F(Results, ACancelAtAnyMomentOfALargeSingularSolveEndsIt)
{
    largesingular(*this);
    project.solutionmethod = 3;
    project.completeness = false;
    const SteppingKeepAliveClock clock;   // every question of a pass reaches the window
    PressingAt window;
    window.showcancel();
    std::vector<float> reference;
    {
        const ScopedValue<ProgressReporter*> shown(progressform, &window);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        results->clear();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        for (std::uint32_t j = 1; j <= trans->columns; ++j) reference.push_back(static_cast<float>(results->scaling.getelement(j)));
    }
    const auto built = entriesof(trans->technologymatrix);
    const int pumps = window.pumps;
    ASSERT_GT(pumps, 40);
    // Alternative 1 solved afresh with `pressing` as its window: what the user was told.
    const auto solvewith = [this](ProgressReporter& pressing) {
        ScriptedUiServices user;
        {
            const ScopedValue<ProgressReporter*> shown(progressform, &pressing);
            const ScopedUiServices scoped(user);
            results->clear();
            results->solve(1);
        }
        std::vector<std::string> said = user.texts(ScriptedUiServices::Shown::warning);
        for (std::string& text : user.texts(ScriptedUiServices::Shown::information)) said.push_back(std::move(text));
        return said;
    };
    const auto saidcancelled = [](const std::vector<std::string>& said) {
        return std::count_if(said.begin(), said.end(), [](const std::string& text) {
            return text.rfind("The judgement of whether the data as stored determine the runs was cancelled", 0) == 0;
        });
    };
    const auto expectreference = [this, &reference] {
        for (std::uint32_t j = 1; j <= trans->columns; ++j)
            EXPECT_EQ(static_cast<float>(results->scaling.getelement(j)), reference[j - 1]);
    };
    int moments = 0, taken = 0;
    for (int at = 1; at <= pumps; at += std::max(1, pumps / 40)) {
        SCOPED_TRACE(at);
        ++moments;
        PressingAt pressing;
        pressing.showcancel();
        pressing.at = at;
        const std::vector<std::string> said = solvewith(pressing);
        EXPECT_EQ(entriesof(trans->technologymatrix), built);
        // While child processes work their window is asked every tenth of a second, so a solve
        // asks it more or fewer times as the machine is busy: a moment past the end of this solve
        // (or in its last tenth, where the windows are put back) is none of it.
        if (pressing.taken == 0 && at > pressing.pumps - pressing.pumps / 10) {
            prog.resetcancelhook();
            continue;
        }
        ++taken;
        EXPECT_LE(pressing.pumps, pressing.taken + 8);   // no work goes on after the press
        if (results->solved == 0) {
            EXPECT_TRUE(results->cancelled);
            EXPECT_EQ(results->scaling.length, 0U);
            EXPECT_EQ(results->inverse.usedcolumns, 0U);
        } else {
            EXPECT_EQ(results->solved, 2);
            expectreference();
            // The last two pumps put the windows back after the work: a press there has nothing
            // left to end. How many pumps the judgement takes depends on how long its child
            // processes work.
            if (pressing.taken < pressing.pumps - 1) {
                EXPECT_EQ(saidcancelled(said), 1);
            }
        }
        prog.resetcancelhook();
    }
    EXPECT_GT(taken, moments / 2);
    // Pressed while the judgement works (its new solves side by side in child processes, its
    // window asked only a few times meanwhile): at once as it shows its steps, and a few times
    // its window is asked after; and pressed as the solve's own steps close, before the judgement
    // shows its own (that press was lost, and the judgement went on whole). The results stand,
    // and say that the judgement was not made.
    struct Press {
        int after;
        bool between;
    };
    int judged = 0;
    for (const Press press : {Press{0, false}, Press{1, false}, Press{2, false}, Press{4, false}, Press{0, true}}) {
        SCOPED_TRACE(testing::Message() << press.after << (press.between ? ", between" : ""));
        PressingInJudgement pressing;
        pressing.showcancel();
        pressing.after = press.after;
        pressing.between = press.between;
        const std::vector<std::string> said = solvewith(pressing);
        ASSERT_EQ(results->solved, 2);
        expectreference();
        prog.resetcancelhook();
        if (press.between) {
            EXPECT_GT(pressing.taken, 0);
            EXPECT_FALSE(pressing.injudgement);
        } else if (pressing.injudgement) {
            ++judged;
        } else {
            continue;   // the judgement was over by then
        }
        EXPECT_LE(pressing.pumps, pressing.taken + 8);
        EXPECT_EQ(saidcancelled(said), 1);
    }
    EXPECT_GT(judged, 0);
    results->clear();
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    expectreference();
}

// The normal inverse by the singular value decomposition decomposes A before its first poll of
// Cancel: meanwhile the loops of the decomposition keep the window painted, and its events run
// (a click on Cancel is seen at the next poll); after the inversion the keep-alive is gone.
TEST_F(Results, TheDecompositionOfTheNormalInverseKeepsTheWindowAlive)
{
    regular(*this);
    fm.setelement(1, 1, 1);
    project.inversionmethod = 3;
    project.completeness = true;
    const SteppingKeepAliveClock clock;
    struct : ProgressReporter {
        int messages = 0;
        void processmessages() override { ++messages; }
    } reporter;
    {
        const ScopedValue<ProgressReporter*> window(progressform, &reporter);
        results->solve(1);
    }
    ASSERT_EQ(results->solved, 1);
    EXPECT_GT(clock.readings, 0);   // read only while a keep-alive is installed
    EXPECT_GE(reporter.messages, clock.readings);
    const int readings = clock.readings;
    numerics::keepalive();
    EXPECT_EQ(clock.readings, readings);
}

TEST_F(Results, SolveGivesTheProgressWindowTheNoticeSettings)
{
    chain(*this);
    programsettings->noticeflags = notice::beep;
    programsettings->longtasknotice = 2;
    ProgressReporter reporter;
    ProgressReporter* outer = std::exchange(progressform, &reporter);
    results->solve(1);
    progressform = outer;
    EXPECT_EQ(reporter.noticeflags, notice::beep);
    EXPECT_EQ(reporter.noticedelay, 30);
}

TEST_F(Results, PartialCompletenessSolvesOneColumnPerDemandedRow)
{
    // A chain of three; alternatives 1 and 2 both demand G3 (row 3), alternative 3 is inactive.
    lists(3, 1, 3, 3);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    tm.setelement(3, 3, 1);
    tm.setelement(1, 2, -2);
    tm.setelement(2, 3, -3);
    fm.setelement(3, 1, 1);
    fm.setelement(3, 2, 2);
    fm.setelement(1, 3, 1);
    in.alternativeactive = {1, 1, 0};
    // The inversion's steps as they were shown: afterwards the window has the task's again.
    class StepsShown : public ProgressReporter {
    public:
        std::uint32_t most = 0;

    protected:
        void drawbar() override { most = std::max(most, stepcount()); }
    } reporter;
    ProgressReporter* outer = std::exchange(progressform, &reporter);
    results->solve(2);
    progressform = outer;
    ASSERT_EQ(results->solved, 1);
    EXPECT_EQ(reporter.most, 1U);
    EXPECT_FALSE(results->fullinverse);
    // Column 3 of the inverse: s for one unit of G3 is (6, 3, 1); the others stay 0.
    EXPECT_TRUE(near6(results->inverse.getelement(1, 3), 6));
    EXPECT_EQ(results->inverse.countnonzero(), 3U);
    EXPECT_TRUE(near6(results->scaling.getelement(1), 12));
    // The condition number comes from the solved column only: labelled as an estimate.
    EXPECT_TRUE(results->conditionestimated);
    EXPECT_GT(results->conditionnumber, 0);

    // Collecting the demanded rows reads each demand on its own: f stays alternative 1's.
    trans->setfinaldemand(1);
    results->clear();
    results->solve(0);
    EXPECT_EQ(trans->demandalternative, 1U);
    EXPECT_EQ(trans->finaldemand.getelement(3), 1);

    fm.setelement(3, 1, 0);   // no demand at all: one zero right-hand side, a zero inverse
    fm.setelement(3, 2, 0);
    trans->reset();
    results->solve(1);
    EXPECT_EQ(results->solved, 1);
    EXPECT_EQ(results->inverse.countnonzero(), 0U);

    project.completeness = true;   // the whole inverse: the condition number is the real one
    trans->reset();
    results->solve(1);
    EXPECT_FALSE(results->conditionestimated);
    // The product of the norms of the rescaled A and its inverse, worked by hand: the columns
    // (-2, 1, 0) and (0, -3, 1) have the norms sqrt(5) and sqrt(10), which the powers of two
    // 1/2 and 1/4 bring into [e/4, e/2).
    const double c2 = 0.5, c3 = 0.25;
    const double norma = std::max({1.0, 3 * c2, 4 * c3});
    // Inverse of A D = D^-1 A^-1; A^-1 = [[1, 2, 6], [0, 1, 3], [0, 0, 1]], column sums of D^-1 A^-1.
    const double norminverse = std::max({1.0, 2 + 1 / c2, 6 + 3 / c2 + 1 / c3});
    EXPECT_NEAR(results->conditionnumber, norma * norminverse, 1e-4 * norma * norminverse);
}

TEST_F(Results, SolveRebuildsOnlyWhatIsStale)
{
    chain(*this);
    method();
    results->solve(0);   // the system only: B, Q, T and W built, no levels
    EXPECT_EQ(results->solved, 1);
    EXPECT_TRUE(trans->interventionbuilt && trans->characterisationbuilt && trans->totalsbuilt && trans->weightsbuilt);
    EXPECT_EQ(results->scaling.length, 0U);
    EXPECT_EQ(results->solvedalternative, 0U);

    results->solve(1);
    EXPECT_EQ(results->solvedalternative, 1U);
    // Changing the data behind A without invalidating it shows that nothing is inverted again.
    tm.setelement(2, 1, -1);
    cm.setelement(1, 1, 3);
    trans->characterisationbuilt = false;
    results->solve(1);
    EXPECT_TRUE(near6(results->scaling.getelement(2), 0.5));
    EXPECT_TRUE(near6(results->characterised.getelement(1), 3 * 2.5 + 2 * 1.5));

    trans->technologybuilt = false;
    results->clear();
    results->solve(1);
    EXPECT_TRUE(near6(results->scaling.getelement(2), 1));
}

// Other callers set f for other alternatives (the Monte Carlo preparation does for all of
// them); asking again for the solved alternative gives it its own demand back, and a demand
// whose data changed is solved again.
TEST_F(Results, ASolvedAlternativeGetsItsOwnDemandBackAndAChangedDemandIsSolvedAgain)
{
    chain(*this);
    method();
    in.alternatives = 2;
    fm.setelement(2, 2, 1);   // alternative 2: one unit of G2
    results->solve(1);
    trans->setfinaldemand(2);
    results->solve(1);
    EXPECT_TRUE(near6(trans->finaldemand.getelement(1), 1));
    EXPECT_TRUE(near6(trans->finaldemand.getelement(2), 0));
    results->computesupply();
    EXPECT_LT(results->residualnorm(), 1e-6F);

    fm.setelement(1, 1, 2);
    trans->demandset = false;   // what the alternatives' invalidation does
    results->solve(1);
    EXPECT_TRUE(near6(results->scaling.getelement(1), 2));
    EXPECT_TRUE(near6(results->scaling.getelement(2), 1));
}

TEST_F(Results, NormalisationValuesComeFromTheTotalSetOrTheFamily)
{
    chain(*this);
    method();
    in.familytotals = {10, 0};   // N = 0: normalised 0, nothing to the index
    results->solve(1);
    EXPECT_EQ(results->normalised.getelement(2), 0);
    EXPECT_TRUE(near6(results->weightedindex, (2.5 + 3) / 10));

    in.totalset = 1;   // N = Q T with T = (10, 5)
    tot.setelement(1, 1, 10);
    tot.setelement(2, 1, 5);
    trans->reset();
    results->solve(1);
    EXPECT_TRUE(near6(results->normalisationvalues.getelement(1), 20));
    EXPECT_TRUE(near6(results->normalisationvalues.getelement(2), 5));
    EXPECT_TRUE(near6(results->normalised.getelement(2), 1.25 / 5));
}

TEST_F(Results, ProjectWithoutProcessesOrFlowsSaysSo)
{
    ScriptedUiServices ui;
    const ScopedUiServices scoped(ui);
    lists(0, 0, 0);
    results->solve(1);
    lists(0, 0, 2);
    trans->reset();
    results->solve(1);
    ASSERT_EQ(ui.shown.size(), 2U);
    EXPECT_EQ(ui.shown[0].text, "No processes/industries defined");
    EXPECT_EQ(ui.shown[1].text, "No economic flows/industries defined");
    EXPECT_EQ(results->solved, 0);
}

// G3 comes from no process and is cut off automatically: it has no row, so a demand on it
// reaches no process. Before, such an alternative showed zeros as its result and nobody said
// why. A1 asks for one G1 (the chain by hand: s = (1, 0.5), g = (2.5, 1.5), h = (5.5, 1.25),
// w = 5.5 / 10 + 2 x 1.25 / 4 = 1.175); A2 for one G3 alone; A3 for two G2 and one G3 (s = (0, 2),
// g = (2, 6)).
TEST_F(Results, ADemandThatDropsOutIsToldOncePerCalculationAndTheOthersSolveAsBefore)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    chain(*this);
    method();
    lists(3, 2, 2, 3);
    in.flowcutoff = {1, 1, 2};
    fm.setelement(3, 2, 1);
    fm.setelement(2, 3, 2);
    fm.setelement(3, 3, 1);
    const auto told = [&user] { return user.texts(ScriptedUiServices::Shown::warning); };

    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_TRUE(user.shown.empty());   // nothing to say while A1's levels are computed
    EXPECT_TRUE(near6(element(results->scaling, 1), 1));
    EXPECT_TRUE(near6(element(results->scaling, 2), 0.5));
    EXPECT_TRUE(near6(element(results->inventory, 1), 2.5));
    EXPECT_TRUE(near6(element(results->inventory, 2), 1.5));
    EXPECT_TRUE(near6(element(results->characterised, 1), 5.5));
    EXPECT_TRUE(near6(element(results->characterised, 2), 1.25));
    EXPECT_TRUE(near6(results->weightedindex, 1.175));

    // Held for a page that then fails: the user saw nothing, so the next solve still tells.
    try {
        const HeldReports page;
        results->solve(2);
        throw EInvalidOp("too many iterations");
    } catch (const EInvalidOp&) {
    }
    EXPECT_TRUE(user.shown.empty());
    results->solve(2);
    const std::vector<std::string> message{
        "A demand of an alternative drops out of the system: its flow or industry has no row in the "
        "system solved, so the demand is missing from the results of the alternative:\n"
        "* alternative [A2]: economic flow [G3] comes from no process\n"
        "* alternative [A3]: economic flow [G3] comes from no process\n"
        "What to do:\n"
        "* a flow that comes from no process: add a process that provides it, or change the reference flows of the "
        "alternative"};
    EXPECT_EQ(told(), message);
    EXPECT_EQ(element(results->scaling, 1), 0);
    EXPECT_EQ(element(results->inventory, 1), 0);

    // The same calculation: other alternatives, a refresh, the first again.
    for (const std::uint32_t a : {3U, 3U, 1U, 2U, 3U}) results->solve(a);
    EXPECT_EQ(told().size(), 1U);
    EXPECT_TRUE(near6(element(results->scaling, 1), 0));
    EXPECT_TRUE(near6(element(results->scaling, 2), 2));
    EXPECT_TRUE(near6(element(results->inventory, 1), 2));
    EXPECT_TRUE(near6(element(results->inventory, 2), 6));

    // Calculate: a new calculation, told again when an alternative concerned is computed.
    results->clear();
    results->solve(1);
    EXPECT_EQ(told().size(), 1U);
    EXPECT_TRUE(near6(results->weightedindex, 1.175));
    results->solve(3);
    EXPECT_EQ(told().size(), 2U);

    // An inactive alternative is no part of the system and is not named; A3 is now active number 2.
    in.alternativeactive = {1, 0, 1};
    trans->reset();
    results->solve(2);
    ASSERT_EQ(told().size(), 3U);
    EXPECT_EQ(told().back().find("[A2]"), std::string::npos);
    EXPECT_NE(told().back().find("* alternative [A3]: economic flow [G3] comes from no process"), std::string::npos);
}

// The chain plus: G3 "slag", which nothing makes; G4 "heat", made by P3 but cut off by hand;
// G5 "steam", the surplus of P4, which also makes G6 "power"; G7 "diesel" counts as G3, which has
// no row; G8 is another "diesel", which nothing makes either. Ak demands one unit of each in turn (A1 G1, A2 G3 ... A5 G7).
// Every cause is named with what to do about it, the diesel by its region and unit as well; A1
// keeps the chain's numbers (s = (1, 0.5, 0), g = (2.5, 1.5), w = 1.175, as above).
TEST_F(Results, TheWarningNamesEveryCauseWithWhatToDoAndAFlowOfASharedNameByRegionAndUnit)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    chain(*this);
    method();
    lists(8, 2, 4, 5);
    in.flowcutoff = {1, 1, 2, 0, 1, 1, 1, 2};
    in.truncated = {0, 0, 0, 0, 1, 0, 0, 0};
    in.truncated_by = {0, 0, 0, 0, 4, 0, 0, 0};
    in.equivalentflow = {0, 0, 0, 0, 0, 0, 3, 0};
    in.allocationmethod = {1, 1, 1, 2};
    tm.setelement(4, 3, 1);
    tm.setelement(6, 4, 1);
    tm.setelement(5, 4, 2);
    const std::uint32_t demanded[] = {1, 3, 4, 5, 7};
    for (std::uint32_t a = 1; a <= 5; ++a) fm.setelement(demanded[a - 1], a, 1);
    const std::vector<std::string> names{"steel", "ore", "slag", "heat", "steam", "power", "diesel", "diesel"};
    in.itemtext = [&names](char kind, std::int32_t item, ItemText text) -> std::string {
        if (kind == 'P') return text == ItemText::name ? "p" + std::to_string(item) : "";
        if (kind != 'G' && kind != 'W') return "";
        switch (text) {
        case ItemText::name: return names[static_cast<std::size_t>(item - 1)];
        case ItemText::regiontext: return item == 7 ? "RER" : item == 8 ? "CH" : "";
        case ItemText::unitname: return item == 8 ? "l" : "kg";
        default: return "";
        }
    };

    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_TRUE(user.shown.empty());
    EXPECT_TRUE(near6(element(results->scaling, 1), 1));
    EXPECT_TRUE(near6(element(results->scaling, 2), 0.5));
    EXPECT_TRUE(near6(element(results->scaling, 3), 0));
    EXPECT_TRUE(near6(element(results->inventory, 1), 2.5));
    EXPECT_TRUE(near6(element(results->inventory, 2), 1.5));
    EXPECT_TRUE(near6(results->weightedindex, 1.175));
    results->solve(4);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning),
              std::vector<std::string>{
                  "A demand of an alternative drops out of the system: its flow or industry has no row in the "
                  "system solved, so the demand is missing from the results of the alternative:\n"
                  "* alternative [A2]: economic flow [G3] slag comes from no process\n"
                  "* alternative [A3]: economic flow [G4] heat is cut off by hand\n"
                  "* alternative [A4]: economic flow [G5] steam is truncated by the surplus allocation of process "
                  "[P4] p4\n"
                  "* alternative [A5]: economic flow [G7] diesel (region RER, unit kg) counts as economic flow [G3] "
                  "slag, which has no row in the system\n"
                  "What to do:\n"
                  "* a flow that comes from no process: add a process that provides it, or change the reference "
                  "flows of the alternative\n"
                  "* a flow cut off by hand: put it back in the system (Uncut in the Cut-off window)\n"
                  "* a flow truncated by a surplus allocation: change the allocation of the process (Allocation "
                  "window)\n"
                  "* a flow that counts as an equivalent flow without a row: give the equivalent flow a process that "
                  "provides it, or put it back in the system"});
    EXPECT_EQ(element(results->scaling, 3), 0);   // P4 runs for nothing: its steam is cut away
}

// The chain, and G3 kept in the system (automatic cut-off off) though no process makes or uses
// it: its row is empty. A1 asks for one G1 (s = (1, 0.5), g = (2.5, 1.5)); A2 for one G1 and
// one G3. Left out as empty, G3's row takes A2's demand with it: said with its cause, and the
// results and a run (every dispersion 0) give A2 the numbers of A1 under either completeness;
// before, full completeness dropped it without a word and partial completeness solved neither.
// Never left out, "Try both" gives the least-squares solution: A1 is met, A2 is not, and
// that is said instead.
TEST_F(Results, ADemandOnARowTheSolveLeavesOutIsSaidAndSolvedAlikeEverywhere)
{
    chain(*this);
    lists(3, 2, 2, 2);
    fm.setelement(1, 2, 1);
    fm.setelement(3, 2, 1);
    project.solutionmethod = 3;
    const std::string dropped =
        "A demand of an alternative drops out of the system: its flow or industry has no row in the "
        "system solved, so the demand is missing from the results of the alternative:\n"
        "* alternative [A2]: economic flow [G3] is made and used by no process, so the solve leaves its row out\n"
        "What to do:\n"
        "* a flow that no process makes or uses: add a process that provides it, or change the reference flows of "
        "the alternative";
    const struct {
        std::int32_t skipempty;
        bool full;
    } cases[] = {{1, false}, {1, true}, {2, false}, {2, true}, {0, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.skipempty) + (c.full ? " full" : " partial"));
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.skipempty = c.skipempty;
        project.completeness = c.full;
        trans->reset();
        for (const std::uint32_t a : {1U, 2U}) {
            SCOPED_TRACE(a);
            results->solve(a);
            ASSERT_EQ(results->solved, c.skipempty == 0 ? 2 : 1);
            EXPECT_TRUE(near6(element(results->scaling, 1), 1));
            EXPECT_TRUE(near6(element(results->scaling, 2), 0.5));
            EXPECT_TRUE(near6(element(results->inventory, 1), 2.5));
            EXPECT_TRUE(near6(element(results->inventory, 2), 1.5));
        }
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U);
        if (c.skipempty != 0) {
            EXPECT_EQ(told[0], dropped);
            EXPECT_EQ(dropped_flows(*trans, 2), std::vector<std::string>{"economic flow [G3] is made and used by no "
                                                                         "process, so the solve leaves its row out"});
            EXPECT_TRUE(dropped_flows(*trans, 1).empty());
            const OwnedGlobal<Tuncertaintrans> sampled(uncertaintrans);
            Tuncertainresults run;
            ASSERT_TRUE(run.montecarlorun(2U, std::uint8_t{2}));
            EXPECT_TRUE(near6(element(run.scaling, 1), 1));
            EXPECT_TRUE(near6(element(run.scaling, 2), 0.5));
            EXPECT_TRUE(near6(element(run.inventory, 1), 2.5));
        } else {
            EXPECT_EQ(told[0].substr(0, 43), "The demand of alternative [A2] is not met: ");
            EXPECT_NE(told[0].find("* economic flow [G3]: 0 supplied where 1 is demanded"), std::string::npos);
            EXPECT_TRUE(dropped_flows(*trans, 2).empty());
        }
    }
}

// Automatic cut-off off: P1 makes G1 from 2 G2, which no process makes. A s = f has no
// solution; "Try both" gives the least-squares one: s = 0.2 minimises (1 - s)^2 + (2 s)^2, so
// CO2 = 0.2, the supply is (0.2, -0.4): 0.8 of the demanded 1 and 0.4 of the 0 short. Said once
// per calculation, after the progress window, naming the rows.
TEST_F(Results, ALeastSquaresSolutionIsSaidOncePerCalculationWithItsResidualAndRows)
{
    lists(2, 1, 1);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -2);
    im.setelement(1, 1, 1);
    fm.setelement(1, 1, 1);
    project.solutionmethod = 3;
    const std::vector<std::string> message{
        "The demand of alternative [A1] is not met: the system has no exact solution, and the pseudo-inverse gives the "
        "least-squares one. Supply and demand of the rows it misses:\n"
        "* economic flow [G1]: 0.2 supplied where 1 is demanded (0.8 short, 80 % of the demand)\n"
        "* economic flow [G2]: -0.4 supplied where 0 is demanded (0.4 short)\n"
        "What to do:\n"
        "* economic flow [G2] comes from no process: give each flow a process that makes it, or cut off the flows no "
        "process makes (the Diagnosis page lists them)."};
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.completeness = full;
        trans->reset();
        {
            const HeldReports progresswindow;
            results->solve(1);
            EXPECT_TRUE(user.shown.empty());
        }
        ASSERT_EQ(results->solved, 2);
        EXPECT_TRUE(near6(element(results->scaling, 1), 0.2));
        EXPECT_TRUE(near6(element(results->inventory, 1), 0.2));
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning), message);
        results->solve(1);
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).size(), 1U);
        results->clear();
        results->solve(1);
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).size(), 2U);
    }
}

// The system above with three alternatives, solved in turn as the comparative analysis does,
// under its progress window: A1 asks for one G1 (as above), A2 for two (s = 0.4, supply
// (0.4, -0.8), 1.6 and 0.8 short), A3 for one G1 and -2 G2,
// which s = (1 + 4) / 5 = 1 meets exactly. One box names both alternatives concerned, whichever
// comes first, and not A3; each with its demanded row and then its largest other gap in its own
// terms: G2, wholly unmet, explains the gap of G1 (the box gave the demanded row alone and "1
// more row").
TEST_F(Results, UnmetDemandsOfSeveralAlternativesAreSaidInOneWarningPerCalculation)
{
    lists(2, 1, 1, 3);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -2);
    im.setelement(1, 1, 1);
    fm.setelement(1, 1, 1);
    fm.setelement(1, 2, 2);
    fm.setelement(1, 3, 1);
    fm.setelement(2, 3, -2);
    project.solutionmethod = 3;
    const std::vector<std::string> message{
        "The demands of 2 alternatives are not met: the system has no exact solution, and the pseudo-inverse gives "
        "the least-squares one. Supply and demand of the rows each misses:\n"
        "* alternative [A1]: economic flow [G1]: 0.2 supplied where 1 is demanded (0.8 short, 80 % of the demand); "
        "economic flow [G2]: -0.4 supplied where 0 is demanded (0.4 short)\n"
        "* alternative [A2]: economic flow [G1]: 0.4 supplied where 2 is demanded (1.6 short, 80 % of the demand); "
        "economic flow [G2]: -0.8 supplied where 0 is demanded (0.8 short)\n"
        "What to do:\n"
        "* economic flow [G2] comes from no process: give each flow a process that makes it, or cut off the flows no "
        "process makes (the Diagnosis page lists them)."};
    const std::uint32_t orders[][3] = {{1, 2, 3}, {3, 2, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0]);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        trans->reset();
        {
            const HeldReports progresswindow;
            for (const std::uint32_t a : order) {
                results->solve(a);
                ASSERT_EQ(results->solved, 2);
                EXPECT_TRUE(near6(element(results->scaling, 1), std::array{0.2, 0.4, 1.0}[a - 1]));
            }
            EXPECT_TRUE(user.shown.empty());
        }
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning), message);
        for (const std::uint32_t a : order) results->solve(a);
        EXPECT_EQ(user.shown.size(), 1U);
    }
}

TEST_F(Results, CutOffAmountsOfAPartitionedProcessAreSharedOutNotCountedPerOutput)
{
    // The partitioned system above plus 5 units of the cut-off flow G4 entering P1 (factors
    // 0.8 / 0.2). Demand one G1 and one G2: s = (0.1, 0.2, 1).
    partitioning(*this);
    lists(4, 2, 2);
    in.flowcutoff = {1, 1, 1, 0};
    tm.setelement(4, 1, -5);
    factors[{'G', 4, 1, 1}] = 0.8F;
    factors[{'G', 4, 1, 2}] = 0.2F;
    fm.setelement(2, 1, 1);
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    results->computecutoffflows();
    EXPECT_TRUE(near6(results->cutoffflows.getelement(4), -5 * (0.8 * 0.1 + 0.2 * 0.2)));
    EXPECT_EQ(results->cutoffflows.getelement(3), 0);
}

TEST_F(Results, AnEmptyColumnKeepsFactorOneWhenEmptyLinesAreSkipped)
{
    // P1 makes 2 G1; P2's only output G2 is a surplus of it and has no row: column 2 is
    // empty. G3 is in no process: row 2 is empty too, and A stays square.
    lists(3, 0, 2);
    in.truncated = {0, 1, 0};
    tm.setelement(1, 1, 2);
    tm.setelement(2, 2, 1);
    fm.setelement(1, 1, 1);
    const struct {
        std::int32_t rescaling, skipempty;
        bool full;
    } cases[] = {{1, 1, true}, {2, 1, false}, {1, 2, false}, {2, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rescaling) + " " + std::to_string(c.skipempty) + (c.full ? " full" : " partial"));
        project.rescaling = c.rescaling;
        project.skipempty = c.skipempty;
        project.completeness = c.full;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_EQ(results->skipempty, c.skipempty == 2);
        EXPECT_FLOAT_EQ(static_cast<float>(results->columnscale.getelement(1)), 0.5F);
        EXPECT_FLOAT_EQ(static_cast<float>(results->columnscale.getelement(2)), 1.0F);
        EXPECT_TRUE(near6(results->scaling.getelement(1), 0.5));
        EXPECT_EQ(results->scaling.getelement(2), 0);
    }
}

TEST_F(Results, AlternativesBeyond255AreToldApart)
{
    chain(*this);
    in.alternatives = 257;
    fm.setelement(2, 257, 1);   // the last one asks for one G2
    results->solve(257);
    EXPECT_EQ(results->solvedalternative, 257U);
    EXPECT_TRUE(near6(element(results->scaling, 1), 0));
    EXPECT_TRUE(near6(element(results->scaling, 2), 1));
    results->solve(1);
    EXPECT_TRUE(near6(element(results->scaling, 1), 1));
    EXPECT_TRUE(near6(element(results->scaling, 2), 0.5));
}

namespace {

// Steel by the kt (1e6 kg of it from 1e7 kWh and 0.05 kg of catalyst), power by the kWh (3e-5 kg
// of catalyst) and the catalyst by the mg (1e-6 kg from 1e-11 kWh): entries from 1e-11 to 1e7,
// as a published database has them. CO2 1e5, 0.5 and 1e-9 kg. One kg of steel, by numpy in
// double: s = (1e-6, 10, 300.05), CO2 5.1.
void unitsapart(CalcProject& p)
{
    p.lists(3, 1, 3);
    p.tm.setelement(1, 1, 1e6);
    p.tm.setelement(2, 1, -1e7);
    p.tm.setelement(3, 1, -5e-2);
    p.tm.setelement(2, 2, 1);
    p.tm.setelement(3, 2, -3e-5);
    p.tm.setelement(2, 3, -1e-11);
    p.tm.setelement(3, 3, 1e-6);
    p.im.setelement(1, 1, 1e5);
    p.im.setelement(1, 2, 0.5);
    p.im.setelement(1, 3, 1e-9);
    p.fm.setelement(1, 1, 1);
}

}  // namespace

// The singular values of A as built, 1.0e7, 0.0995 and 1e-6, fell below the cut-off of a single-
// precision pseudo-inverse (3 x 1.2e-7 x 1e7) but the first: it read 0.00099 kg CO2 for 5.1, and
// called the demand 99.5 % unmet with advice for flows without a producer, which all have one.
// Decomposed in extended precision on comparable columns (rescaled, or equilibrated where the
// rescaling is "None"), every rescaling, method and precision gives the normal inverse's answer,
// and nothing is said.
TEST_F(Results, ThePseudoInverseOfColumnsInUnitsFarApartIsThatOfTheRescaledColumns)
{
    unitsapart(*this);
    project.solutionmethod = 2;
    for (const std::int32_t rescaling : {0, 1, 2})
        for (const std::int32_t method : {1, 2})
            for (const std::int32_t precision : {0, 1, 2, 3}) {
                SCOPED_TRACE(std::to_string(rescaling) + " " + std::to_string(method) + " " + std::to_string(precision));
                ScriptedUiServices user;
                const ScopedUiServices scoped(user);
                project.rescaling = rescaling;
                project.pseudoinversionmethod = method;
                project.inversionprecision = precision;
                trans->reset();
                results->solve(1);
                ASSERT_EQ(results->solved, 2);
                const double s[] = {1e-6, 10, 300.05};
                for (std::uint32_t j = 1; j <= 3; ++j) EXPECT_TRUE(near6(element(results->scaling, j), s[j - 1])) << j;
                EXPECT_TRUE(near6(element(results->inventory, 1), 5.1));
                EXPECT_TRUE(results->findings().nullcolumns.empty());
                EXPECT_TRUE(user.shown.empty());
            }
}

// The same with a fourth row, 2e6 kg of iron ore that no process makes: "Try both" gives the
// least-squares answer, which numpy finds on the rescaled columns: s = (2e-7, 2, 60.01), CO2
// 1.02, supply (0.2, 0, 0, -0.4).
TEST_F(Results, TryBothOnARectangularSystemGivesTheLeastSquaresAnswerOfTheRescaledColumns)
{
    unitsapart(*this);
    lists(4, 1, 3);
    tm.setelement(4, 1, -2e6);
    project.solutionmethod = 3;
    for (const std::int32_t rescaling : {1, 2}) {
        SCOPED_TRACE(rescaling);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.rescaling = rescaling;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        const double s[] = {2e-7, 2, 60.01};
        for (std::uint32_t j = 1; j <= 3; ++j) EXPECT_NEAR(element(results->scaling, j), s[j - 1], 1e-3 * 60.01) << j;
        EXPECT_NEAR(element(results->inventory, 1), 1.02, 1e-3 * 1.02);
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U);
        EXPECT_NE(told[0].find("* economic flow [G1]: 0.2 supplied where 1 is demanded (0.8 short, 80 % of the demand)\n"
                               "* economic flow [G4]: -0.4 supplied where 0 is demanded (0.4 short)\n"
                               "What to do:\n* economic flow [G4] comes from no process"),
                  std::string::npos);
    }
}

// 100,000 kWh of power (P1) and 3 kg of a material (P2, which takes 2 kg of an additive that no
// process makes). The least-squares answer runs P2 3 / (1 + 2^2) = 0.6 times: 2.4 of the 3 kg go
// unsupplied, 1.2 kg of additive are taken that nobody makes. Judged by the largest row (1e-4 of
// 200,000) that was rounding and nothing was said; judged in its own terms it is not met.
TEST_F(Results, AnUnmetSmallDemandBesideALargeOneIsSaid)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    lists(3, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 2, 1);
    tm.setelement(3, 2, -2);
    fm.setelement(1, 1, 1e5);
    fm.setelement(2, 1, 3);
    project.solutionmethod = 3;
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    EXPECT_TRUE(near6(element(results->scaling, 2), 0.6));
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("\n* economic flow [G2]: 0.6 supplied where 3 is demanded (2.4 short, 80 % of the demand)\n"
                           "* economic flow [G3]: -1.2 supplied where 0 is demanded (1.2 short)\nWhat to do:\n"
                           "* economic flow [G3] comes from no process"),
              std::string::npos);
}

// P1 makes G1 and 0.5 G2 at once, with no allocation; P2 makes the G3 that P1 takes. One column
// for two products: the least-squares answer runs P1 0.5 times (minimising (s - 1)^2 + s^2),
// s = (0.5, 0.25), and every flow has a producer: the advice names P1 and its allocation.
TEST_F(Results, TheLeastSquaresAdviceNamesAnUnallocatedMultiOutputProcess)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    lists(3, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 1);
    tm.setelement(3, 1, -0.5);
    tm.setelement(3, 2, 1);
    fm.setelement(1, 1, 1);
    project.solutionmethod = 3;
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    EXPECT_TRUE(near6(element(results->scaling, 1), 0.5));
    EXPECT_TRUE(near6(element(results->scaling, 2), 0.25));
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning),
              std::vector<std::string>{
                  "The demand of alternative [A1] is not met: the system has no exact solution, and the "
                  "pseudo-inverse gives the least-squares one. Supply and demand of the rows it misses:\n"
                  "* economic flow [G1]: 0.5 supplied where 1 is demanded (0.5 short, 50 % of the demand)\n"
                  "* economic flow [G2]: 0.5 supplied where 0 is demanded (0.5 over)\n"
                  "What to do:\n"
                  "* process [P1] makes economic flow [G1] and economic flow [G2] in one column, as its allocation "
                  "(none) leaves them: choose an allocation that gives each its own column (Allocation window)."});
}

// P1 makes G1 and G2, which counts as G3 (substitution); P2 makes G3, P3 makes G1: two producers
// for G1's row, three columns for two rows. s = (0, 0, 1) and (1, -1, 0) both meet a demand of one
// G1, and so does every mix of them; the pseudo-inverse of the rescaled columns (factors 1/2, 1,
// 1) gives s = (1/6, -1/6, 5/6), CO2 7/6 - 1/6 + 25/6 = 5.17 where the two readings give 5 and 6.
// Its residual is 0 and nothing was said; now the answer is said to be one of many, naming the
// processes whose runs it chose, once per calculation.
TEST_F(Results, ASolutionThatIsOneOfManyIsSaidWithTheProcessesWhoseRunsItChose)
{
    lists(3, 1, 3);
    in.allocationmethod = {3, 1, 1};
    in.equivalentflow = {0, 3, 0};
    in.exchangerate = {1, 1, 1};
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 1);
    tm.setelement(3, 2, 1);
    tm.setelement(1, 3, 1);
    im.setelement(1, 1, 7);
    im.setelement(1, 2, 1);
    im.setelement(1, 3, 5);
    fm.setelement(1, 1, 1);
    project.solutionmethod = 3;
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    {
        const HeldReports progresswindow;
        results->solve(1);
        EXPECT_TRUE(user.shown.empty());
    }
    ASSERT_EQ(results->solved, 2);
    EXPECT_TRUE(near6(element(results->scaling, 1), 1.0 / 6));
    EXPECT_TRUE(near6(element(results->scaling, 2), -1.0 / 6));
    EXPECT_TRUE(near6(element(results->scaling, 3), 5.0 / 6));
    EXPECT_TRUE(near6(element(results->inventory, 1), 31.0 / 6));
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning),
              std::vector<std::string>{
                  "The solution of alternative [A1] is one of many: the system solved has fewer independent columns "
                  "than columns, so other runs of some processes meet the demand as well, and the pseudo-inverse "
                  "chose the runs of these (the rescaling decides which):\n* process [P1]\n* process [P3]\n"
                  "* process [P2]\nWhat to do:\n* let one process make each flow: choose an allocation for a process "
                  "whose co-product another process makes, or cut off what two processes make alike (the Diagnosis "
                  "page lists the flows that come from more than one process)."});
    results->solve(1);
    EXPECT_EQ(user.shown.size(), 1U);
}

// A product made twice among many: P1 makes G1 from G2, P2 to P8 each make their own product from
// the next, and P9 makes G1 too, from G10, which P10 makes. Every one of them runs in the null
// space (whatever P1 gives up P9 makes, and their suppliers with them); listed by column, the box
// named P1 to P6 "and 4 more", not P9, the maker a user acts on. The makers of G1 come first now.
TEST_F(Results, OneOfManyNamesTheProcessesThatMakeTheSameProductFirst)
{
    lists(10, 1, 10);
    for (std::uint32_t k = 1; k <= 8; ++k) {
        tm.setelement(k, k, 1);
        if (k < 8) tm.setelement(k + 1, k, -0.5);
    }
    tm.setelement(1, 9, 1);
    tm.setelement(10, 9, -0.5);
    tm.setelement(10, 10, 1);
    fm.setelement(1, 1, 1);
    project.solutionmethod = 3;
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    ASSERT_EQ(results->findings().nullcolumns.size(), 10U);
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("(the rescaling decides which):\n* process [P1]\n* process [P9]\n* process [P2]\n"), std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("\n* and 4 more\n"), std::string::npos) << told[0];
}

// A = [[1, 1], [1, 1 + 2^-22]] is regular (condition 1.7e7); CO2 7 and 5 per run, a demand of
// one unit of each product: s = (1, 0), CO2 7. The pseudo-inverse summed in single precision
// whatever the precision asked and gave s = (0.75, 0.25), CO2 6.5, without a word. The answer is
// right for the entries as stored, but their rounding (2^-24 beside a difference of 2^-22) can
// move s(2) by half a run: that is said, nothing else.
TEST_F(Results, ARegularSystemOfCondition17MillionGetsItsOneAnswerFromThePseudoInverse)
{
    lists(2, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, 1);
    tm.setelement(1, 2, 1);
    tm.setelement(2, 2, 1 + std::ldexp(1.0, -22));
    im.setelement(1, 1, 7);
    im.setelement(1, 2, 5);
    fm.setelement(1, 1, 1);
    fm.setelement(2, 1, 1);
    project.solutionmethod = 2;
    for (const bool full : {false, true})
        for (const std::int32_t rescaling : {0, 1, 2})
            for (const std::int32_t method : {1, 2})
                for (const std::int32_t precision : {0, 1, 2, 3}) {
                    SCOPED_TRACE(std::to_string(full) + std::to_string(rescaling) + std::to_string(method) +
                                 std::to_string(precision));
                    ScriptedUiServices user;
                    const ScopedUiServices scoped(user);
                    project.completeness = full;
                    project.rescaling = rescaling;
                    project.pseudoinversionmethod = method;
                    project.inversionprecision = precision;
                    trans->reset();
                    results->solve(1);
                    ASSERT_EQ(results->solved, 2);
                    EXPECT_TRUE(near6(element(results->scaling, 1), 1));
                    EXPECT_EQ(element(results->scaling, 2), 0);
                    EXPECT_TRUE(near6(element(results->inventory, 1), 7));
                    EXPECT_TRUE(results->findings().nullcolumns.empty());
                    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
                    ASSERT_EQ(told.size(), 1U);
                    EXPECT_EQ(told[0].rfind("The runs of alternative [A1] are not determined by the data as stored", 0), 0U);
                }
}

// One process makes kWh and takes 0.0003 kg of x per kWh; x comes from a process that takes 1 kg
// of y per kg, which no process makes. The least-squares answer makes half the x (minimising
// (s1 - f)^2 + (s2 - 0.0003 s1)^2 + s2^2 gives s2 = 0.00015 s1): beside 100,000 kWh, 15 of the 30
// kg of x are short on a row nobody demands, and so are 15 kg of y. Measured by the largest row
// (1e-4 of 200,000) that was rounding and nothing was said, while beside 1,000 kWh the same share
// was told. Each row is judged in its own terms and told in its own unit (y first: the answer
// could move it less).
TEST_F(Results, AShortfallOnARowNobodyDemandsIsSaidInItsOwnUnit)
{
    lists(3, 1, 2);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -0.0003);
    tm.setelement(2, 2, 1);
    tm.setelement(3, 2, -1);
    in.itemvalue = [](char kind, std::int32_t item, ItemValue value) {
        return kind == 'G' && value == ItemValue::unit ? (item == 1 ? 1.0 : 2.0) : 0.0;
    };
    const ScopedValue<ResultInputProvider> units(resultinputprovider(), [](ResultInput& input) {
        fillresultinput(input);
        input.unitname = [](std::uint32_t u) { return std::string(u == 1 ? "kWh" : u == 2 ? "kg" : ""); };
    });
    project.solutionmethod = 3;
    for (const double kwh : {1e5, 1e3}) {
        SCOPED_TRACE(kwh);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        fm.setelement(1, 1, static_cast<float>(kwh));
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        EXPECT_TRUE(near6(element(results->scaling, 2), 0.00015 * kwh));
        const std::string x = extendedtostr(0.00015L * kwh) + " kg";
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning),
                  std::vector<std::string>{
                      "The demand of alternative [A1] is not met: the system has no exact solution, and the "
                      "pseudo-inverse gives the least-squares one. Supply and demand of the rows it misses:\n"
                      "* economic flow [G3]: -" + x + " supplied where 0 kg is demanded (" + x + " short)\n"
                      "* economic flow [G2]: -" + x + " supplied where 0 kg is demanded (" + x + " short)\n"
                      "What to do:\n"
                      "* economic flow [G3] comes from no process: give each flow a process that makes it, or cut off "
                      "the flows no process makes (the Diagnosis page lists them)."});
    }
}

// A box of a whole database listed every row and alternative it could, 2,000 pixels high with
// its OK button off the screen, and the demanded row among "and 34 more". P1 makes G7 and takes
// twelve flows that no process makes: the demanded row comes first, then five others and the
// count of the rest; of eight alternatives four are listed, each with its demanded row and its
// largest other gap, and the
// rest counted.
TEST_F(Results, TheNotMetWarningListsTheDemandedRowsFirstAndCountsTheRest)
{
    lists(13, 1, 1, 8);
    for (std::uint32_t e = 1; e <= 13; ++e) tm.setelement(e, 1, e == 7 ? 1.0F : -0.5F);
    for (std::uint32_t a = 1; a <= 8; ++a) fm.setelement(7, a, static_cast<float>(a));
    project.solutionmethod = 3;
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    {
        const HeldReports progresswindow;
        for (std::uint32_t a = 1; a <= 8; ++a) results->solve(a);
    }
    ASSERT_EQ(results->solved, 2);
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].rfind("The demands of 8 alternatives are not met", 0), 0U);
    EXPECT_NE(told[0].find("\n* alternative [A1]: economic flow [G7]: "), std::string::npos);
    EXPECT_NE(told[0].find("; and 11 more rows\n* alternative [A2]"), std::string::npos);
    EXPECT_NE(told[0].find("\n* and 4 more alternatives\nWhat to do:"), std::string::npos);
    EXPECT_EQ(told[0].find("[A5]"), std::string::npos);

    in.alternatives = 1;
    trans->reset();
    user.shown.clear();
    results->solve(1);
    const std::vector<std::string> one = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(one.size(), 1U);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; at <= one[0].size(); at = next + 1) {
        next = std::min(one[0].find('\n', at), one[0].size());
        lines.push_back(one[0].substr(at, next - at));
    }
    ASSERT_GE(lines.size(), 9U);
    EXPECT_EQ(lines[1].rfind("* economic flow [G7]: ", 0), 0U);
    EXPECT_EQ(lines[2].rfind("* economic flow [G1]: ", 0), 0U);
    EXPECT_EQ(lines[6].rfind("* economic flow [G5]: ", 0), 0U);
    EXPECT_EQ(lines[7], "* and 7 more rows");
    EXPECT_EQ(lines[8], "What to do:");
}

// Four processes each take 2^18 units of the next one's product: the system is regular, but the
// smallest singular value of its rescaled columns (2.2e-17 of the largest) lies below the cut-off
// of double. The demand of the last product is then not met, and the rounding is the cause: the
// advice names the precision and the rescaling. In quadruple it is met, s = (c^3, c^2, c, 1).
// Regular, the answer is said to be one of many in neither.
TEST_F(Results, AGapThatTheCutOffLeavesIsSaidWithThePrecisionAndTheRescaling)
{
    const double c = 262144;
    lists(4, 1, 4);
    for (std::uint32_t j = 1; j <= 4; ++j) {
        tm.setelement(j, j, 1);
        if (j < 4) tm.setelement(j, j + 1, static_cast<float>(-c));
    }
    fm.setelement(4, 1, 1);
    project.solutionmethod = 2;
    for (const std::int32_t precision : {0, 3}) {
        SCOPED_TRACE(precision);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.inversionprecision = precision;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        EXPECT_TRUE(results->findings().nullcolumns.empty());
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        if (precision == 3) {
            EXPECT_TRUE(told.empty());
            const double s[] = {c * c * c, c * c, c, 1};
            for (std::uint32_t j = 1; j <= 4; ++j) EXPECT_TRUE(near6(element(results->scaling, j), s[j - 1])) << j;
            continue;
        }
        ASSERT_EQ(told.size(), 1U);
        EXPECT_EQ(told[0].rfind("The demand of alternative [A1] is not met: the pseudo-inverse does not solve the "
                                "system exactly in the precision chosen.",
                                0),
                  0U);
        EXPECT_NE(told[0].find("\nWhat to do: every row can be met, but the system is too ill-conditioned for the "
                               "cut-off of the precision chosen: choose the inversion precision \"Quadruple\", or try "
                               "the rescaling \"Normalize each column\" (Advanced inventory calculation)."),
                  std::string::npos);
    }
}

// P1 makes G1 from 2 G2, P2 makes G2, P3 makes G1 too: every mix of P1 and P3 meets a demand of
// one G1, and the rescaling decides which the pseudo-inverse gives, the least one in the columns
// it decomposes. As built ("None"): s = (1, 2, 5) / 6, an emission of 2 s1 + 4 s2 = 5/3 = 1.67;
// standardized (factors 1/2, 1, 1): s = (1, 2, 8) / 9 and 10/9 = 1.11 (numpy both).
TEST_F(Results, TheRescalingDecidesWhichOfManyAnswersThePseudoInverseGives)
{
    lists(2, 1, 3);
    tm.setelement(1, 1, 1);
    tm.setelement(2, 1, -2);
    tm.setelement(2, 2, 1);
    tm.setelement(1, 3, 1);
    im.setelement(1, 1, 2);
    im.setelement(1, 2, 4);
    fm.setelement(1, 1, 1);
    project.solutionmethod = 3;
    struct Case {
        std::int32_t rescaling;
        double s1, s2, s3;
    };
    for (const Case c : {Case{0, 1.0 / 6, 2.0 / 6, 5.0 / 6}, Case{1, 1.0 / 9, 2.0 / 9, 8.0 / 9}}) {
        SCOPED_TRACE(c.rescaling);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.rescaling = c.rescaling;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        EXPECT_TRUE(near6(element(results->scaling, 1), c.s1));
        EXPECT_TRUE(near6(element(results->scaling, 2), c.s2));
        EXPECT_TRUE(near6(element(results->scaling, 3), c.s3));
        EXPECT_TRUE(near6(element(results->inventory, 1), 2 * c.s1 + 4 * c.s2));
        EXPECT_EQ(results->findings().nullcolumns, (std::vector<std::uint32_t>{1, 2, 3}));
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).size(), 1U);   // one of many
    }
}

// One kg of G1 through three steps that each take 1,000 units of the one before: P4 runs 1e9
// times, and the condition of the rescaled columns is about 2e9. Beside it 0.0028 m3 of poles
// (G6), which P5 makes from as many kg of G5 as no process makes: the least-squares answer runs
// P5 0.0014 times (minimising (0.0028 - s)^2 + s^2), and half the poles go unsupplied. The gap
// was held against the rounding of the runs (extended eps times the condition times their norm,
// about 0.2) and nothing was said; the decomposition's rounding moves a supply by some 1e-9 here.
// The second alternative, the kg of G1 alone, is met exactly and not named.
TEST_F(Results, AShortfallBesideRunsOfABillionIsNotTakenForRounding)
{
    lists(6, 1, 5, 2);
    for (std::uint32_t j = 1; j <= 3; ++j) {
        tm.setelement(j, j, 1);
        tm.setelement(j + 1, j, -1000);
    }
    tm.setelement(4, 4, 1);
    tm.setelement(6, 5, 1);
    tm.setelement(5, 5, -1);
    fm.setelement(1, 1, 1);
    fm.setelement(6, 1, 0.0028F);
    fm.setelement(1, 2, 1);
    in.itemvalue = [](char kind, std::int32_t item, ItemValue value) {
        return kind == 'G' && value == ItemValue::unit ? (item == 6 ? 2.0 : 1.0) : 0.0;
    };
    const ScopedValue<ResultInputProvider> units(resultinputprovider(), [](ResultInput& input) {
        fillresultinput(input);
        input.unitname = [](std::uint32_t u) { return std::string(u == 1 ? "kg" : u == 2 ? "m3" : ""); };
    });
    project.solutionmethod = 3;
    const std::string half = extendedtostr(0.0028F / 2.0L);
    for (const std::int32_t rescaling : {0, 1, 2}) {
        SCOPED_TRACE(rescaling);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.rescaling = rescaling;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        const double s[] = {1, 1e3, 1e6, 1e9, 0.0014};
        for (std::uint32_t j = 1; j <= 5; ++j) EXPECT_NEAR(element(results->scaling, j), s[j - 1], 1e-6 * s[j - 1]) << j;
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning),
                  std::vector<std::string>{
                      "The demand of alternative [A1] is not met: the system has no exact solution, and the "
                      "pseudo-inverse gives the least-squares one. Supply and demand of the rows it misses:\n"
                      "* economic flow [G6]: " + half + " m3 supplied where " + extendedtostr(0.0028F) +
                      " m3 is demanded (" + half + " m3 short, 50 % of the demand)\n"
                      "* economic flow [G5]: -" + half + " kg supplied where 0 kg is demanded (" + half + " kg short)\n"
                      "What to do:\n"
                      "* economic flow [G5] comes from no process: give each flow a process that makes it, or cut off "
                      "the flows no process makes (the Diagnosis page lists them)."});
    }
}

namespace {

// A database of n products, process j making product j and taking half a unit of product j + 1
// (the last a tenth of product 1: a loop), with a second producer of product n / 2 that makes
// two units and takes a fifth of product 1; every process emits one unit of E1. One unit of
// product 1 is demanded. Rows n, columns n + 1: the normal inverse cannot serve it.
void secondproducer(CalcProject& f, std::uint32_t n)
{
    f.lists(n, 1, n + 1);
    for (std::uint32_t j = 1; j <= n; ++j) {
        f.tm.setelement(j, j, 1);
        f.tm.setelement(j < n ? j + 1 : 1, j, j < n ? -0.5 : -0.1);
        f.im.setelement(1, j, 1);
    }
    f.tm.setelement(n / 2, n + 1, 2);
    f.tm.setelement(1, n + 1, -0.2);
    f.im.setelement(1, n + 1, 1);
    f.fm.setelement(1, 1, 1);
}

// The least-norm runs of that database in the metric of its columns times d (the rescaling's
// factors; 1 for none), worked out apart from the pseudo-inverse: the square part's runs x0
// (sparse LU), the null space z = (-A0^-1 a, 1) of the second producer's column a, and
// x0 - z (z . x0)_d / (z . z)_d, the products weighted by 1 / d^2.
std::vector<long double> leastnormruns(std::uint32_t n, const std::vector<long double>& d)
{
    numerics::detail::CscBuilder square(n, n);
    for (std::uint32_t j = 0; j < n; ++j) {
        square.add(j, j, 1);
        square.add(j + 1 < n ? j + 1 : 0, j, static_cast<float>(j + 1 < n ? -0.5 : -0.1));
    }
    numerics::detail::SparseLu lu;
    EXPECT_TRUE(lu.factorise(square.build()));
    std::vector<double> f(n, 0.0), x0(n), a(n, 0.0), z(n);
    f[0] = 1;
    a[n / 2 - 1] = 2;
    a[0] = static_cast<float>(-0.2);
    lu.solve(f, x0);
    lu.solve(a, z);
    long double zx = 0, zz = 1 / (d[n] * d[n]);
    for (std::uint32_t j = 0; j < n; ++j) {
        zx += -z[j] * x0[j] / (d[j] * d[j]);
        zz += z[j] * z[j] / (d[j] * d[j]);
    }
    std::vector<long double> x(n + 1);
    for (std::uint32_t j = 0; j < n; ++j) x[j] = x0[j] + z[j] * zx / zz;
    x[n] = -zx / zz;
    return x;
}

}  // namespace

// A second producer in a database of 1,500 processes: "Try both" and "Pseudo-inverse" answer
// through the result windows' driver with the least-norm runs of the columns as built (the dense
// decomposition of the whole took minutes, and 20,000 ended the program), in the metric of the
// columns as rescaled, under either completeness and in every precision, the system said to be
// one of many.
TEST_F(Results, ALargeSingularSystemIsAnsweredWithTheLeastNormRuns)
{
    constexpr std::uint32_t n = 1500;
    secondproducer(*this, n);
    struct Options {
        std::int32_t method, rescaling, precision;
        bool full;
    };
    const Options options[] = {{3, 0, 0, false}, {3, 0, 3, true}, {2, 0, 2, false}, {2, 0, 1, true},
                               {3, 1, 0, false}, {2, 1, 3, true}, {3, 2, 2, false}, {2, 2, 0, true}};
    for (const Options& o : options) {
            SCOPED_TRACE(std::to_string(o.method) + ", rescaling " + std::to_string(o.rescaling) + ", precision " +
                         std::to_string(o.precision) + (o.full ? ", full" : ", partial"));
            project.solutionmethod = o.method;
            project.rescaling = o.rescaling;
            project.inversionprecision = o.precision;
            project.completeness = o.full;
            ScriptedUiServices user;
            const ScopedUiServices scoped(user);
            ASSERT_TRUE(recalculate(1));
            std::vector<long double> d(n + 1);
            for (std::uint32_t j = 1; j <= n + 1; ++j) d[j - 1] = results->columnscale.getelement(j);
            const std::vector<long double> expected = leastnormruns(n, d);
            EXPECT_EQ(results->solved, 2);
            EXPECT_EQ(results->findings().rank, n);
            for (std::uint32_t j = 1; j <= n + 1; ++j)
                ASSERT_NEAR(static_cast<double>(element(results->scaling, j)), static_cast<double>(expected[j - 1]), 1e-6)
                    << "process " << j;
            EXPECT_FALSE(results->findings().nullcolumns.empty());
            EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
    }
    // The normal equations of more processes than flows are singular, by either route.
    project.pseudoinversionmethod = 2;
    EXPECT_FALSE(recalculate(1));
}

// Work that cannot fit is refused before it starts, with the memory and time it would need, and
// said in place of the diagnosis offer, also where a limit on the program's address space is
// what it does not fit; work that is long or large is asked for first, and declined it is
// cancelled. A, built apart, is as it was.
TEST_F(Results, APseudoInverseThatCannotFitIsRefusedAndOneThatIsLargeAskedFor)
{
    proportional(*this);
    project.solutionmethod = 3;
    {
        const ScopedValue<std::function<double()>> little(freememoryprobe(), [] { return 16.0; });
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        EXPECT_FALSE(recalculate(1));
        nosolution();
        const std::vector<std::string> warned = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(warned.size(), 1U);
        EXPECT_EQ(warned[0].rfind("The pseudo-inverse of the technology matrix (2 x 2) needs about ", 0), 0U) << warned[0];
        EXPECT_NE(warned[0].find(" MB are free. The inventory is not solved; the project is as it was."), std::string::npos)
            << warned[0];
        EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
        EXPECT_EQ(trans->technologymatrix.getelement(2, 2), 2);
    }
    // 12,000 processes under full completeness: the stored pseudo-inverse alone is over 1 GB.
    constexpr std::uint32_t n = 12000;
    trans->reset();
    tm.clear();
    fm.clear();
    secondproducer(*this, n);
    project.completeness = true;
    {
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        bool solved = true;
        {
            const ScopedMemoryLimit tight(256u << 20);
            solved = recalculate(1);
        }
        EXPECT_FALSE(solved);
        nosolution();
        const std::vector<std::string> warned = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(warned.size(), 1U);
        EXPECT_NE(warned[0].find(" MB are free under the limit on the program's address space. The inventory is not solved"),
                  std::string::npos)
            << warned[0];
        EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
    }
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    user.answerbutton(DialogButton::cancel);
    EXPECT_FALSE(recalculate(1));
    const std::vector<std::string> asked = user.texts(ScriptedUiServices::Shown::question);
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].rfind("The pseudo-inverse of the technology matrix (12000 x 12001) needs about ", 0), 0U) << asked[0];
    EXPECT_EQ(asked[0].substr(asked[0].size() - 11), ". Continue?");
    EXPECT_TRUE(results->cancelled);
}

// Memory that runs out in the middle of a solve, by any route, is said and leaves the results
// empty and A as built, where it ended the program (std::bad_alloc): the inverse under full and
// partial completeness, the pseudo-inverse by the dense and the sparse decomposition.
TEST_F(Results, MemoryThatRunsOutIsSaidAndTheProjectStaysIntact)
{
    struct Case {
        const char* what;
        std::uint32_t n;
        std::int32_t method;
        bool full;
        bool singular;
        std::size_t spare;   // bytes of address space left to the solve
        const char* text;
    };
    const Case cases[] = {
        {"pseudo-inverse, dense", 380, 3, false, true, 1U << 20, "pseudo-inverse of the technology matrix (380 x 381)"},
        {"pseudo-inverse, sparse", 4000, 2, true, true, 2U << 20, "pseudo-inverse of the technology matrix (4000 x 4001)"},
        {"whole inverse", 4000, 1, true, false, 24U << 20, "inverse of the technology matrix (4000 x 4000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trans->reset();
        tm.clear();
        im.clear();
        fm.clear();
        secondproducer(*this, c.n);
        if (!c.singular) {
            tm.setelement(c.n / 2, c.n + 1, 0);
            tm.setelement(1, c.n + 1, 0);
            lists(c.n, 1, c.n);
        }
        project.solutionmethod = c.method;
        project.completeness = c.full;
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        bool solved = true;
        {
            // Refused before the work otherwise, by what the limit leaves.
            const ScopedValue<std::function<double()>> plenty(freememoryprobe(), [] { return HUGE_VAL; });
            const ScopedMemoryLimit tight(c.spare);
            solved = recalculate(1);
        }
        EXPECT_FALSE(solved);
        EXPECT_EQ(results->solved, 0);
        EXPECT_EQ(results->inverse.usedrows, 0U);
        nosolution();
        const std::vector<std::string> warned = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(warned.size(), 1U);
        EXPECT_EQ(warned[0], std::string("There is not enough memory to compute the ") + c.text +
                                 ". The inventory is not solved; the project is as it was.");
        EXPECT_EQ(trans->technologymatrix.getelement(1, 1), 1);
        ASSERT_TRUE(recalculate(1));   // with the memory back, the same project solves
    }
}

namespace {

// `n` processes stored as singles, each making one unit of its product and taking 2 to 4 others
// at random, with processes `a` and `b` in a loop that takes all it makes; column j in the units
// units[j] (empty: all 1). In `order` (empty: as made) the products and processes are listed in
// the same shuffled order. Each process emits 1 kg.
struct RandomSystem {
    std::uint32_t n = 0;
    std::vector<std::vector<std::pair<std::uint32_t, float>>> columns;

    RandomSystem(std::uint32_t size, std::uint64_t seed, std::uint32_t a, std::uint32_t b) : n(size), columns(size)
    {
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(seed >> 11) / 9007199254740992.0;
        };
        for (std::uint32_t j = 0; j < n; ++j) {
            columns[j] = {{j, static_cast<float>(0.5 + next())}};
            const int inputs = 2 + static_cast<int>(next() * 3);
            for (int k = 0; k < inputs; ++k) {
                const auto i = static_cast<std::uint32_t>(next() * n);
                const float v = static_cast<float>(-0.4 * next());
                if (std::none_of(columns[j].begin(), columns[j].end(), [i](const auto& e) { return e.first == i; }))
                    columns[j].push_back({i, v});
            }
        }
        columns[a] = {{a, 1.0F}, {b, -1.0F}};
        columns[b] = {{b, 1.0F}, {a, -1.0F}};
    }
    void load(CalcProject& p, std::uint32_t alternatives, const std::vector<std::uint32_t>& order = {}) const
    {
        p.tm = Tnummatrix::createempty();
        p.tm.setstorageform(2);
        const auto at = [&order](std::uint32_t k) { return (order.empty() ? k : order[k]) + 1; };
        for (std::uint32_t j = 0; j < n; ++j) {
            for (const auto& [i, v] : columns[j]) p.tm.setelement(at(i), at(j), v);
            p.im.setelement(1, at(j), 1);
        }
        p.lists(n, 1, n, alternatives);
    }
};

}  // namespace

// Processes 17 and 211 take all they make of each other among 300 coupled at random: A is
// singular, yet the sparse LU finds a pivot of rounding where 0 belongs and "solves" it, with runs
// as large as the rounding makes them. Under "Try both" its factors are judged: a condition that
// double cannot tell from singular hands the system to the pseudo-inverse, which cuts the loop.
TEST_F(Results, UnderTryBothFactorsOfAMatrixDoubleCannotTellFromSingularGiveWayToThePseudoInverse)
{
    const RandomSystem system(300, 21, 17, 211);
    system.load(*this, 1);
    fm.setelement(101, 1, 1);
    project.solutionmethod = 3;
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    results->clear();
    results->solve(1);
    ASSERT_EQ(results->solved, 2);
    EXPECT_EQ(results->findings().rank, 299U);
    const std::vector<std::uint32_t>& null = results->findings().nullcolumns;
    EXPECT_NE(std::find(null.begin(), null.end(), 18U), null.end());
    EXPECT_NE(std::find(null.begin(), null.end(), 212U), null.end());
    for (std::uint32_t j = 1; j <= 300; ++j) EXPECT_LT(std::fabs(element(results->scaling, j)), 100) << "process " << j;
}

// The runs shown under the pseudo-inverse are its own answer where the sum of its stored columns,
// rounded to single, cancels: processes in units 2^-30 to 2^30 apart and a demand that the system
// meets exactly (what four processes make together) came out off by up to five times the largest
// run; they are the least-norm answer of the rescaled columns (the library's, 1e-6 of the largest).
TEST_F(Results, TheRunsShownAreTheLeastNormAnswerWhereTheStoredColumnsCancel)
{
    RandomSystem system(450, 450, 40, 41);
    std::uint64_t seed = 99;
    for (auto& column : system.columns) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const float unit = std::ldexp(1.0F, static_cast<int>((seed >> 33) % 61) - 30);
        for (auto& [i, v] : column) v *= unit;
    }
    system.load(*this, 1);
    std::vector<long double> f(450, 0.0L);
    for (const std::uint32_t j : {3U, 150U, 299U, 440U})
        for (const auto& [i, v] : system.columns[j]) f[i] += v;
    for (std::uint32_t i = 0; i < 450; ++i)
        if (f[i] != 0) fm.setelement(i + 1, 1, static_cast<float>(f[i]));
    project.solutionmethod = 3;
    for (const std::int32_t rescaling : {1, 2}) {
        SCOPED_TRACE(rescaling);
        project.rescaling = rescaling;
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        trans->reset();
        results->clear();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        // The library's answer on the same rescaled columns and the demand as stored.
        numerics::detail::CscBuilder builder(450, 450);
        std::vector<long double> scale(450);
        for (std::uint32_t j = 0; j < 450; ++j) {
            scale[j] = results->columnscale.readelement(j + 1);
            for (const auto& [i, v] : system.columns[j]) builder.add(i, j, static_cast<float>(v * scale[j]));
        }
        numerics::PseudoInverse library;
        ASSERT_TRUE(library.decompose(builder.build(), {2, false, false}));
        std::vector<long double> b(450, 0.0L), y;
        for (std::uint32_t i = 0; i < 450; ++i) b[i] = static_cast<float>(f[i]);
        library.solve(b, y);
        long double largest = 0;
        for (std::uint32_t j = 0; j < 450; ++j) largest = std::max(largest, std::fabs(y[j] * scale[j]));
        for (std::uint32_t j = 0; j < 450; ++j)
            EXPECT_NEAR(element(results->scaling, j + 1), static_cast<double>(y[j] * scale[j]), 1e-6 * static_cast<double>(largest))
                << "process " << j + 1;
    }
}

// Whether the runs are determined by the data as stored is judged alike in every order of the
// lists: a loop of two that takes all it makes, stored so, opens under a step of its entries now
// and then (6 of the 16 sign patterns of its four entries leave it closed), and the draws had told
// every alternative in one order and none in another. The loop is opened by a step besides, and
// each entry is moved by a direction of what it is, not of where it stands.
TEST_F(Results, WhatTheDataDoNotDetermineIsToldAlikeInEveryOrderOfTheLists)
{
    const RandomSystem system(400, 21, 17, 211);
    const std::uint32_t demanded[] = {17, 211, 100, 5};
    std::vector<std::uint32_t> order(400);
    std::uint64_t seed = 7;
    for (std::uint32_t i = 0; i < 400; ++i) order[i] = i;
    for (std::uint32_t i = 400; i > 1; --i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(order[i - 1], order[(seed >> 33) % i]);
    }
    // The third time in the given order on one processor: the new solves one after another here,
    // where the others ran them side by side in child processes (on a machine of several).
    std::vector<std::uint32_t> told[3];
    std::vector<long double> moves[3];
    for (int shuffled = 0; shuffled < 3; ++shuffled) {
        SCOPED_TRACE(shuffled);
        std::optional<OneProcessor> alone;
        if (shuffled == 2) alone.emplace();
        fm = Tnummatrix::createempty();
        system.load(*this, 4, shuffled == 1 ? order : std::vector<std::uint32_t>{});
        for (std::uint32_t d = 0; d < 4; ++d) fm.setelement((shuffled == 1 ? order[demanded[d]] : demanded[d]) + 1, d + 1, 1);
        project.solutionmethod = 2;
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        trans->reset();
        results->clear();
        results->solve(1);
        ASSERT_EQ(results->solved, 2);
        results->judgeundetermined();
        for (const UndeterminedDemand& u : results->findings().undetermined) {
            told[shuffled].push_back(u.alternative);
            moves[shuffled].push_back(u.largestmove);
        }
    }
    EXPECT_EQ(told[0], told[1]);
    EXPECT_EQ(told[2], told[0]);
    EXPECT_EQ(moves[2], moves[0]);
    // The loop's own products and what reaches it.
    EXPECT_NE(std::find(told[0].begin(), told[0].end(), 1U), told[0].end());
    EXPECT_NE(std::find(told[0].begin(), told[0].end(), 2U), told[0].end());
}
