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
#include <filesystem>

namespace {

namespace fs = std::filesystem;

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

const std::vector<bool>& selectionentries(const Tsaveselection& s, SelectionList list)
{
    return selectionentries(const_cast<Tsaveselection&>(s), list);
}

const char* selectioncaption(SelectionList list)
{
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

std::string selectiontabcaption(SelectionList list)
{
    const std::int32_t n = selectionitemcount(list);
    std::string caption = selectioncaption(list);
    if (programsettings->includesizes && n > 0) caption += " (" + std::to_string(n) + ")";
    return caption;
}

SaveSpecialState startsavespecial()
{
    SaveSpecialState state;
    state.folder = programsettings->path;
    state.filename = projectdata->project.name;
    for (const SelectionList list : everylist)
        selectionentries(state.chosen, list).assign(static_cast<std::size_t>(selectionitemcount(list)), true);
    return state;
}

std::string resolvedname(const SaveSpecialState& state)
{
    if (state.filename.empty()) return {};
    const fs::path name(state.filename);
    if (name.is_absolute()) return name.lexically_normal().string();
    std::error_code ec;
    const fs::path folder = state.folder.empty() ? fs::current_path(ec) : fs::absolute(state.folder, ec);
    return (folder / name).lexically_normal().string();
}

SaveSpecialView refreshsavespecial(SaveSpecialState& state, bool namechanged)
{
    SaveSpecialView view;
    std::error_code ec;
    const std::string target = resolvedname(state);
    // Only a file can be written over: a name that stands for a folder ("/", "data/") is no
    // file at all, and the edit stays open so that the user can go on typing.
    const bool exists = !target.empty() && fs::is_regular_file(target, ec);
    const bool folder = !target.empty() && (!fs::path(target).has_filename() || fs::is_directory(target, ec));
    if (exists && namechanged) state.overwrite = true;
    if (!exists) state.overwrite = false;
    view.overwriteenabled = exists;
    view.fileenabled = !state.overwrite;
    view.okenabled = !target.empty() && !folder && (!exists || state.overwrite);
    if (!target.empty()) view.folder = fs::path(target).parent_path().string();
    if (state.filename == newprojectname(programsettings->clientedition)) {
        state.overwrite = false;
        view.overwriteenabled = false;
        view.fileenabled = true;
        view.okenabled = false;
    }
    view.wide = state.selection;
    if (state.selection) {
        bool any = false;
        for (std::size_t k = 0; k < selectionlistcount; ++k) {
            const auto& entries = selectionentries(state.chosen, static_cast<SelectionList>(k));
            view.counts[k] = static_cast<std::uint32_t>(std::count(entries.begin(), entries.end(), true));
            any = any || view.counts[k] > 0;
        }
        if (!any) view.okenabled = false;
    }
    return view;
}

SaveSpecialChoice acceptsavespecial(const SaveSpecialState& state)
{
    const std::string file = resolvedname(state);
    usefolderof(file);
    return {file, state.version, state.selection, state.chosen};
}

FileRequest savespecialrequest(const SaveSpecialState& state)
{
    FileRequest request = projectsaverequest();
    const fs::path name(state.filename);
    request.initialpath = name.is_absolute() ? state.filename : withslash(state.folder) + state.filename;
    return request;
}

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

bool chosen(const std::vector<bool>& entries, std::int32_t i)
{
    return i >= 1 && static_cast<std::size_t>(i) <= entries.size() && entries[static_cast<std::size_t>(i - 1)];
}

// The processes whose entry in a flow's row is functional (a product made, a waste treated),
// for every flow at once.
std::vector<std::vector<std::int32_t>> producersofflows()
{
    std::vector<std::vector<std::int32_t>> producers(static_cast<std::size_t>(economicflows->count) + 1);
    const Tnummatrix& t = processdata->tmatrix;
    for (std::uint32_t p = 1; p <= t.usedcolumns && p <= static_cast<std::uint32_t>(processes->count); ++p)
        t.forEachInColumn(p, [&](std::uint32_t e, std::uint32_t, long double v) {
            if (e <= static_cast<std::uint32_t>(economicflows->count) &&
                isfunctionalentry(economicflows->items[e - 1].kind, v))
                producers[e].push_back(static_cast<std::int32_t>(p));
        });
    return producers;
}

}  // namespace

std::vector<std::string> neededprocessesleftout(const Tsaveselection& selection)
{
    std::vector<std::string> lines;
    if (std::all_of(selection.processes.begin(), selection.processes.end(), [](bool b) { return b; }) &&
        selection.processes.size() >= static_cast<std::size_t>(processes->count))
        return lines;
    const std::vector<std::vector<std::int32_t>> producers = producersofflows();
    const Tnummatrix& t = processdata->tmatrix;
    const Tnummatrix& demand = alternativedata->fmatrix;
    for (std::int32_t a = 1; a <= alternatives->count; ++a) {
        if (!chosen(selection.alternatives, a)) continue;
        std::vector<char> flowseen(static_cast<std::size_t>(economicflows->count) + 1, 0);
        std::vector<char> processseen(static_cast<std::size_t>(processes->count) + 1, 0);
        std::deque<std::int32_t> flows;
        const auto need = [&](std::int32_t e) {
            if (e < 1 || e > economicflows->count || flowseen[static_cast<std::size_t>(e)]) return;
            flowseen[static_cast<std::size_t>(e)] = 1;
            // The calculation takes a flow cut off by hand as it is, without its producers.
            if (economicflows->items[e - 1].cutoff != 0) flows.push_back(e);
        };
        if (static_cast<std::uint32_t>(a) <= demand.usedcolumns)
            demand.forEachInColumn(static_cast<std::uint32_t>(a), [&](std::uint32_t e, std::uint32_t, long double v) {
                if (v != 0) need(static_cast<std::int32_t>(e));
            });
        std::vector<std::string> missing;
        while (!flows.empty()) {
            const std::int32_t e = flows.front();
            flows.pop_front();
            for (const std::int32_t p : producers[static_cast<std::size_t>(e)]) {
                if (processseen[static_cast<std::size_t>(p)]) continue;
                processseen[static_cast<std::size_t>(p)] = 1;
                if (!chosen(selection.processes, p))
                    missing.push_back(processes->getlabel(p) + " " + processes->item(p).name);
                const bool substitutes = processes->item(p).allocationmethod == allocationsubstitution;
                if (static_cast<std::uint32_t>(p) > t.usedcolumns) continue;
                t.forEachInColumn(static_cast<std::uint32_t>(p), [&](std::uint32_t g, std::uint32_t, long double v) {
                    const auto f = static_cast<std::int32_t>(g);
                    if (f > economicflows->count || v == 0) return;
                    if (!isfunctionalentry(economicflows->items[f - 1].kind, v)) {
                        need(f);
                    } else if (substitutes) {
                        // The co-product counts as its equivalent flow, whose producer it replaces.
                        const Tcountmatrix& equivalent = allocationdata->equivalentflow;
                        if (g <= equivalent.usedrows && static_cast<std::uint32_t>(p) <= equivalent.usedcolumns)
                            need(static_cast<std::int32_t>(equivalent.getelement(g, static_cast<std::uint32_t>(p))));
                    }
                });
            }
        }
        if (!missing.empty())
            lines.push_back(alternatives->getlabel(a) + " " + alternatives->item(a).name + ": " +
                            detail::someof(missing, 8));
    }
    return lines;
}

std::string savespecialwarning(const SaveSpecialState& state)
{
    std::string text;
    if (state.selection) {
        const std::vector<std::string> needed = neededprocessesleftout(state.chosen);
        if (!needed.empty()) {
            text = "The selection leaves out processes that its alternatives need; without them these "
                   "alternatives give other results, or none:";
            for (std::size_t k = 0; k < needed.size() && k < 10; ++k) text += "\n" + needed[k];
            if (needed.size() > 10) text += "\nand " + std::to_string(needed.size() - 10) + " more alternatives";
        }
    }
    const std::vector<std::string> lost = versionlosses(state.selection ? &state.chosen : nullptr, state.version);
    if (!lost.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "A project file of version " + state.version + " cannot hold, and leaves out:";
        for (const std::string& line : lost) text += "\n- " + line;
    }
    if (!text.empty()) text += "\n\nSave all the same?";
    return text;
}
