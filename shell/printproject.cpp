/*
 * Turns the user's choices for a project printout into a flat list of steps and carries them out
 * on a sink. refreshprintchoices first brings the ranges in line with the present project;
 * printplan then lists items, page breaks and ends of item, and printexport hands each item to the
 * installed writer. The writers are one shared set, replaced by setprintwriters. The tables, the
 * section sizes and the choices are all indexed by PrintSection, so they must keep its order.
 */
#include "shell/printproject.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "shell/manageproject.h"
#include "toolkit/outputformats.h"

#include <algorithm>
#include <utility>

namespace {

// One line holding the form feed: the destination decides what a new page is.
void pagebreak(OutputSink& sink) { sink.writeline(std::string(1, '\f')); }

// Indexed by PrintSection, as is the table of singulars below; a new section needs an entry at the
// same place in both.
constexpr std::array<const char*, printsectioncount> plurals{"alternatives", "processes", "allocations", "industries",
                                                             "totals",       "categories", "families"};
constexpr std::array<const char*, printsectioncount> singulars{"alternative", "process",  "allocation", "industry",
                                                               "total",       "category", "family"};

std::size_t at(PrintSection section) { return static_cast<std::size_t>(section); }

// Manage project's four pages, each an item.
void writeprojectinformation(OutputSink& sink)
{
    for (std::size_t k = 0; k < managepagecount; ++k) {
        for (const std::string& line : manageprojectlines(static_cast<ManagePage>(k))) sink.writeline(line);
        // The last page gets no end of item, because printplan puts a page break after the project
        // information.
        if (k + 1 < managepagecount) sink.enditem();
    }
}

PrintWriters& installedwriters()
{
    // Created on first use and kept for the whole run. Until other writers are installed only the
    // project information can be written.
    static PrintWriters writers{writeprojectinformation, {}, {}, {}};
    return writers;
}

}  // namespace

const char* sectionplural(PrintSection section) { return plurals[at(section)]; }
const char* sectionsingular(PrintSection section) { return singulars[at(section)]; }

std::vector<std::int32_t> multifunctionalprocesses()
{
    const Tnummatrix& t = processdata->tmatrix;
    // One counter for each process number; index 0 is unused because processes are numbered from
    // 1.
    std::vector<std::int32_t> functional(static_cast<std::size_t>(processes->count) + 1, 0);
    // Here e is the flow and p the process, both numbered from 1, whereas `items` starts at 0. The
    // two bounds skip entries that lie beyond the present lists.
    t.forEachEntry([&](std::uint32_t e, std::uint32_t p, long double v) {
        if (p < functional.size() && static_cast<std::int32_t>(e) <= economicflows->count &&
            isfunctionalentry(economicflows->items[e - 1].kind, v))
            ++functional[p];
    });
    std::vector<std::int32_t> list;
    // Walking the process numbers upwards gives list order whatever order the entries came in.
    // With 1, 2 and 3 functional flows in processes 1, 2 and 3, the result is 2 and 3.
    for (std::int32_t p = 1; p <= processes->count; ++p)
        if (functional[static_cast<std::size_t>(p)] >= 2) list.push_back(p);
    return list;
}

std::array<std::int32_t, printsectioncount> printsectionsizes()
{
    return {alternatives->count,
            processes->count,
            static_cast<std::int32_t>(multifunctionalprocesses().size()),
            industries->count,
            totals->count,
            categories->count,
            families->count};
}

SectionView refreshsection(SectionRange& range, std::int32_t n, std::int32_t frommax)
{
    SectionView view;
    // A maximum of at least 1 keeps the bounds of std::clamp in order, which it requires.
    view.frommax = std::max(frommax, 1);
    view.tomax = std::max(n, 1);
    // Must come before the switch, so that an empty section takes the `none` branch whatever the
    // user had chosen.
    if (n == 0) {
        range.choice = SectionChoice::none;
        view.groupenabled = false;
    }
    switch (range.choice) {
    case SectionChoice::none:
        range.from = 1;
        range.to = 0;
        view.spinmin = view.frommax = view.tomax = 0;
        view.newpageenabled = false;
        break;
    case SectionChoice::all:
        range.from = 1;
        range.to = n;
        break;
    case SectionChoice::selection:
        view.spinsenabled = true;
        // `none` leaves 1 to 0, so changing to a selection starts with the whole section: with n =
        // 5 the range becomes 1 to 5.
        if (range.from == 0) range.from = 1;
        if (range.to == 0) range.to = n;
        // What a spin box between its minimum and maximum would hold.
        range.from = std::clamp(range.from, 1, view.frommax);
        // From and To are limited separately, so From may stay above To. With 5 items, 7 to 3
        // becomes 5 to 3, which rangeitems counts as 0.
        range.to = std::clamp(range.to, 1, view.tomax);
        break;
    }
    return view;
}

std::array<SectionView, printsectioncount> refreshprintchoices(PrintChoices& choices)
{
    const std::array<std::int32_t, printsectioncount> sizes = printsectionsizes();
    std::array<SectionView, printsectioncount> views{};
    for (std::size_t s = 0; s < printsectioncount; ++s) {
        // Allocations take their From limit from the number of processes, while To is limited by
        // the number of multifunctional ones.
        const std::int32_t frommax = s == at(PrintSection::allocations) ? processes->count : sizes[s];
        views[s] = refreshsection(choices.sections[s], sizes[s], frommax);
    }
    return views;
}

std::int32_t rangeitems(const SectionRange& range) { return std::max(0, range.to - range.from + 1); }

std::int32_t printitemcount(const PrintChoices& choices)
{
    // The project information counts as one item although it writes several pages.
    std::int32_t n = choices.projectinformation ? 1 : 0;
    for (const SectionRange& range : choices.sections) n += rangeitems(range);
    return n;
}

std::string printprojectcaption(std::int32_t items)
{
    std::string caption = "Print project";
    if (items > 0) caption += " (" + std::to_string(items) + " items)";
    return caption;
}

std::vector<PrintStep> printplan(const PrintChoices& choices)
{
    using Kind = PrintStep::Kind;
    std::vector<PrintStep> plan;
    if (choices.projectinformation) {
        plan.push_back({Kind::projectinformation});
        // Carries number 0, as do the breaks that close a section; printexport tells them by it
        // from the breaks between items.
        plan.push_back({Kind::pagebreak});
    }
    for (std::size_t s = 0; s < printsectioncount; ++s) {
        const SectionRange& range = choices.sections[s];
        // Skips the "No" sections, whose To is 0, so they leave no page break behind.
        if (range.to < 1) continue;
        const auto section = static_cast<PrintSection>(s);
        for (std::int32_t k = range.from; k <= range.to; ++k) {
            plan.push_back({Kind::item, section, k});
            // The last item ends with an end of item even with new pages, because the section's
            // closing break follows. Alternatives 1 to 2 with new pages give: item 1, page break,
            // item 2, end of item, page break.
            plan.push_back({range.newpage && k != range.to ? Kind::pagebreak : Kind::enditem, section, k});
        }
        if (section != PrintSection::families) plan.push_back({Kind::pagebreak, section});
    }
    return plan;
}

// The caller gets the former writers back and can put them in force again later.
PrintWriters setprintwriters(PrintWriters writers) { return std::exchange(installedwriters(), std::move(writers)); }
const PrintWriters& printwriters() { return installedwriters(); }

char sectionkind(PrintSection section)
{
    switch (section) {
    case PrintSection::alternatives: return 'A';
    case PrintSection::processes: return 'P';
    case PrintSection::industries: return 'I';
    case PrintSection::totals: return 'T';
    case PrintSection::categories: return 'C';
    default: return 0;
    }
}

namespace {

// Whether the writer of a section is installed.
bool canwrite(const PrintWriters& w, PrintSection section)
{
    switch (section) {
    case PrintSection::allocations: return static_cast<bool>(w.allocation);
    case PrintSection::families: return static_cast<bool>(w.family);
    default: return static_cast<bool>(w.itemeditor);
    }
}

}  // namespace

void printexport(const PrintChoices& choices, OutputSink& sink)
{
    // This refers to the shared set and is no copy, so the writers should not be replaced while a
    // printout runs.
    const PrintWriters& w = printwriters();
    std::vector<std::int32_t> allocated;   // found once, when Allocations print
    if (choices.sections[at(PrintSection::allocations)].to >= 1) allocated = multifunctionalprocesses();
    std::array<bool, printsectioncount> leftout{};
    for (const PrintStep& step : printplan(choices)) {
        switch (step.kind) {
        case PrintStep::Kind::projectinformation:
            // Without this writer nothing is written and no notice is given, yet the page break
            // after it still comes.
            if (w.projectinformation) w.projectinformation(sink);
            break;
        case PrintStep::Kind::pagebreak:   // a left-out section keeps only its closing break
            // For industries 1 to 3 without an item editor the output is one notice and one page
            // break; the breaks and ends belonging to the items are dropped.
            if (step.number == 0 || !leftout[at(step.section)]) pagebreak(sink);
            break;
        case PrintStep::Kind::enditem:
            if (!leftout[at(step.section)]) sink.enditem();
            break;
        case PrintStep::Kind::item:
            if (!canwrite(w, step.section)) {
                // The notice appears at the first item of the section; the flag set below silences
                // it for the rest. It also works for the steps that end an item, since those come
                // after the item in the plan.
                if (!leftout[at(step.section)])
                    sink.writeline(std::string("The ") + sectionplural(step.section) +
                                   " are left out: their printout is not available.");
                leftout[at(step.section)] = true;
            } else if (step.section == PrintSection::allocations) {
                // The step holds a place in the list, not a process number: if processes 2, 5 and
                // 9 are multifunctional, number 2 prints process 5. The bounds skip numbers
                // outside that list, for choices that were not refreshed.
                if (step.number >= 1 && step.number <= static_cast<std::int32_t>(allocated.size()))
                    w.allocation(sink, allocated[static_cast<std::size_t>(step.number - 1)]);
            } else if (step.section == PrintSection::families) {
                w.family(sink, step.number);
            } else {
                w.itemeditor(sink, sectionkind(step.section), step.number);
            }
            break;
        }
    }
}
