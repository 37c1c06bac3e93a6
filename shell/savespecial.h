// shell/savespecial.h: the rules of "Save special" without its window: where the file goes, when
// it may be written, and the selection record the project writer reads. The window keeps a
// SaveSpecialState, lets the user change it and shows what refreshsavespecial decides.
#pragma once

#include "model/projectwriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FileRequest;

// What the dialog hands the writer after OK.
struct SaveSpecialChoice {
    std::string filename;     // absolute
    std::string version;      // "3.0" .. "5.1"
    bool selection = false;   // "Save only a &selection": `chosen` says what
    Tsaveselection chosen;
};

struct SaveSpecialState {
    std::string folder;       // the names resolve against it; with a trailing "/", or empty
    std::string filename;     // as typed, or as the browse dialog gave it
    bool overwrite = false;   // "Overwrite e&xisting file"
    bool selection = false;
    std::string version = "5.1";
    Tsaveselection chosen;    // one entry per item of each list, in list order
};

// The six lists of a selection, in the order of the tabs.
enum class SelectionList : std::uint8_t { alternatives, processes, categories, totals, families, industries };
inline constexpr std::size_t selectionlistcount = 6;
std::vector<bool>& selectionentries(Tsaveselection& selection, SelectionList list);
const std::vector<bool>& selectionentries(const Tsaveselection& selection, SelectionList list);
// The caption of a tab ("Processes") and the number of items of its list.
const char* selectioncaption(SelectionList list);
std::int32_t selectionitemcount(SelectionList list);
// The display name of item i of the list.
std::string selectionitemname(SelectionList list, std::int32_t i);
// The tab's caption with the size of its list when the setting asks for sizes: "Processes (12)".
std::string selectiontabcaption(SelectionList list);

// As the dialog starts: the folder of the project dialogs, the project's name, the newest
// version, no selection, every item of every list chosen.
SaveSpecialState startsavespecial();

// The file the name stands for: an absolute name as it is, another one in the dialog's folder
// (the current folder while the dialog has none). Empty for an empty name.
std::string resolvedname(const SaveSpecialState& state);

// What the window shows.
struct SaveSpecialView {
    bool okenabled = true;
    bool fileenabled = true;        // the file label, the edit and Browse
    bool overwriteenabled = false;
    bool wide = false;              // the six lists are shown
    std::string folder;             // where the file goes; empty without a name
    std::array<std::uint32_t, selectionlistcount> counts{};   // with a selection: the chosen entries
};

// The refresh. A name that exists can be written only with Overwrite checked: the box starts
// unchecked, so the project's own file is never replaced unasked, and a name the user has
// just typed or browsed (`namechanged`) checks it, as the user then sees. The new project's
// name of the edition cannot be written, nor a selection that chooses nothing.
SaveSpecialView refreshsavespecial(SaveSpecialState& state, bool namechanged);

// OK: the folder of the file becomes the folder of the project dialogs, and the choice names the
// file absolute. The project's name changes only when the write succeeds (the writer does it).
SaveSpecialChoice acceptsavespecial(const SaveSpecialState& state);

// The processes and industries a selection leaves out although a saved alternative needs them:
// every column of the system its demand reaches in the whole project, through the makers of
// the flows and industry outputs demanded and of what those take in (a flow cut off by hand is
// not followed), and through the makers of the flows a substitution counts a co-product as;
// industries and what they buy count where the project's analysis method includes them. One
// line per alternative that misses any: "[A1] shower: [P3] electricity, [I1] steel industry".
// Without them the saved alternative gives other results, or none.
std::vector<std::string> neededitemsleftout(const Tsaveselection& chosen);

// What OK must say before the file is written, empty when nothing: the processes and industries
// a selection leaves out that its alternatives need, and what the chosen version cannot hold of the
// project. It ends in the question whether to save all the same.
std::string savespecialwarning(const SaveSpecialState& state);

// The save dialog of Browse: in the dialog's folder with the current name, the edition's
// filter and extension. `browsed` takes its answer: the name, and its folder as the dialog's.
FileRequest savespecialrequest(const SaveSpecialState& state);
void browsed(SaveSpecialState& state, const std::string& filename);

// The versions a file can be written in, oldest first.
const std::vector<std::string>& saveversiontexts();
