// The rules of the uncertainty window: run counts the settings accept, the four layouts, and
// when stored Monte Carlo runs are tabulated again or discarded.
#include "uncertainty/uncertaintyrules.h"

#include <gtest/gtest.h>

#include <functional>

// Checks three decision rules without running a simulation: which texts count as a run number,
// which layout a pair of selections gives, and how long StoredRuns keeps its runs. The first two
// are plain input and output tables. StoredRuns carries state, so its tests replay a session:
// store runs for a view, observe each later view, then ask whether the runs can still be
// tabulated.
TEST(runcountoftext, AcceptsWholeCountsFromTwoToOneHundredThousand)
{
    struct Case {
        const char* text;
        std::uint32_t runs;   // 0: refused
    };
    // Blanks around a number are accepted, but trailing letters or a decimal point are not. The
    // last text exceeds 32 bits and must be refused, not wrapped into range.
    const Case cases[] = {{"2", 2},     {"100", 100}, {" 250 ", 250}, {"100000", 100000},
                          {"1", 0},     {"0", 0},     {"-5", 0},      {"100001", 0},
                          {"", 0},      {"abc", 0},   {"5.0", 0},     {"12x", 0},
                          {"99999999999999999999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(runcountoftext(c.text).value_or(0), c.runs);
    }
}

TEST(layoutof, AllAlternativesAndAllItemsLeaveNothingToTabulate)
{
    // The first argument is the alternative, the second the item; 0 means all of them.
    EXPECT_EQ(layoutof(0, 0), UncertaintyLayout::none);
    EXPECT_EQ(layoutof(2, 0), UncertaintyLayout::items);
    EXPECT_EQ(layoutof(0, 3), UncertaintyLayout::alternatives);
    EXPECT_EQ(layoutof(2, 3), UncertaintyLayout::item);
}

TEST(StoredRuns, KeepsRunsForTheirLevelUntilAChoiceTheyDependOnChanges)
{
    // Runs stored on tab 2 for `start`; then the window's refreshes see `steps` in turn.
    struct Case {
        const char* what;
        UncertaintyView start;
        std::vector<std::function<void(UncertaintyView&)>> steps;
        bool calculate = false;   // Calculate pressed after the steps
        bool kept;                // the runs still stand for tab 2 afterwards
    };
    UncertaintyView one;   // alternative 1, all flows
    one.items = {0, 0, 0, 0, 1};
    // With one alternative the runs hold a column per item, so another flow just reads another
    // column. With all alternatives the columns are the alternatives of one flow, so another flow
    // needs new runs.
    UncertaintyView all = one;   // all alternatives, flow 3
    all.alternative = 0;
    all.items[1] = 3;
    auto tab = [](int level) { return [level](UncertaintyView& v) { v.level = level; }; };
    auto flow = [](std::uint32_t f) { return [f](UncertaintyView& v) { v.items[1] = f; }; };
    auto category = [](std::uint32_t c) { return [c](UncertaintyView& v) { v.items[2] = v.items[3] = c; }; };
    auto alternative = [](std::uint32_t a) { return [a](UncertaintyView& v) { v.alternative = a; }; };
    auto runs = [](std::uint32_t n) { return [n](UncertaintyView& v) { v.runs = n; }; };
    // The row giving 100 runs again relies on a new view starting at 100, as neither start view
    // sets it.
    const Case cases[] = {
        {"a refresh that changes nothing (form, details)", one, {[](UncertaintyView&) {}}, false, true},
        {"another tab and back", one, {tab(3), tab(2)}, false, true},
        {"another item of one alternative", one, {flow(2)}, false, true},
        {"another alternative", one, {alternative(2)}, false, false},
        {"another alternative and back", one, {alternative(2), alternative(1)}, false, false},
        {"another run count", one, {runs(200)}, false, false},
        {"the same run count given again", one, {runs(100)}, false, true},
        {"Calculate", one, {}, true, false},
        {"all alternatives: another tab and back", all, {tab(3), tab(2)}, false, true},
        {"all alternatives: another flow", all, {flow(2)}, false, false},
        {"all alternatives: another category on tab 3", all, {tab(3), category(1), tab(2)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredRuns stored;
        stored.observe(c.start);
        stored.store(c.start);
        UncertaintyView now = c.start;
        for (const auto& step : c.steps) {
            step(now);
            // Observe after every step, not once at the end: alternative 2 and back to 1 ends in
            // the starting view, and only the view in between shows the change.
            stored.observe(now);
        }
        if (c.calculate) stored.discard();
        UncertaintyView tab2 = now;
        tab2.level = 2;
        EXPECT_EQ(stored.tabulates(tab2), c.kept);
        // Level 0 means no runs are held.
        EXPECT_EQ(stored.level(), c.kept ? 2 : 0);
    }
}

TEST(StoredRuns, TabulatesOnlyOnTheLevelOfTheRuns)
{
    StoredRuns stored;
    UncertaintyView v;
    EXPECT_FALSE(stored.tabulates(v));   // nothing stored yet
    stored.store(v);
    EXPECT_TRUE(stored.tabulates(v));
    v.level = 3;
    stored.observe(v);
    // Tab 3 cannot use these runs, yet they stay stored for level 2.
    EXPECT_FALSE(stored.tabulates(v));
    EXPECT_EQ(stored.level(), 2);
}
