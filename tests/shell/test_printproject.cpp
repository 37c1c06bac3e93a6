/*
 * Checks how the choices for a project printout become ranges, item counts and lines of output. A
 * test sets the choices, has refreshprintchoices fit the ranges to the items in the project, and
 * then prints into a sink that records the lines. The writers that render the items are shared by
 * the whole program, so the fixture installs short ones that only name their item and puts the old
 * ones back at its end. The last test works without that fixture and runs the project information
 * writer already in force.
 */
#include "shell/printproject.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "tests/shell/recordingsink.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

template <class List>
void additems(List& list, int n)
{
    // Positions count from 1, so count + 1 appends, and count is read again on each pass because
    // the list has grown.
    for (int k = 0; k < n; ++k) list.insertitem(list.count + 1);
}

// Puts back the writers in force when it was made.
struct ScopedWriters {
    PrintWriters old = printwriters();
    ~ScopedWriters() { setprintwriters(old); }
};

// Seven processes of which 4 and 7 deliver two goods; three alternatives, two totals, no industries.
struct PrintProject : InstalledProject {
    // Members are built before the constructor's body runs, so the old writers are saved before
    // the body replaces them. They are put back before the base class takes the project down.
    ScopedWriters writers;

    PrintProject()
    {
        additems(*economicflows, 2);
        additems(*processes, 7);
        additems(*alternatives, 3);
        additems(*totals, 2);
        additems(*categories, 1);
        additems(*families, 1);
        // Every process delivers flow 1, which alone makes none of them multifunctional. The
        // positive amounts of flow 2 below give 4 and 7 their second good.
        for (std::uint32_t p = 1; p <= 7; ++p) processdata->tmatrix.setelement(1, p, 1);
        processdata->tmatrix.setelement(2, 4, 2);
        processdata->tmatrix.setelement(2, 7, 3);
        processdata->tmatrix.setelement(2, 5, -1);   // an input: not a function
        // Each writer names what it was asked for.
        setprintwriters({[](OutputSink& s) { s.writeline("project"); },
                         [](OutputSink& s, char kind, std::int32_t i) { s.writeline(kind + std::to_string(i)); },
                         [](OutputSink& s, std::int32_t p) { s.writeline("allocation of P" + std::to_string(p)); },
                         [](OutputSink& s, std::int32_t f) { s.writeline("F" + std::to_string(f)); }});
    }

    // Returns a reference into choices, so a test changes the section in place. The enum value
    // serves as the index.
    SectionRange& section(PrintSection s) { return choices.sections[static_cast<std::size_t>(s)]; }
    // Each call has a sink of its own and returns the lines of that run alone. The choices are
    // printed as they stand, so a test calls refreshprintchoices first.
    std::vector<std::string> print()
    {
        RecordingSink sink;
        printexport(choices, sink);
        return sink.lines;
    }

    PrintChoices choices;
};

TEST(printproject, SectionsCountTheirItemsAndTheCaptionSaysHowMany)
{
    PrintProject p;
    p.choices.projectinformation = true;
    p.section(PrintSection::alternatives).choice = SectionChoice::all;
    p.section(PrintSection::totals).choice = SectionChoice::selection;
    p.section(PrintSection::totals).from = 0;   // as a section just switched from "No" holds it
    p.section(PrintSection::totals).to = 0;
    // The call changes the ranges inside choices and returns what the dialog should show for each
    // section.
    const auto views = refreshprintchoices(p.choices);
    EXPECT_EQ(p.section(PrintSection::alternatives).to, 3);
    // A selection starts with the whole range.
    EXPECT_EQ(p.section(PrintSection::totals).from, 1);
    EXPECT_EQ(p.section(PrintSection::totals).to, 2);
    EXPECT_TRUE(views[static_cast<std::size_t>(PrintSection::totals)].spinsenabled);
    // Without industries the section is disabled on "No"; a "No" section keeps From 1 To 0 and
    // counts nothing, though a 0 .. 0 spin box could not show the 1.
    const SectionView& industries = views[static_cast<std::size_t>(PrintSection::industries)];
    EXPECT_FALSE(industries.groupenabled);
    EXPECT_EQ(p.section(PrintSection::industries).choice, SectionChoice::none);
    EXPECT_EQ(p.section(PrintSection::processes).from, 1);
    EXPECT_EQ(p.section(PrintSection::processes).to, 0);
    EXPECT_EQ(rangeitems(p.section(PrintSection::processes)), 0);
    // Three alternatives, two totals and one for the project information make 6.
    EXPECT_EQ(printitemcount(p.choices), 3 + 2 + 1);
    EXPECT_EQ(printprojectcaption(4), "Print project (4 items)");
    EXPECT_EQ(printprojectcaption(0), "Print project");
}

// Both ends belong to the range, so 2..5 holds 5 - 2 + 1 = 4 items. For 3..1 the same sum gives
// -1, which has to come out as 0.
TEST(printproject, RangesCountNothingWhenFromPassesTo)
{
    const struct {
        std::int32_t from, to, items;
    } cases[] = {{1, 0, 0}, {3, 1, 0}, {2, 2, 1}, {2, 5, 4}};
    for (const auto& c : cases) {
        SectionRange range{SectionChoice::selection, c.from, c.to};
        EXPECT_EQ(rangeitems(range), c.items) << c.from << ".." << c.to;
    }
}

TEST(printproject, AllAllocationsPrintTheMultifunctionalProcessesOnly)
{
    PrintProject p;
    EXPECT_EQ(multifunctionalprocesses(), (std::vector<std::int32_t>{4, 7}));
    p.section(PrintSection::allocations).choice = SectionChoice::all;
    refreshprintchoices(p.choices);
    // Process 5 is missing because its amount of flow 2 is negative. Each allocation closes with
    // an end, and the section with a single page break.
    EXPECT_EQ(p.print(), (std::vector<std::string>{"allocation of P4", "<end>", "allocation of P7", "<end>", "<page>"}));
}

TEST(printproject, NewPageForEveryItemBreaksBetweenItemsAndAfterTheSection)
{
    PrintProject p;
    p.choices.projectinformation = true;
    SectionRange& processes = p.section(PrintSection::processes);
    // The last value asks for a new page per item: P2 and P3 are then followed by a page break
    // instead of an end. P4, the last one, gets its end and then the break that closes the
    // section.
    processes = {SectionChoice::selection, 2, 4, true};
    p.section(PrintSection::families).choice = SectionChoice::all;
    refreshprintchoices(p.choices);
    EXPECT_EQ(p.print(), (std::vector<std::string>{"project", "<page>", "P2", "<page>", "P3", "<page>", "P4", "<end>",
                                                   "<page>", "F1", "<end>"}));
}

TEST(printproject, ASectionWithoutItsWriterIsLeftOutWithALine)
{
    PrintProject p;
    PrintWriters w = printwriters();
    // Only the copy loses its item writer until it is installed on the next line. The fixture
    // still restores the writers it saved at the start.
    w.itemeditor = {};
    setprintwriters(w);
    // The section holds three items, yet the notice is expected once for the whole section.
    p.section(PrintSection::alternatives) = {SectionChoice::all, 1, 3, true};
    refreshprintchoices(p.choices);
    EXPECT_EQ(p.print(),
              (std::vector<std::string>{"The alternatives are left out: their printout is not available.", "<page>"}));
}

TEST(printproject, TheProjectInformationIsManageProjectsFourPages)
{
    InstalledProject project;
    RecordingSink sink;
    printwriters().projectinformation(sink);
    // Three ends separate four pages; the last page has none after it.
    EXPECT_EQ(std::count(sink.lines.begin(), sink.lines.end(), "<end>"), 3);
    EXPECT_GT(sink.lines.size(), 8U);
}

}  // namespace
