// The pseudo-inverse on a published database (tests/data/calc, US LCI 2020 Q4): a square
// sub-project under every rescaling, precision and method, and least-norm answers of the whole
// release, against references worked out outside the program.
#include "bench/matrixmarket.h"
#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "calc/uncertain.h"
#include "tests/calc/calcfixture.h"
#include "tests/calc/publishedruns.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One good per row, one process per column of the matrix, and one alternative per reference
// column demanding one unit of the first flow that process makes; no environmental flow needed.
std::vector<std::uint32_t> loadsystem(CalcProject& p, const Tnummatrix& a, const Runs& runs)
{
    p.lists(a.usedrows, 1, a.usedcolumns, static_cast<std::uint32_t>(runs.size()));
    a.forEachEntry([&p](std::uint32_t i, std::uint32_t j, long double v) { p.tm.setelement(i, j, v); });
    std::vector<std::uint32_t> columns;
    std::uint32_t alternative = 0;
    for (const auto& [c, ignored] : runs) {
        ++alternative;
        columns.push_back(c);
        for (std::uint32_t r = 1; r <= a.usedrows; ++r)
            if (a.getelement(r, c) > 0) {
                p.fm.setelement(r, alternative, 1);
                break;
            }
    }
    return columns;
}

// Each alternative's scaling factors within `tolerance` of the largest reference run.
void expectruns(const std::vector<std::uint32_t>& columns, const Runs& runs, double tolerance)
{
    for (std::uint32_t a = 1; a <= columns.size(); ++a) {
        SCOPED_TRACE("demand of process " + std::to_string(columns[a - 1]));
        results->solve(a);
        ASSERT_NE(results->solved, 0);
        const std::map<std::uint32_t, double>& reference = runs.at(columns[a - 1]);
        double largest = 0, worst = 0;
        for (const auto& [j, s] : reference) largest = std::max(largest, std::fabs(s));
        for (std::uint32_t j = 1; j <= trans->columns; ++j) {
            const auto at = reference.find(j);
            const double expected = at == reference.end() ? 0.0 : at->second;
            worst = std::max(worst, std::fabs(static_cast<double>(results->scaling.getelement(j)) - expected));
        }
        EXPECT_LE(worst, tolerance * largest);
    }
}

}  // namespace

using PublishedData = CalcFixture;

// Regular, condition 1.5e14 as built and 1.1e9 with its columns rescaled. The pseudo-inverse in
// single precision stood up to 0.12 of the largest item off (0.05 in double under "None"), and
// named processes as chosen among many; now every rescaling, precision and method gives the
// sparse solver's runs, and nothing is said but, by the singular value decomposition, that the
// runs of the fourth (row 216) are not determined by the data: where the loop of the sub-project
// takes exactly all it makes, within the rounding of its entries, they move by 1.6 to 3.3 %
// (uslci-square-closed.txt). The normal equations have no answer there, and say nothing.
TEST_F(PublishedData, ASquareSubProjectGetsTheSparseSolversAnswerUnderEveryOption)
{
    const Runs runs = readruns(calcdata("uslci-square-runs.txt"));
    ASSERT_EQ(runs.size(), 4U);
    const std::vector<std::uint32_t> columns = loadsystem(*this, read_matrix_market(calcdata("uslci-square.mtx")), runs);
    project.solutionmethod = 2;
    for (const std::int32_t rescaling : {0, 1, 2})
        for (const std::int32_t precision : {0, 3})
            for (const std::int32_t method : {1, 2}) {
                SCOPED_TRACE(std::to_string(rescaling) + std::to_string(precision) + std::to_string(method));
                ScriptedUiServices user;
                const ScopedUiServices scoped(user);
                project.rescaling = rescaling;
                project.inversionprecision = precision;
                project.pseudoinversionmethod = method;
                trans->reset();
                expectruns(columns, runs, 1e-5);
                EXPECT_EQ(results->solved, 2);
                EXPECT_TRUE(results->findings().nullcolumns.empty());
                const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
                if (method == 2) {
                    EXPECT_TRUE(told.empty());
                    continue;
                }
                ASSERT_EQ(results->findings().undetermined.size(), 1U);
                EXPECT_EQ(results->findings().undetermined[0].alternative, 4U);
                ASSERT_EQ(told.size(), 1U);
                EXPECT_EQ(told[0].rfind("The runs of alternative [A4] are not determined by the data as stored", 0), 0U)
                    << told[0];
            }
}

// The whole release under "Try both" and the default options: 537 flows, 627 processes, 417
// independent columns. Demands that it meets exactly get the least-norm runs of the rescaled
// columns that a decomposition in quadruple precision gives; the answer is one of many, and none
// of them is said to be unmet.
// One kg of recycled PET flake (row 300) it cannot meet: its least-squares runs reach 1e8, and
// 0.002773 m3 of softwood poles (row 465) are supplied where none is demanded, 0.000722 l of LPG
// short on rows 74, 150 and 404 (numpy in double, rank 417, on the rescaled columns). The
// rounding allowed for runs of 1e8 times the condition was 0.0065 and nothing was said.
TEST_F(PublishedData, TheWholeReleaseGetsTheLeastNormAnswerOfItsRescaledColumns)
{
    const Runs runs = readruns(calcdata("uslci-leastnorm.txt"));
    ASSERT_EQ(runs.size(), 6U);
    const std::vector<std::uint32_t> columns = loadsystem(*this, read_matrix_market(calcdata("uslci-technology.mtx")), runs);
    const std::uint32_t flake = 7;
    in.alternatives = flake;
    fm.setelement(300, flake, 1);
    project.solutionmethod = 3;
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    expectruns(columns, runs, 1e-5);
    EXPECT_EQ(results->solved, 2);
    EXPECT_EQ(results->findings().rank, 417U);
    EXPECT_FALSE(results->findings().nullcolumns.empty());
    const std::vector<UnmetDemand>& unmet = results->findings().unmet;
    ASSERT_EQ(unmet.size(), 1U);
    EXPECT_EQ(unmet[0].alternative, flake);
    const std::map<std::uint32_t, double> expected{{465, 2.773e-3}, {74, -7.216e-4}, {150, -7.216e-4}, {404, -7.216e-4}};
    for (const auto& [row, supplied] : expected) {
        SCOPED_TRACE(row);
        const auto at =
            std::find_if(unmet[0].rows.begin(), unmet[0].rows.end(), [row](const UnmetRow& r) { return r.row == row; });
        ASSERT_NE(at, unmet[0].rows.end());
        EXPECT_NEAR(static_cast<double>(at->supplied), supplied, 1e-3 * std::fabs(supplied));
        EXPECT_EQ(at->demanded, 0);
        EXPECT_FALSE(at->rounding);
    }
}

// The square sub-project with one alternative per flow, each asking one unit of it. Stored as
// singles, 14 of its 322 demands get runs near 4e7 (or 4e2) that move by several times their
// size when the entries move within their own rounding (2^-24, many random draws in numpy; the
// bound u |A^-1| (|A| |s| + |f|) in double flags the same 14 and puts the others below 1e-6 of
// their largest run). Four of the processes they run form a loop that takes all it makes within
// that rounding: one step of its entries lands on a system where it takes exactly all it makes,
// which the normal inverse cannot solve and the pseudo-inverse solves with one value less, moving
// the runs of every demand that reaches the loop (uslci-square-closed.txt, numpy). Said in one
// box: the 14 under the normal inverse, and under the pseudo-inverse the demands whose runs move
// by more than a hundredth there, in each rescaling; the box names the loop.
TEST_F(PublishedData, TheDemandsOfTheSquareSubProjectThatItsDataDoNotDetermineAreSaid)
{
    const Tnummatrix a = read_matrix_market(calcdata("uslci-square.mtx"));
    const std::uint32_t n = a.usedrows;
    lists(n, 1, n, n);
    a.forEachEntry([this](std::uint32_t i, std::uint32_t j, long double v) { tm.setelement(i, j, v); });
    for (std::uint32_t i = 1; i <= n; ++i) fm.setelement(i, i, 1);
    const std::vector<std::uint32_t> moved{186, 188, 189, 190, 277, 278, 279, 280, 281, 282, 317, 318, 319, 321};
    std::map<std::uint32_t, std::array<double, 3>> closed;
    {
        std::ifstream in(calcdata("uslci-square-closed.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::uint32_t r = 0;
            std::array<double, 3> d{};
            fields >> r >> d[0] >> d[1] >> d[2];
            closed[r] = d;
        }
    }
    ASSERT_EQ(closed.size(), 167U);
    for (const std::int32_t method : {1, 2})
        for (const std::int32_t rescaling : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(method) + " " + std::to_string(rescaling));
            std::vector<std::uint32_t> expected = moved;
            if (method == 2)
                for (const auto& [r, d] : closed)
                    if (d[static_cast<std::size_t>(rescaling)] > 1e-2) expected.push_back(r);
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            ScriptedUiServices user;
            const ScopedUiServices scoped(user);
            project.solutionmethod = method;
            project.rescaling = rescaling;
            trans->reset();
            results->solve(1);
            ASSERT_EQ(results->solved, method);
            std::vector<std::uint32_t> said;
            for (const UndeterminedDemand& u : results->findings().undetermined) said.push_back(u.alternative);
            EXPECT_EQ(said, expected);
            EXPECT_TRUE(user.shown.empty());   // alternative 1 is determined
            results->solve(186);
            const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
            ASSERT_EQ(told.size(), 1U);
            EXPECT_EQ(told[0].rfind("The runs of " + std::to_string(expected.size()) +
                                        " alternatives are not determined by the data as stored",
                                    0),
                      0U)
                << told[0];
            EXPECT_NE(told[0].find("process [P314], process [P315], process [P318] and 1 more form a loop that takes all it "
                                   "makes"),
                      std::string::npos)
                << told[0];
        }
}

// The normal inverse by Gauss-Jordan and by the singular value decomposition, in double and
// quadruple precision, under every rescaling and completeness: the sparse solver's runs and no
// demand called unmet. Gauss-Jordan worked in single precision whatever was asked (under
// "Standardize" it found the matrix singular, under "None" and "Normalize" it answered with runs
// off by several times their size and said nothing), and the SVD solved in single (partial
// completeness: no solution) or let the rounding of each supply chain reach the zeros of every
// other (full: a demand not met in most alternatives). In single precision the system is beyond
// both, and the solve says so and what solves it, instead of a diagnosis of the data. (Quadruple
// precision and the whole inverse, which cost seconds, in one of each.)
TEST_F(PublishedData, GaussJordanAndTheSvdSolveTheSquareSubProjectInDoubleOrSayWhyNot)
{
    const Runs runs = readruns(calcdata("uslci-square-runs.txt"));
    const std::vector<std::uint32_t> columns =
        loadsystem(*this, read_matrix_market(calcdata("uslci-square.mtx")), runs);
    struct Options {
        std::int32_t precision, rescaling;
        bool full;
    };
    const Options options[] = {{2, 0, false}, {2, 1, false}, {2, 2, false}, {3, 1, false}, {2, 1, true}};
    for (const std::int32_t method : {2, 3})
        for (const Options& o : options) {
            SCOPED_TRACE(::testing::Message() << "method " << method << ", precision " << o.precision << ", rescaling "
                                              << o.rescaling << (o.full ? ", full" : ", partial"));
            project.inversionmethod = method;
            project.inversionprecision = o.precision;
            project.rescaling = o.rescaling;
            project.completeness = o.full;
            trans->reset();
            expectruns(columns, runs, 1e-6);
            EXPECT_EQ(results->solved, 1);
            EXPECT_TRUE(results->findings().unmet.empty());
            if (o.full && method == 2) {
                // A Monte Carlo run (no entry has a spread here) solves in the precision asked too:
                // in single every run failed.
                const OwnedGlobal<Tuncertaintrans> sampled(uncertaintrans);
                Tuncertainresults run;
                ASSERT_TRUE(run.montecarlorun(results->solvedalternative, 1));
                double largest = 0, worst = 0;
                for (std::uint32_t j = 1; j <= trans->columns; ++j) {
                    const auto s = static_cast<double>(CalcProject::element(results->scaling, j));
                    largest = std::max(largest, std::fabs(s));
                    worst = std::max(worst, std::fabs(static_cast<double>(CalcProject::element(run.scaling, j)) - s));
                }
                EXPECT_LE(worst, 1e-6 * largest);
            }
        }
    for (const std::int32_t method : {2, 3}) {
        SCOPED_TRACE(method);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        project.inversionmethod = method;
        project.inversionprecision = 0;
        project.rescaling = 1;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 0);
        nosolution();
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U);
        const std::string named = method == 2 ? "Gauss-Jordan elimination" : "The singular value decomposition";
        EXPECT_EQ(told[0].rfind(named + " in single precision cannot solve this system", 0), 0U) << told[0];
        EXPECT_NE(told[0].find("is beyond the 8.39E6 that single precision can tell from a singular matrix. LU "
                               "factorisation solves it, and so does the inversion precision \"Double\""),
                  std::string::npos)
            << told[0];
    }
}
