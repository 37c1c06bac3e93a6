// The item manager's item commands without a window, on the small steel project: the field or
// control an Edit opens on, the Reassign items texts and choices, the reports of Check all items
// and the standard items.
#include "shell/itemcommands.h"

#include "model/flowmatching.h"
#include "model/itemoperations.h"
#include "tests/shell/itemmanagerfixture.h"
#include "toolkit/outputsink.h"
#include "tests/toolkit/scopedhook.h"

#include <random>

namespace {

using Lines = std::vector<std::string>;

struct ItemCommands : ItemManagerFixture {
    // The reports and questions below name items with their labels, such as "[G4] coal".
    ItemCommands() { programsettings->includelabels = true; }
};

}  // namespace

TEST_F(ItemCommands, EditOpensOnTheFieldOfTheColumnHeading)
{
    struct Case {
        ItemKind kind;
        const char* heading;
        const char* field;
    };
    // A heading without a field of its own for the kind falls back to "name". The same heading can
    // therefore differ by kind: "Compartment" gives the compartment for an environmental flow but
    // the name for an economic one.
    const Case cases[] = {
        {ItemKind::economicflows, "Code", "code"},          {ItemKind::economicflows, "Cut-off", "cut-off"},
        {ItemKind::economicflows, "Meta-information", "meta-information"},
        {ItemKind::economicflows, "Classes", "class"},      {ItemKind::economicflows, "Compartment", "name"},
        {ItemKind::economicflows, "code", "name"},          // the prefix test minds the case
        {ItemKind::environmentalflows, "Compartment", "compartment"},
        {ItemKind::environmentalflows, "Kind", "name"},     {ItemKind::environmentalflows, "Attributes", "attributes"},
    };
    for (const Case& c : cases) EXPECT_EQ(flowfieldofheading(c.kind, c.heading), c.field) << c.heading;

    using T = EditorTarget;
    struct Target {
        ItemKind kind;
        const char* heading;
        bool multifunctional;
        T target;
    };
    // The flag in the third place matters for the heading "Allocation", which appears with both
    // values. The kind counts as well: "Stage" leads to a control of its own for industries and
    // back to the name for categories.
    const Target targets[] = {
        {ItemKind::alternatives, "Costs", false, T::costs},
        {ItemKind::alternatives, "Reference flow", false, T::referencealternative},
        {ItemKind::alternatives, "Economic outflows", false, T::outflows},
        {ItemKind::alternatives, "Code", false, T::name},
        {ItemKind::processes, "Allocation", true, T::allocation},
        {ItemKind::processes, "Allocation", false, T::name},   // one function: nothing to allocate
        {ItemKind::processes, "Meta-information", false, T::metainformation},
        {ItemKind::processes, "Environmental emissions", false, T::emissions},
        {ItemKind::categories, "Stage", false, T::name},
        {ItemKind::industries, "Stage", false, T::stage},
        {ItemKind::families, "Members", false, T::categoryselection},
        {ItemKind::families, "Total set", false, T::categorytotals},
    };
    for (const Target& t : targets) EXPECT_EQ(editortarget(t.kind, t.heading, t.multifunctional), t.target) << t.heading;
}

TEST_F(ItemCommands, ReassignOffersEveryOtherItemAndTellsWhatARemovalTakes)
{
    EXPECT_EQ(reassignlabel(ItemKind::klasses), "Class is in use. What to do with items that use it?");
    EXPECT_EQ(reassignassigncaption(ItemKind::compartments), "&Assign other compartment");
    // The pairs hold the item number beside the shown text, because leaving out unit 2 makes
    // positions and numbers part ways: the second choice is unit 3.
    const auto choices = reassignchoices(ItemKind::units, 2);
    ASSERT_EQ(choices.size(), 2U);
    EXPECT_EQ(choices[0], (std::pair<std::int32_t, std::string>{1, "[U1] -"}));
    EXPECT_EQ(choices[1], (std::pair<std::int32_t, std::string>{3, "[U3] MJ"}));
    // kg: steel and scrap; MJ: electricity; the class "energy" only electricity.
    EXPECT_EQ(removalquestion(ItemKind::units, 2), "Delete unit [U2] and the 2 items that use it?");
    // One user changes the wording to the singular, where the two users of kg above are counted.
    EXPECT_EQ(removalquestion(ItemKind::klasses, 3), "Delete class [K3] and the item that uses it?");
    // The new region is used by nothing, so there is nothing to ask and the question is empty.
    regions->insertitem(3);
    EXPECT_EQ(removalquestion(ItemKind::regions, 3), "");
}

TEST_F(ItemCommands, TheEconomicFlowReportListsDuplicatesLooseFlowsAndFlowsFromNoProcess)
{
    // Appends a flow and then sets its code and region through the count, which is the number of
    // the item just added. That number is returned unsigned for use as a matrix index. The project
    // starts with three flows, so the first call gives 4.
    const auto add = [](const char* name, std::uint8_t kind, const char* code, std::int32_t region = 1) {
        economic(name, kind, 2, 2);
        economicflows->item(economicflows->count).code = code;
        economicflows->item(economicflows->count).region = region;
        return static_cast<std::uint32_t>(economicflows->count);
    };
    const auto coal = add("coal", 0, "C1");           // G4: bought by the power plant, made by no process
    add("iron", 0, "FE");                              // G5: in no process
    add("coal, hard", 0, "C1");                        // G6: the same code as coal, also in no process
    add("coal, NL", 0, "C1", 2);                       // G7: another region
    const auto slag = add("slag", 1, "");              // W8: put out by the steel production, treated by none
    const auto ash = add("ash", 1, "");                // W9: the same, cut off by hand
    // Ash is put out just as slag is and treated by no process either; this setting alone keeps it
    // out of the last list of the report.
    economicflows->item(static_cast<std::int32_t>(ash)).cutoff = 0;
    // The indices are flow and then process. A negative amount is taken in by the process and a
    // positive one put out, so the power plant takes in coal and the steel production puts out
    // slag and ash.
    processdata->tmatrix.setelement(coal, 2, -1);
    processdata->tmatrix.setelement(slag, 1, 0.2F);
    processdata->tmatrix.setelement(ash, 1, 0.1F);
    // A pair of duplicates gives one line, under the earlier flow. G7 shares the code C1 but not
    // the region, so it is no duplicate. Flows in no process at all, G5 to G7, are not repeated in
    // the last list. For a waste the origin is its treatment, which is why W8 counts there
    // although a process puts it out.
    EXPECT_EQ(checkitems(ItemKind::economicflows),
              (Lines{"Economic flows that appear more than once:",
                     "* [G4] coal (C1) resembles [G6] coal, hard (C1)",
                     "Economic flows that are not attached to any process:", "* [G5] iron", "* [G6] coal, hard",
                     "* [G7] coal, NL[NL]", "Economic flows that come from no process:", "* [G4] coal",
                     "* [W8] slag"}));
}

TEST_F(ItemCommands, AReportWithoutFindingsEndsWithNoProblems)
{
    // The headings are written even when nothing stands under them; "no problems" closes the
    // report only if all of its lists are empty.
    EXPECT_EQ(checkitems(ItemKind::processes),
              (Lines{"Processes that are not attached to any economic flow:", "Processes that provide no function:",
                     "Processes that provide more than one function and are not allocated:", "no problems"}));
    // One item may appear under several headings, as P4 does in the first two lists.
    processes->insertitem(4);   // attached to nothing, so it provides nothing either
    // Putting out a waste is no function, so this amount alone would not bring the power plant
    // into the third list. The steel of the next line does, as a second function beside
    // electricity.
    processdata->tmatrix.setelement(3, 2, 0.5F);   // the power plant also puts out scrap: a waste put out
    processdata->tmatrix.setelement(1, 2, 0.1F);   // and steel: a second function
    EXPECT_EQ(checkitems(ItemKind::processes),
              (Lines{"Processes that are not attached to any economic flow:", "* [P4] new process",
                     "Processes that provide no function:", "* [P4] new process",
                     "Processes that provide more than one function and are not allocated:", "* [P2] power plant"}));
    alternatives->insertitem(3);
    EXPECT_EQ(checkitems(ItemKind::alternatives),
              (Lines{"Alternatives that have no reference flow:", "* [A3] new alternative"}));
}

TEST_F(ItemCommands, TheSimpleListsReportWhatNothingUses)
{
    // The list already holds "-", kg and MJ, so m3 becomes unit 4, the number given to the
    // attribute below, and Bq unit 5.
    named(*units, {"m3", "Bq"});
    attributes->insertitem(1);
    attributes->item(1).name = "volume";
    attributes->item(1).unit = 4;   // m3 measures an attribute: it is in use
    named(*klasses, {"waste"});
    // An attribute keeps its unit in use even when nothing uses the attribute itself: "volume" is
    // reported further down, but m3 is not reported here.
    EXPECT_EQ(checkitems(ItemKind::units), (Lines{"Units that are not used:", "* [U5] Bq"}));
    EXPECT_EQ(checkitems(ItemKind::klasses), (Lines{"Classess that are not used:", "* [K4] waste"}));
    EXPECT_EQ(checkitems(ItemKind::stages), (Lines{"Stages that are not used:", "no problems"}));
    EXPECT_EQ(checkitems(ItemKind::attributes), (Lines{"Attributes that are not used:", "* [B1] volume"}));
    EXPECT_EQ(checkitems(ItemKind::regions), (Lines{"Regions that are not used:", "* [R2] NL"}));
}

TEST_F(ItemCommands, DuplicatesFoundThroughTheHashAreThoseOfThePairwiseRule)
{
    // The standard fixes what mt19937 yields for a given seed, and the remainders are taken by
    // hand instead of through a distribution, whose results may differ between libraries. The 300
    // flows are thus the same in each run.
    std::mt19937 random(7);
    // Seven codes, two regions and three compartments make 42 combinations for 300 flows, so
    // repeats are certain. The empty, blank and "?1" codes are there to see that both ways treat
    // odd codes alike.
    const char* codes[] = {"A", "B", "C", "", " ", "?1", "D"};
    for (int k = 0; k < 300; ++k) {
        environmentalflows->insertitem(environmentalflows->count + 1);
        // The reference is taken after the insertion, through the new count, so it stands for the
        // flow just added.
        Tenvironmentalflow& flow = environmentalflows->item(environmentalflows->count);
        flow.name = "flow " + std::to_string(k);
        flow.code = codes[random() % 7];
        flow.region = static_cast<std::int32_t>(random() % 2) + 1;
        flow.compartment = static_cast<std::int32_t>(random() % 3) + 1;
    }
    Lines expected{"Environmental flows that appear more than once:"};
    for (std::int32_t k = 1; k <= environmentalflows->count; ++k) {
        const Tenvironmentalflow& flow = environmentalflows->item(k);
        // findduplicate gives 0 when there is no match, which the condition reads as false. What
        // counts as a duplicate is left to this function, so the expected list follows the rule if
        // it changes.
        if (const std::int32_t other = findduplicate(*environmentalflows, flow.code, flow.compartment, flow.region, k))
            expected.push_back("* " + environmentalflows->getdisplayname(k) + " (" + flow.code + ") resembles " +
                               environmentalflows->getdisplayname(other) + " (" + environmentalflows->item(other).code + ")");
    }
    // Keeps the comparison from passing on two nearly empty reports: more than 100 lines, the
    // heading included, means at least 100 duplicates.
    ASSERT_GT(expected.size(), 100U);
    // The lines must agree in order as well as in content: flows in ascending number, each beside
    // the same partner that the pairwise search finds.
    EXPECT_EQ(checkitems(ItemKind::environmentalflows), expected);
}

TEST_F(ItemCommands, InsertStandardAppendsTheStandardItemsThroughTheList)
{
    // Deleted from the end, since removing unit 2 first would move unit 3 into its place. Only the
    // "-" of unit 1 is left.
    units->deleteitem(3, 1);
    units->deleteitem(2, 1);
    // The result is the number of items added: seven new units behind the "-" make the eight names
    // below.
    EXPECT_EQ(insertstandarditems(ItemKind::units), 7);
    Lines names;
    for (std::int32_t u = 1; u <= units->count; ++u) names.push_back(units->item(u).name);
    EXPECT_EQ(names, (Lines{"-", "kg", "MJ", "m", "m2", "m3", "ton*km", "Bq"}));
    // Every flow gets a value for each new attribute.
    ASSERT_EQ(attributes->count, 0);
    EXPECT_EQ(insertstandarditems(ItemKind::attributes), 2);
    EXPECT_EQ(attributes->item(2).name, "mass");
    EXPECT_EQ(environmentalflows->item(2).attributevalues.length, 2U);
    // A kind without standard items gives 0 instead of an error.
    EXPECT_EQ(insertstandarditems(ItemKind::processes), 0);
    // standardnames only lists the names, so they can be looked at without changing the project.
    EXPECT_EQ(standardnames(ItemKind::regions).size(), 6U);
}

TEST_F(ItemCommands, PrintProjectWritesThroughTheInstalledWriter)
{
    // Puts what the writer sends into one list in order of arrival. Grids and ends of items leave
    // a word too, so an unexpected call would spoil the comparison at the end.
    struct Recorder : OutputSink {
        Lines lines;
        void writeline(const std::string& text) override { lines.push_back(text); }
        void writegrid(const GridData&) override { lines.emplace_back("grid"); }
        void enditem() override { lines.emplace_back("end"); }
    } sink;
    // Comes before a writer is installed: the call gives false and leaves the sink untouched, as
    // the single line expected at the end confirms.
    EXPECT_FALSE(writeprojectitem('P', 1, sink));
    const ScopedHook<ProjectItemWriter> writer(setprojectitemwriter, [](char kind, std::int32_t index, OutputSink& out) {
        out.writeline(std::string(1, kind) + std::to_string(index));
    });
    EXPECT_TRUE(writeprojectitem('C', 2, sink));
    // The kind and the index reach the writer unchanged, and its output goes to the sink of the
    // caller: 'C' and 2 become "C2".
    EXPECT_EQ(sink.lines, (Lines{"C2"}));
}
