#include "shell/savespecial.h"

#include "model/categories.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "shell/projectcommands.h"
#include "toolkit/uiservices.h"

#include <algorithm>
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
