#include "editors/cutoff.h"

#include "model/itemdata.h"
#include "numerics/errors.h"
#include "tests/editors/flowfixture.h"
#include "toolkit/progress.h"

#include <string>
#include <vector>

namespace {

// G1 in the system and produced, G2 cut by hand and missing, W3 cut automatically and missing,
// G4 an infrastructure good in the system and produced.
struct CutOff : FlowProject {
    CutOff()
    {
        producer(economic("steel"));
        economic("ore");
        economic("slag", 1);
        producer(economic("furnace"));
        state(2) = 0;
        state(3) = 2;
        economicflows->item(4).infra = 1;
        processdata->tmatrix.setelement(3, 1, 0.5F);   // slag leaves P1: a waste output is no treatment
        processdata->tmatrix.setelement(2, 1, -1.5F);  // ore enters P1: an input is no production
        status->modified = false;
    }
    static std::uint8_t& state(std::int32_t i) { return economicflows->item(i).cutoff; }
    static std::vector<int> states()
    {
        std::vector<int> s;
        for (std::int32_t i = 1; i <= economicflows->count; ++i) s.push_back(state(i));
        return s;
    }
};

// A progress window whose Cancel is pressed once this many steps were made.
class CancelAfter : public ProgressReporter {
public:
    explicit CancelAfter(std::uint32_t steps) : m_steps(steps) {}

protected:
    void processmessages() override
    {
        if (stepsdone() >= m_steps) requestcancel();
    }

private:
    std::uint32_t m_steps;
};

}  // namespace

TEST_F(CutOff, ProducersAreGoodsLeavingAndWastesEnteringAProcess)
{
    processes->insertitem(3);
    processdata->tmatrix.setelement(3, 3, -2);   // now slag is treated
    const std::vector<char> producers = findproducers();
    EXPECT_EQ(producers, (std::vector<char>{0, 1, 0, 1, 1}));
    EXPECT_EQ(missingflows(producers), std::vector<std::int32_t>{2});
    const CutOffCounts counts = countcutoff(producers);
    EXPECT_EQ(counts.flows, 4);
    EXPECT_EQ(counts.manual, 1);
    EXPECT_EQ(counts.automatic, 1);
    EXPECT_EQ(counts.missing, 1);
    EXPECT_EQ(counts.infra, 1);
    EXPECT_EQ(counts.deletable, 0);   // slag, cut automatically, is treated now
}

// "Delete ..." deletes the flows cut off automatically that still lack a producer; a missing flow
// in the system or cut by hand stays, and so does an automatic one that found a producer.
TEST_F(CutOff, OnlyAutomaticallyCutMissingFlowsAreDeletable)
{
    economic("loose");   // G5: missing, but in the system (automatic cut-off off)
    state(1) = 2;        // steel: cut automatically once, produced by now
    const std::vector<char> producers = findproducers();
    EXPECT_EQ(missingflows(producers), (std::vector<std::int32_t>{2, 3, 5}));
    EXPECT_EQ(deletableflows(producers), std::vector<std::int32_t>{3});
    EXPECT_EQ(countcutoff(producers).deletable, 1);
    state(3) = 1;
    EXPECT_TRUE(deletableflows(findproducers()).empty());
    EXPECT_EQ(countcutoff(findproducers()).deletable, 0);
}

TEST_F(CutOff, EachChangeTouchesOnlyFlowsInTheExpectedState)
{
    struct Case {
        const char* what;
        CutOffChange change;
        std::int32_t flow;
        std::vector<int> states;
        std::int32_t changed;
        bool automatic = true;
    };
    const Case cases[] = {
        {"cut a flow in the system", CutOffChange::cut, 1, {0, 0, 2, 1}, 1},
        {"cut a flow cut by hand", CutOffChange::cut, 2, {1, 0, 2, 1}, 0},
        {"cut an automatic one", CutOffChange::cut, 3, {1, 0, 2, 1}, 0},
        {"uncut a manual one", CutOffChange::uncut, 2, {1, 1, 2, 1}, 1},
        {"uncut an automatic one", CutOffChange::uncut, 3, {1, 0, 2, 1}, 0},
        {"toggle in", CutOffChange::toggle, 1, {0, 0, 2, 1}, 1},
        {"toggle out", CutOffChange::toggle, 2, {1, 1, 2, 1}, 1},
        {"toggle leaves automatic", CutOffChange::toggle, 3, {1, 0, 2, 1}, 0},
        {"cut all", CutOffChange::cutall, 0, {0, 0, 2, 0}, 2},
        {"uncut all", CutOffChange::uncutall, 0, {1, 1, 2, 1}, 1},
        {"cut the missing", CutOffChange::cutmissing, 0, {1, 2, 2, 1}, 1},
        {"automatic off: automatic becomes manual", CutOffChange::automaticoff, 0, {1, 0, 0, 1}, 1, false},
        {"automatic on", CutOffChange::automaticon, 0, {1, 2, 2, 1}, 1, true},
        {"cut infrastructure, produced or not", CutOffChange::cutinfra, 0, {1, 0, 2, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state(1) = 1, state(2) = 0, state(3) = 2, state(4) = 1;
        projectdata->automaticcutoff = !c.automatic;
        status->modified = false;
        RecordedInvalidation calculation;
        EXPECT_EQ(changecutoff(c.change, c.flow), c.changed);
        EXPECT_EQ(states(), c.states);
        const bool switched = c.change == CutOffChange::automaticoff || c.change == CutOffChange::automaticon;
        if (switched) { EXPECT_EQ(projectdata->automaticcutoff, c.automatic); }
        EXPECT_EQ(status->modified, c.changed > 0 || switched);
        EXPECT_EQ(calculation.cleared.size(), c.changed > 0 || switched ? 1u : 0u);
    }
    EXPECT_THROW(changecutoff(CutOffChange::cut, 5), ERangeError);
}

// The lock on processes forbids every change here; without it a control is on only where it
// would change something.
TEST(cutoffenables, TheLockDisablesEveryChangeAndEachRuleAsksForAFlowToChange)
{
    const CutOffCounts some{.flows = 4, .manual = 1, .automatic = 1, .missing = 2, .infra = 1, .deletable = 1};
    const CutOffEnables free = cutoffenables(some, 1, false, false);
    EXPECT_TRUE(free.cut);
    EXPECT_FALSE(free.uncut);
    EXPECT_TRUE(free.toggle);
    EXPECT_TRUE(free.cutall);
    EXPECT_TRUE(free.uncutall);
    EXPECT_TRUE(free.cutmissing);
    EXPECT_TRUE(free.automatic);
    EXPECT_TRUE(free.cutinfra);
    EXPECT_TRUE(free.deletemissing);
    const CutOffEnables manualrow = cutoffenables(some, 0, true, false);
    EXPECT_FALSE(manualrow.cut);
    EXPECT_TRUE(manualrow.uncut);
    EXPECT_FALSE(manualrow.cutmissing);   // the automatic cut-off does that
    const CutOffEnables autorow = cutoffenables(some, 2, false, false);
    EXPECT_FALSE(autorow.cut);
    EXPECT_FALSE(autorow.uncut);

    const CutOffCounts none{.flows = 2, .manual = 0, .automatic = 2, .missing = 0, .infra = 0};
    const CutOffEnables nothing = cutoffenables(none, -1, false, false);
    EXPECT_FALSE(nothing.cut);
    EXPECT_FALSE(nothing.uncutall);        // no flow cut by hand
    EXPECT_FALSE(nothing.cutall);          // none in the system
    EXPECT_FALSE(nothing.cutinfra);
    EXPECT_FALSE(nothing.deletemissing);
    // Flows without a producer, none of them cut off automatically: nothing to delete.
    const CutOffCounts kept{.flows = 4, .manual = 1, .automatic = 0, .missing = 2, .infra = 0, .deletable = 0};
    EXPECT_FALSE(cutoffenables(kept, 1, false, false).deletemissing);

    const CutOffEnables locked = cutoffenables(some, 1, false, true);
    for (const bool on : {locked.cut, locked.uncut, locked.toggle, locked.cutall, locked.uncutall, locked.cutmissing,
                          locked.automatic, locked.cutinfra, locked.deletemissing})
        EXPECT_FALSE(on);
}

TEST_F(CutOff, RowsAndPrintShowTheStatesWithOrWithoutTheInfraColumn)
{
    EXPECT_EQ(cutoffcell(2, 0, true), "Infra");
    EXPECT_EQ(cutoffcell(3, 0, true), "Cut-off");
    EXPECT_EQ(cutoffcell(2, 0, false), "Cut-off");
    EXPECT_EQ(cutoffcell(1, 4, true), "furnace");
    EXPECT_EQ(cutoffcell(2, 4, true), "yes");
    EXPECT_EQ(cutoffcell(2, 2, true), "-");
    EXPECT_EQ(cutoffcell(2, 2, false), "manual");
    EXPECT_EQ(cutoffcell(3, 3, true), "auto");
    EXPECT_EQ(cutoffcell(0, 3, true), "[W3]");
    const GridData printed = cutoffprinttable();
    EXPECT_EQ(printed.Cells(0, 0), "Economic flow");
    EXPECT_EQ(printed.Cells(1, 0), "Cut off");
    EXPECT_EQ(printed.Cells(1, 1), "-");
    EXPECT_EQ(printed.Cells(1, 2), "manual");
}

// The deletable flows go one at a time from the last; a cancel keeps what went so far, and the
// earlier numbers stay valid throughout.
TEST_F(CutOff, DeletingTheMissingFlowsStepsOverTheSetAndStopsOnCancel)
{
    for (int k = 5; k <= 204; ++k) {
        economic("missing " + std::to_string(k));
        state(k) = 2;
    }
    std::vector<std::int32_t> doomed = deletableflows(findproducers());
    ASSERT_EQ(doomed.size(), 201u);   // slag and the 200; ore is cut by hand
    {
        CancelAfter progress(3);   // pressed while the third flow went: no fourth follows
        progress.startsteps(static_cast<std::uint32_t>(doomed.size()));
        EXPECT_EQ(deleteflows(doomed, progress), 3);
        EXPECT_EQ(progress.stepsdone(), 3u);
    }
    EXPECT_EQ(economicflows->count, 201);
    EXPECT_EQ(economicflows->item(201).name, "missing 201");
    EXPECT_TRUE(status->modified);
    doomed = deletableflows(findproducers());
    CancelAfter never(1000);
    EXPECT_EQ(deleteflows(doomed, never), 198);
    EXPECT_EQ(MainListFixture::names(*economicflows), (std::vector<std::string>{"steel", "ore", "furnace"}));
    EXPECT_EQ(processdata->tmatrix.usedrows, 3u);
    EXPECT_EQ(processdata->tmatrix.getelement(3, 2), 1.0L);   // the furnace's row followed it
    EXPECT_EQ(processdata->tmatrix.getelement(2, 1), -1.5L);  // and ore's stayed
}
