// Whether the data as stored determine the answers: the step of a single, the structural rank, and
// the judgement on the answers of a route (the pseudo-inverse here) moved within the rounding.
#include "numerics/errorbound.h"
#include "numerics/errors.h"
#include "numerics/pseudoinverse.h"

#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using numerics::detail::CscMatrix;

// A system, its demands and the pseudo-inverse as the route that solved it; counts its new solves.
struct Judged {
    CscMatrix a;
    std::vector<long double> scale;
    std::vector<std::vector<std::pair<std::uint32_t, double>>> demands;
    numerics::PseudoInverse solved, again;
    numerics::AnswerRoute route;
    int resolves = 0;

    Judged(const std::vector<std::vector<double>>& matrix, std::vector<std::vector<std::pair<std::uint32_t, double>>> f)
        : a(columnsof(matrix)), scale(matrix[0].size(), 1.0L), demands(std::move(f))
    {
        EXPECT_TRUE(solved.decompose(a, {}));
        route.generalised = true;
        route.rank = solved.rank();
        route.apply = [this](std::span<const double> in, std::span<double> out) {
            std::vector<long double> b(in.begin(), in.end()), x;
            solved.solve(b, x);
            for (std::size_t j = 0; j < out.size(); ++j) out[j] = static_cast<double>(x[j]);
            return true;
        };
        route.applytransposed = [this](std::span<const double> in, std::span<double> out) {
            std::vector<long double> y(in.begin(), in.end()), b;
            solved.solvetransposed(y, b);
            for (std::size_t k = 0; k < out.size(); ++k) out[k] = static_cast<double>(b[k]);
            return true;
        };
        route.resolve = [this](const CscMatrix& other) {
            ++resolves;
            again = numerics::PseudoInverse();
            return again.decompose(other, {});
        };
        route.answer = [this](std::span<const std::pair<std::uint32_t, double>> f, std::vector<double>& y) {
            std::vector<long double> b(static_cast<std::size_t>(a.rows), 0.0L), x;
            for (const auto& [row, amount] : f) b[row] = amount;
            again.solve(b, x);
            y.assign(x.begin(), x.end());
            return true;
        };
    }

    numerics::RoundingJudgement judge()
    {
        const auto demand = [this](std::size_t k, numerics::JudgedDemand& one) {
            one.f = demands[k];
            std::vector<long double> b(static_cast<std::size_t>(a.rows), 0.0L), x;
            for (const auto& [row, amount] : one.f) b[row] = static_cast<float>(amount);
            solved.solve(b, x);
            one.runs.assign(x.size(), 0.0);
            for (std::size_t j = 0; j < x.size(); ++j) one.runs[j] = static_cast<float>(x[j]);
            one.residual.clear();
        };
        return numerics::judge_rounding_moves(a, scale, demands.size(), demand, route);
    }
};

}  // namespace

TEST(singlestep, IsTheDistanceToTheNextSingleAwayFromZero)
{
    EXPECT_EQ(numerics::singlestep(1.0), std::ldexp(1.0, -23));
    EXPECT_EQ(numerics::singlestep(-0.5), std::ldexp(1.0, -24));
    EXPECT_EQ(numerics::singlestep(0.1), std::nextafter(0.1F, 1.0F) - 0.1F);
    EXPECT_EQ(numerics::singlestep(0), 0.0);
}

// Rows matched to columns through the entries: a column that greedy matching leaves without a row
// gets one by moving another; two producers of one product share it; proportional columns count
// as independent, as a step of one entry makes them.
TEST(structural_rank, MatchesColumnsToDistinctRowsThroughTheEntries)
{
    struct Case {
        const char* what;
        std::vector<std::vector<double>> a;
        std::uint32_t rank;
    };
    const Case cases[] = {
        {"diagonal", {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, 3},
        {"greedy takes the wrong row", {{1, 1}, {1, 0}}, 2},
        {"two producers of one product", {{1, 2}}, 1},
        {"proportional columns", {{1, 3}, {0.1, 0.3}}, 2},
        {"a row no column reaches", {{1, 0}, {0, 0}, {0, 1}}, 2},
        {"three columns in two rows", {{1, 1, 0}, {0, 1, 1}, {0, 0, 0}}, 2},
        {"a chain that must shift", {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 0}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(numerics::structural_rank(columnsof(c.a)), c.rank);
    }
}

// A loop of two processes, each taking of the other's product: x = A^-1 e1 = (1, b) / (1 - a b).
// Moving a and b within their rounding moves 1 - a b by up to 2 u a b, so the runs by about
// 2 u / (1 - a b) of themselves (u = 2^-24 relative, a step being 1 to 2 of it): at 1 - a b =
// 1e-5 that is some 1e-2, told; at 1e-3, some 1e-4, not told, and no new solve is made for it.
TEST(judge_rounding_moves, TellsALoopThatTakesNearlyAllItMakesWhereItsRunsMoveByAHundredth)
{
    for (const double gap : {1e-5, 1e-3}) {
        SCOPED_TRACE(gap);
        const double b = 0.5;
        const double a = (1 - gap) / b;
        Judged j({{1, -a}, {-b, 1}}, {{{0, 1.0}}});
        const numerics::RoundingJudgement judgement = j.judge();
        ASSERT_TRUE(judgement.judged);
        if (gap > 1e-4) {
            EXPECT_TRUE(judgement.moved.empty());
            EXPECT_EQ(j.resolves, 0);
            continue;
        }
        ASSERT_EQ(judgement.moved.size(), 1U);
        const numerics::RoundingMove& m = judgement.moved[0];
        const double stored = 1 - static_cast<double>(static_cast<float>(a)) * b;   // 1 - a b as stored
        EXPECT_NEAR(m.largestrun, 1 / stored, 1e-6 / stored);
        // Within a factor of 4 of the first-order move of a step of each entry.
        const double expected = 2 * std::ldexp(1.0, -24) * (1 - stored) / stored;
        EXPECT_GT(m.move / m.largestrun, expected / 4);
        EXPECT_LT(m.move / m.largestrun, expected * 4);
        ASSERT_FALSE(m.moved.empty());
        EXPECT_EQ(m.moved[0].first, 0U);   // x moves most, y by b as far
    }
}

// Where a product is made twice, every mix of the two makers meets its demand, and the least-norm
// one stands whatever the last bits of the entries (the pattern fixes the null space): nothing is
// told and no new solve made. Where two processes make two products in the same proportions as
// stored (exact in binary), the rank the decomposition found is below the structural rank: a step
// of one entry parts them, so the route solves anew, and their runs, which then go wherever the
// step takes them, are told; a demand that runs neither is not.
TEST(judge_rounding_moves, TellsTheRunsOfValuesThatCancelExactlyAndNotThoseAPatternFixes)
{
    {
        Judged twice({{1, 2, -0.5}, {0, 0, 1}}, {{{1, 1.0}}, {{0, 1.0}}});
        const numerics::RoundingJudgement judgement = twice.judge();
        ASSERT_TRUE(judgement.judged);
        EXPECT_TRUE(judgement.moved.empty());
        EXPECT_EQ(twice.resolves, 0);
    }
    Judged plants({{1, 3, 0}, {0.5, 1.5, 0}, {0, 0, 1}}, {{{0, 10.0}, {1, 5.0}}, {{2, 1.0}}});
    ASSERT_EQ(plants.route.rank, 2U);
    const numerics::RoundingJudgement judgement = plants.judge();
    ASSERT_TRUE(judgement.judged);
    EXPECT_EQ(plants.resolves, 2);
    ASSERT_EQ(judgement.moved.size(), 1U);
    EXPECT_EQ(judgement.moved[0].demand, 0U);
    EXPECT_GT(judgement.moved[0].move, 0.1 * judgement.moved[0].largestrun);
    ASSERT_EQ(judgement.moved[0].moved.size(), 2U);
}

// The new solves side by side, each group of them in a child process (here one after another),
// tell what they tell one after another, to the last bit, and where no process could be started
// they are solved here; a stop while they work leaves the judgement unmade, and a group that comes
// back short is said in words.
TEST(judge_rounding_moves, TellsTheSameWhenItsSolvesRunSideBySide)
{
    Judged plants({{1, 3, 0}, {0.5, 1.5, 0}, {0, 0, 1}}, {{{0, 10.0}, {1, 5.0}}, {{2, 1.0}}});
    const numerics::RoundingJudgement alone = plants.judge();
    ASSERT_EQ(alone.moved.size(), 1U);
    std::size_t groups = 0;
    plants.route.processors = 4;
    plants.route.together = [&groups](const std::vector<numerics::detail::ApartWork>& works, double) {
        groups = works.size();
        std::vector<std::string> out;
        for (const auto& work : works) out.push_back(work([](double) {}));
        return std::optional<std::vector<std::string>>(std::move(out));
    };
    const numerics::RoundingJudgement together = plants.judge();
    EXPECT_EQ(groups, 2U);   // two draws at random, no nearby exact system given
    ASSERT_TRUE(together.judged);
    ASSERT_EQ(together.moved.size(), 1U);
    EXPECT_EQ(together.moved[0].demand, alone.moved[0].demand);
    EXPECT_EQ(together.moved[0].largestrun, alone.moved[0].largestrun);
    EXPECT_EQ(together.moved[0].move, alone.moved[0].move);
    EXPECT_EQ(together.moved[0].moved, alone.moved[0].moved);

    plants.route.together = [](const std::vector<numerics::detail::ApartWork>&, double) {
        return std::optional<std::vector<std::string>>(std::vector<std::string>());
    };
    const numerics::RoundingJudgement here = plants.judge();
    ASSERT_EQ(here.moved.size(), 1U);
    EXPECT_EQ(here.moved[0].move, alone.moved[0].move);
    plants.route.together = [](const std::vector<numerics::detail::ApartWork>&, double) {
        return std::optional<std::vector<std::string>>();
    };
    EXPECT_FALSE(plants.judge().judged);
    plants.route.together = [](const std::vector<numerics::detail::ApartWork>& works, double) {
        return std::optional<std::vector<std::string>>(std::vector<std::string>(works.size(), std::string(3, 'x')));
    };
    try {
        plants.judge();
        ADD_FAILURE() << "no failure said";
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "the new solves of the judgement came back damaged");
    }
}
