/*
 * Holds the logic behind saving a project under another name, in another version or with part of
 * its items; writing the file is not done here. A SaveSpecialState carries the user's entries:
 * startsavespecial() fills it, browsed() and refreshsavespecial() adjust it, and the latter
 * derives from it what the window enables. savespecialwarning() then gives the text to confirm and
 * acceptsavespecial() the final choice. Supplychain does the hardest part: it follows an
 * alternative's demand back through its makers to find what a selection drops. The functions read
 * the global lists and matrices of the open project, where items count from 1, while selection
 * entries count from 0.
 */
#include "shell/savespecial.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "shell/detail/someof.h"
#include "shell/projectcommands.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <deque>
#include <map>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Calls f on the global list that belongs to `list`. The lists differ in type, so f must be
// generic, and its result must have the same type for all of them, as one return type is deduced
// from every branch.
template <class F>
decltype(auto) onlist(SelectionList list, F f)
{
    switch (list) {
    case SelectionList::alternatives: return f(*alternatives);
    case SelectionList::processes: return f(*processes);
    case SelectionList::categories: return f(*categories);
    case SelectionList::totals: return f(*totals);
    case SelectionList::families: return f(*families);
    default: return f(*industries);
    }
}

constexpr std::array<SelectionList, selectionlistcount> everylist{
    SelectionList::alternatives, SelectionList::processes, SelectionList::categories,
    SelectionList::totals,       SelectionList::families,  SelectionList::industries};

// An empty folder stays empty: a slash added to it would turn a relative name into one at the
// root.
std::string withslash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::vector<bool>& selectionentries(Tsaveselection& s, SelectionList list)
{
    switch (list) {
    case SelectionList::alternatives: return s.alternatives;
    case SelectionList::processes: return s.processes;
    case SelectionList::categories: return s.categories;
    case SelectionList::totals: return s.totals;
    case SelectionList::families: return s.families;
    default: return s.industries;
    }
}

// The cast just reuses the switch above, which writes nothing, and the result is const again for
// the caller.
const std::vector<bool>& selectionentries(const Tsaveselection& s, SelectionList list)
{
    return selectionentries(const_cast<Tsaveselection&>(s), list);
}

const char* selectioncaption(SelectionList list)
{
    // Indexed by the numeric value of SelectionList, so the order must follow the enum. A value
    // outside it makes at() throw.
    static constexpr std::array<const char*, selectionlistcount> captions{
        "Alternatives", "Processes", "Categories", "Totals", "Families", "Industries"};
    return captions.at(static_cast<std::size_t>(list));
}

std::int32_t selectionitemcount(SelectionList list)
{
    return onlist(list, [](const auto& items) { return items.count; });
}

std::string selectionitemname(SelectionList list, std::int32_t i)
{
    return onlist(list, [i](const auto& items) { return items.getdisplayname(i); });
}

// With sizes switched on, 12 processes give "Processes (12)"; an empty list shows its bare
// caption, without "(0)".
std::string selectiontabcaption(SelectionList list)
{
    const std::int32_t n = selectionitemcount(list);
    std::string caption = selectioncaption(list);
    if (programsettings->includesizes && n > 0) caption += " (" + std::to_string(n) + ")";
    return caption;
}

// Starts with everything chosen. The entries are sized by the item counts of this moment, entry k
// - 1 for item k; items added later would lie past the end and count as not chosen.
SaveSpecialState startsavespecial()
{
    SaveSpecialState state;
    state.folder = programsettings->path;
    state.filename = projectdata->project.name;
    for (const SelectionList list : everylist)
        selectionentries(state.chosen, list).assign(static_cast<std::size_t>(selectionitemcount(list)), true);
    return state;
}

// The absolute, normalized path the state stands for. Folder "/data/lca" with the name
// "../new/a.dat" gives "/data/new/a.dat"; an absolute name ignores the folder. An empty name gives
// an empty string, which refreshsavespecial() takes as "no target". The error codes keep the
// filesystem calls from throwing on a bad folder.
std::string resolvedname(const SaveSpecialState& state)
{
    if (state.filename.empty()) return {};
    const fs::path name(state.filename);
    if (name.is_absolute()) return name.lexically_normal().string();
    std::error_code ec;
    const fs::path folder = state.folder.empty() ? fs::current_path(ec) : fs::absolute(state.folder, ec);
    return (folder / name).lexically_normal().string();
}

// Derives the window's state from the entries, to be called after each change. It also writes
// state.overwrite, so the caller must show that value again. `namechanged` tells a new name apart
// from other changes, such as the user's own click on the overwrite choice.
SaveSpecialView refreshsavespecial(SaveSpecialState& state, bool namechanged)
{
    SaveSpecialView view;
    std::error_code ec;
    const std::string target = resolvedname(state);
    // Only a file can be written over: a name that stands for a folder ("/", "data/") is no
    // file at all, and the edit stays open so that the user can go on typing.
    const bool exists = isexistingfile(target);
    const bool folder = !target.empty() && (!fs::path(target).has_filename() || fs::is_directory(target, ec));
    // A new name that meets an existing file switches overwriting on. Without a name change the
    // user's choice stands, otherwise switching it off would be undone at once.
    if (exists && namechanged) state.overwrite = true;
    if (!exists) state.overwrite = false;
    view.overwriteenabled = exists;
    // While overwriting is on, the name is locked; switching it off opens the edit again but
    // disables OK until the name no longer meets an existing file.
    view.fileenabled = !state.overwrite;
    view.okenabled = !target.empty() && !folder && (!exists || state.overwrite);
    if (!target.empty()) view.folder = fs::path(target).parent_path().string();
    // The name of a new, unnamed project is not accepted as a target. This must come after the
    // general rules because it overrides them: the edit is open for a real name and OK stays off.
    if (state.filename == newprojectname(programsettings->clientedition)) {
        state.overwrite = false;
        view.overwriteenabled = false;
        view.fileenabled = true;
        view.okenabled = false;
    }
    view.wide = state.selection;
    if (state.selection) {
        bool any = false;
        // Counts the chosen items of each list for display. A selection with nothing chosen in any
        // list would save an empty project, so OK goes off; this can only take OK away, not grant
        // it.
        for (std::size_t k = 0; k < selectionlistcount; ++k) {
            const auto& entries = selectionentries(state.chosen, static_cast<SelectionList>(k));
            view.counts[k] = static_cast<std::uint32_t>(std::count(entries.begin(), entries.end(), true));
            any = any || view.counts[k] > 0;
        }
        if (!any) view.okenabled = false;
    }
    return view;
}

// The braces fill SaveSpecialChoice by position: file, version, selection flag, entries. The
// entries go along even when the flag is off, so a reader must test the flag first.
SaveSpecialChoice acceptsavespecial(const SaveSpecialState& state)
{
    const std::string file = resolvedname(state);
    usefolderof(file);
    return {file, state.version, state.selection, state.chosen};
}

// Starts from the request of an ordinary project save and replaces just the initial path. Unlike
// in resolvedname(), the path is not made absolute or normalized.
FileRequest savespecialrequest(const SaveSpecialState& state)
{
    FileRequest request = projectsaverequest();
    const fs::path name(state.filename);
    request.initialpath = name.is_absolute() ? state.filename : withslash(state.folder) + state.filename;
    return request;
}

// Keeps the picked name as it came, and remembers its folder for a bare name typed later. A name
// without a folder part leaves the former folder in place.
void browsed(SaveSpecialState& state, const std::string& filename)
{
    state.filename = filename;
    const std::string folder = fs::path(filename).parent_path().string();
    if (!folder.empty()) state.folder = withslash(folder);
}

const std::vector<std::string>& saveversiontexts()
{
    static const std::vector<std::string> versions{"3.0", "3.1", "3.2", "3.3", "4.0", "4.2", "4.3", "5.0", "5.1"};
    return versions;
}

namespace {

// Item numbers count from 1, entries from 0. Any number outside the entries is not chosen: with
// {true, false}, item 1 is chosen, 2 and 3 are not.
bool chosen(const std::vector<bool>& entries, std::int32_t i)
{
    return i >= 1 && static_cast<std::size_t>(i) <= entries.size() && entries[static_cast<std::size_t>(i - 1)];
}

// The processes whose entry in a flow's row is functional (a product made, a waste treated),
// for every flow at once.
std::vector<std::vector<std::int32_t>> producersofflows()
{
    // Indexed by flow number, so slot 0 stays unused. The matrix is walked once by column, which
    // spares a search through all processes for each flow met later.
    std::vector<std::vector<std::int32_t>> producers(static_cast<std::size_t>(economicflows->count) + 1);
    const Tnummatrix& t = processdata->tmatrix;
    // Matrix and list may differ in size, so both the used columns and the item count bound the
    // loop; rows are checked against the flow count in the same way.
    for (std::uint32_t p = 1; p <= t.usedcolumns && p <= static_cast<std::uint32_t>(processes->count); ++p)
        t.forEachInColumn(p, [&](std::uint32_t e, std::uint32_t, long double v) {
            if (e <= static_cast<std::uint32_t>(economicflows->count) &&
                isfunctionalentry(economicflows->items[e - 1].kind, v))
                producers[e].push_back(static_cast<std::int32_t>(p));
        });
    return producers;
}

// The columns of the system, processes and industries, as the calculation builds its technology
// matrix from the blocks the project has on: who makes each economic flow and each industry's
// output, and what each column takes in. A column is needed when an alternative's demand reaches
// it through what it makes; it then needs what it takes in.
class Supplychain {
public:
    // Collects the makers once, so that leftout() can run for many alternatives. The links between
    // processes and industries count only when both main blocks, A11 and A22, are on as well as
    // the linking block itself.
    Supplychain()
        : m_processes(projectdata->blockA11), m_industries(projectdata->blockA22),
          m_economicinputs(projectdata->blockA11 && projectdata->blockA22 && projectdata->blockA12),
          m_industryinputs(projectdata->blockA11 && projectdata->blockA22 && projectdata->blockA21),
          m_flows(static_cast<std::size_t>(economicflows->count) + 1),
          m_outputs(static_cast<std::size_t>(industries->count) + 1)
    {
        // With processes off, the table keeps its empty rows, so a lookup by flow number still
        // stays within bounds.
        if (m_processes) m_flows = producersofflows();
        const auto industrycount = static_cast<std::uint32_t>(industries->count);
        if (m_industries) {
            // Industry row j: industry column k makes it where 1 - t(j, j) or -t(j, k) is positive.
            const Tnummatrix& t = industrydata->tmatrix;
            // The diagonal holds an industry's use of its own output: 0.2 leaves 0.8 and makes it
            // a maker, 1.2 leaves -0.2 and does not. Outside the used part of the matrix the entry
            // counts as 0, which leaves 1.
            for (std::uint32_t j = 1; j <= industrycount; ++j)
                if (j > t.usedrows || j > t.usedcolumns || 1 - t.getelement(j, j) > 0) m_industrymakers[j].push_back(j);
            t.forEachEntry([&](std::uint32_t j, std::uint32_t k, long double v) {
                if (j != k && j <= industrycount && k <= industrycount && v < 0) m_industrymakers[j].push_back(k);
            });
        }
        // In this matrix the sign decides: a positive entry means that process p makes output j, a
        // negative one that it takes it in, as takesin() reads it.
        if (m_industryinputs)
            processdata->hmatrix.forEachEntry([&](std::uint32_t j, std::uint32_t p, long double v) {
                if (j <= industrycount && p <= static_cast<std::uint32_t>(processes->count) && v > 0)
                    m_outputs[j].push_back(static_cast<std::int32_t>(p));
            });
        if (m_economicinputs)
            industrydata->hmatrix.forEachEntry([&](std::uint32_t e, std::uint32_t i, long double v) {
                if (e <= static_cast<std::uint32_t>(economicflows->count) && i <= industrycount &&
                    isfunctionalentry(economicflows->items[e - 1].kind, v))
                    m_flowindustries[e].push_back(static_cast<std::int32_t>(i));
            });
    }

    // What alternative a needs and the selection leaves out, as "[P3] electricity" and
    // "[I1] steel industry", in the order the chain reaches them.
    std::vector<std::string> leftout(std::int32_t a, const Tsaveselection& selection)
    {
        // Fresh marks for each call, as each alternative is followed on its own. They are sized
        // count + 1 to be indexed by item number.
        std::vector<char> flowseen(static_cast<std::size_t>(economicflows->count) + 1, 0);
        std::vector<char> outputseen(static_cast<std::size_t>(industries->count) + 1, 0);
        std::vector<char> processseen(static_cast<std::size_t>(processes->count) + 1, 0);
        std::vector<char> industryseen(static_cast<std::size_t>(industries->count) + 1, 0);
        // Rows to follow: an economic flow (> 0) or the output of industry -j.
        std::deque<std::int32_t> rows;
        std::vector<std::string> missing;
        const auto needflow = [&](std::int32_t e) {
            // The mark also ends loops: a flow needed somewhere in its own making is queued once.
            // Number 0, which the table of equivalent flows may give, is no flow and is turned
            // away here.
            if (!m_processes || e < 1 || e > economicflows->count || flowseen[static_cast<std::size_t>(e)]) return;
            // A flow whose cutoff field is 0 is marked as seen but not queued, so nothing behind
            // it is reported as needed.
            flowseen[static_cast<std::size_t>(e)] = 1;
            // The calculation takes a flow cut off by hand as it is, without its producers.
            if (economicflows->items[static_cast<std::size_t>(e - 1)].cutoff != 0) rows.push_back(e);
        };
        const auto needoutput = [&](std::int32_t j) {
            if (!m_industries || j < 1 || j > industries->count || outputseen[static_cast<std::size_t>(j)]) return;
            outputseen[static_cast<std::size_t>(j)] = 1;
            // The sign keeps both kinds of row apart in one queue. As j is at least 1, no output
            // can be mistaken for a flow.
            rows.push_back(-j);
        };
        // Column a holds what alternative a asks for: economic flows in this matrix, outputs of
        // industries in the next. Any entry other than 0 counts, whatever its sign.
        const Tnummatrix& demand = alternativedata->fmatrix;
        if (static_cast<std::uint32_t>(a) <= demand.usedcolumns)
            demand.forEachInColumn(static_cast<std::uint32_t>(a), [&](std::uint32_t e, std::uint32_t, long double v) {
                if (v != 0) needflow(static_cast<std::int32_t>(e));
            });
        const Tnummatrix& industrydemand = alternativedata->ymatrix;
        if (static_cast<std::uint32_t>(a) <= industrydemand.usedcolumns)
            industrydemand.forEachInColumn(static_cast<std::uint32_t>(a),
                                           [&](std::uint32_t j, std::uint32_t, long double v) {
                                               if (v != 0) needoutput(static_cast<std::int32_t>(j));
                                           });
        // Reports the process if the selection lacks it, and follows its inputs either way, so
        // that items further up the chain are found behind one that is left out.
        const auto process = [&](std::int32_t p) {
            if (processseen[static_cast<std::size_t>(p)]) return;
            processseen[static_cast<std::size_t>(p)] = 1;
            if (!chosen(selection.processes, p))
                missing.push_back(processes->getlabel(p) + " " + processes->item(p).name);
            takesin(p, needflow, needoutput);
        };
        const auto industry = [&](std::int32_t i) {
            if (industryseen[static_cast<std::size_t>(i)]) return;
            industryseen[static_cast<std::size_t>(i)] = 1;
            if (!chosen(selection.industries, i))
                missing.push_back(industries->getlabel(i) + " " + industries->item(i).name);
            industrytakesin(i, needflow, needoutput);
        };
        // First in, first out, so the nearest items come first. If the alternative asks for flow
        // 5, made by process 3, which takes in flow 2, made by process 7, and both processes are
        // left out, the result names process 3 and then 7. Each row enters the queue at most once,
        // so the loop ends.
        while (!rows.empty()) {
            const std::int32_t row = rows.front();
            rows.pop_front();
            if (row > 0) {
                for (const std::int32_t p : m_flows[static_cast<std::size_t>(row)]) process(p);
                // The map has keys just for flows that some industry makes; find() looks without
                // adding an empty entry, as operator[] would.
                if (const auto at = m_flowindustries.find(row); at != m_flowindustries.end())
                    for (const std::int32_t i : at->second) industry(i);
            } else {
                const auto j = static_cast<std::uint32_t>(-row);
                if (const auto at = m_industrymakers.find(j); at != m_industrymakers.end())
                    for (const std::uint32_t k : at->second) industry(static_cast<std::int32_t>(k));
                for (const std::int32_t p : m_outputs[j]) process(p);
            }
        }
        return missing;
    }

private:
    // What process p takes in: economic flows (and, under substitution, the flows its
    // co-products count as) and the outputs of industries.
    template <class Flow, class Output>
    void takesin(std::int32_t p, Flow needflow, Output needoutput) const
    {
        const Tnummatrix& t = processdata->tmatrix;
        // Only under substitution does a functional entry lead further; with other methods what a
        // process makes asks for nothing.
        const bool substitutes = processes->item(p).allocationmethod == allocationsubstitution;
        if (static_cast<std::uint32_t>(p) <= t.usedcolumns)
            t.forEachInColumn(static_cast<std::uint32_t>(p), [&](std::uint32_t g, std::uint32_t, long double v) {
                const auto f = static_cast<std::int32_t>(g);
                if (f > economicflows->count || v == 0) return;
                if (!isfunctionalentry(economicflows->items[static_cast<std::size_t>(f - 1)].kind, v)) {
                    needflow(f);
                } else if (substitutes) {
                    // The co-product counts as its equivalent flow, whose producer it replaces.
                    const Tcountmatrix& equivalent = allocationdata->equivalentflow;
                    // The table may be smaller than the process matrix, so both indexes are
                    // checked before the read.
                    if (g <= equivalent.usedrows && static_cast<std::uint32_t>(p) <= equivalent.usedcolumns)
                        needflow(static_cast<std::int32_t>(equivalent.getelement(g, static_cast<std::uint32_t>(p))));
                }
            });
        const Tnummatrix& h = processdata->hmatrix;
        if (m_industryinputs && static_cast<std::uint32_t>(p) <= h.usedcolumns)
            h.forEachInColumn(static_cast<std::uint32_t>(p), [&](std::uint32_t j, std::uint32_t, long double v) {
                if (v < 0) needoutput(static_cast<std::int32_t>(j));
            });
    }
    // What industry i takes in: economic flows (from processes) and other industries' outputs.
    template <class Flow, class Output>
    void industrytakesin(std::int32_t i, Flow needflow, Output needoutput) const
    {
        const auto column = static_cast<std::uint32_t>(i);
        const Tnummatrix& h = industrydata->hmatrix;
        if (m_economicinputs && column <= h.usedcolumns)
            h.forEachInColumn(column, [&](std::uint32_t e, std::uint32_t, long double v) {
                const auto f = static_cast<std::int32_t>(e);
                if (f <= economicflows->count && v != 0 &&
                    !isfunctionalentry(economicflows->items[static_cast<std::size_t>(f - 1)].kind, v))
                    needflow(f);
            });
        const Tnummatrix& t = industrydata->tmatrix;
        // Mirrors the constructor's signs: a positive entry off the diagonal is an intake, a
        // negative one something made. The diagonal is the industry's own use and leads to no
        // other column. No block flag is tested, since needoutput() turns every row away when
        // industries are off.
        if (column <= t.usedcolumns)
            t.forEachInColumn(column, [&](std::uint32_t j, std::uint32_t, long double v) {
                if (j != column && v > 0) needoutput(static_cast<std::int32_t>(j));
            });
    }

    // Copied from the project when the object is made. The maker tables below date from then too,
    // while takesin() and industrytakesin() read the matrices directly, so an object must not
    // outlive a change to the project.
    bool m_processes, m_industries, m_economicinputs, m_industryinputs;
    std::vector<std::vector<std::int32_t>> m_flows;                      // flow e: the processes that make it
    std::map<std::int32_t, std::vector<std::int32_t>> m_flowindustries;  // flow e: the industries that make it
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_industrymakers;   // output j: the industries that make it
    std::vector<std::vector<std::int32_t>> m_outputs;                    // output j: the processes that make it
};

}  // namespace

// One line for each chosen alternative that misses something, with its label, its name and the
// items left out; an empty result means the selection is complete for them.
std::vector<std::string> neededitemsleftout(const Tsaveselection& selection)
{
    std::vector<std::string> lines;
    const auto all = [](const std::vector<bool>& entries, std::int32_t count) {
        return entries.size() >= static_cast<std::size_t>(count) &&
               std::all_of(entries.begin(), entries.end(), [](bool b) { return b; });
    };
    // Nothing can be missing when all processes and industries are chosen, so the chain need not
    // be built. Entries shorter than the item count do not pass as "all", because the items past
    // their end count as not chosen.
    if (all(selection.processes, processes->count) && all(selection.industries, industries->count)) return lines;
    Supplychain chain;
    for (std::int32_t a = 1; a <= alternatives->count; ++a) {
        if (!chosen(selection.alternatives, a)) continue;
        const std::vector<std::string> missing = chain.leftout(a, selection);
        if (!missing.empty())
            lines.push_back(alternatives->getlabel(a) + " " + alternatives->item(a).name + ": " +
                            detail::someof(missing, 8));
    }
    return lines;
}

// Joins two independent warnings, on needed items left out and on data the version cannot hold,
// and closes with one question. An empty text means there is nothing to ask.
std::string savespecialwarning(const SaveSpecialState& state)
{
    std::string text;
    if (state.selection) {
        const std::vector<std::string> needed = neededitemsleftout(state.chosen);
        if (!needed.empty()) {
            text = "The selection leaves out processes or industries that its alternatives need; without them "
                   "these alternatives give other results, or none:";
            // Keeps the message short: of 13 alternatives, 10 get a line and the last line reads
            // "and 3 more alternatives".
            for (std::size_t k = 0; k < needed.size() && k < 10; ++k) text += "\n" + needed[k];
            if (needed.size() > 10) text += "\nand " + std::to_string(needed.size() - 10) + " more alternatives";
        }
    }
    // The entries stay filled while the selection is switched off, so they are passed on just when
    // it is on.
    const std::vector<std::string> lost = versionlosses(state.selection ? &state.chosen : nullptr, state.version);
    if (!lost.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "A project file of version " + state.version + " cannot hold, and leaves out:";
        for (const std::string& line : lost) text += "\n- " + line;
    }
    if (!text.empty()) text += "\n\nSave all the same?";
    return text;
}
