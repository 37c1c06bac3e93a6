/*
 * Holds the decisions and data behind the program options, apart from any window. The functions
 * work directly on the shared program settings, the global decimal sign and the settings store, so
 * a change is in force at once without a separate apply step. Caption lists are tied to stored
 * values by position, and the waste functions use grid rows that equal the keyword numbers,
 * counted from 1. Guards return without a change when a row or choice is out of range.
 */
#include "shell/programoptions.h"

#include "model/settings.h"
#include "toolkit/globals.h"
#include "toolkit/prog.h"
#include "toolkit/settingsstore.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <exception>

FirstRun firstrundecision(bool clientedition, bool storewritable, const std::string& storedviewmode)
{
    if (clientedition) return FirstRun::nothing;
    bool known = false;
    // Only the exact texts of modes 0, 1 and 2 count as a known skill; an empty or foreign text
    // does not.
    for (std::uint8_t mode = 0; mode <= 2; ++mode) known = known || storedviewmode == viewmodetext(mode);
    if (!storewritable) return known ? FirstRun::nothing : FirstRun::student;
    // Here any text, even an unknown one, stops the question. The same unknown text in a store
    // that cannot be written gives the student level instead.
    return storedviewmode.empty() ? FirstRun::ask : FirstRun::nothing;
}

FirstRun firstrun()
{
    TProg& p = settingsprog();
    const bool writable = p.trysettings();
    const FirstRun decision = firstrundecision(programsettings->clientedition, writable, p.readstring("viewmode", ""));
    // Changes the setting in memory only, so the next start comes to its decision afresh.
    if (decision == FirstRun::student) programsettings->viewmode = 0;
    return decision;
}

const std::vector<std::string>& welcomelines()
{
    static const std::vector<std::string> lines{
        "Please select the user interface:",
        "* if you're using this program as a part of a course, select Student",
        "* if you just want to carry out LCA studies, select Consultant",
        "* if you're a very experienced LCA-practitioner, select Scientist",
        "Your choice will be stored. You can later change your choice by ",
        "selecting View - Program options, or by pressing F11.",
    };
    return lines;
}

void storefirstrunskill(int item)
{
    // Also covers -1, which a button group gives when no button is checked.
    if (item < 0 || item > 2) return;
    try {
        settingsprog().writestring("viewmode", viewmodetext(static_cast<std::uint8_t>(item)));
    } catch (const std::exception& error) {
        showinformation(error.what());
    }
}

const std::array<const char*, 3>& skillcaptions()
{
    static constexpr std::array<const char*, 3> captions{
        "&1 - Student - without advanced features - with intermediate results",
        "&2 - Consultant - with some advanced features - without intermediate results",
        "&3 - Scientist - with all advanced features - with all intermediate results",
    };
    return captions;
}

const std::array<const char*, 2>& mainscreencaptions()
{
    static constexpr std::array<const char*, 2> captions{
        "Classic KAVLA - giving direct access to the most important functions",
        "VOZ-AZU - using the famous LCA \"logo\"",
    };
    return captions;
}

// The position is the stored level: "1 min" is item 3, so level 3 is kept.
const std::array<const char*, 8>& noticedelaycaptions()
{
    static constexpr std::array<const char*, 8> captions{"Never", "10 sec", "30 sec", "1 min",
                                                          "5 min", "10 min", "30 min", "1 hr"};
    return captions;
}

const std::array<const char*, 3>& closeprojectcaptions()
{
    static constexpr std::array<const char*, 3> captions{"Don't save", "Save to registry", "Save to inifile"};
    return captions;
}

// The order is that of the boxes on screen, not of the bits: "Activate" comes last but has bit 1.
// Code must take the bit from the entry and not work it out from the position.
const std::array<NoticeBox, 6>& noticeboxes()
{
    static constexpr std::array<NoticeBox, 6> boxes{{
        {"Beep", 2},
        {"Flash", 4},
        {"Show message", 8},
        {"Show balloon", 16},
        {"Turn monitor on", 32},
        {"Activate", 1},
    }};
    return boxes;
}

// Changes one bit and keeps the others: flags 6 with bit 4 off give 2, and flags 2 with bit 8 on
// give 10. The cast is needed because the operators compute in int.
std::uint8_t withnoticebit(std::uint8_t flags, std::uint8_t bit, bool on)
{
    return static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit);
}

namespace {

Tstrvector& wastes() { return programsettings->wastes; }
std::int32_t wastecount() { return static_cast<std::int32_t>(wastes().length); }

}  // namespace

std::string wasteheading() { return "String (" + std::to_string(wastecount()) + ")"; }

// With 3 keywords rows 2 and 3 pass; row 0 (the heading), row 1 and row 4 do not.
bool wasteeditable(std::int32_t row) { return row >= 2 && row <= wastecount(); }

// The new row is one past the last: with 4 keywords, element 5 is written and 5 returned.
std::int32_t addwaste()
{
    const std::int32_t row = wastecount() + 1;
    wastes().setelement(static_cast<std::uint32_t>(row), "new waste");
    return row;
}

bool setwaste(std::int32_t row, const std::string& text)
{
    if (!wasteeditable(row) || text.empty()) return false;
    wastes().setelement(static_cast<std::uint32_t>(row), text);
    return true;
}

bool deletewaste(std::int32_t row)
{
    if (!wasteeditable(row)) return false;
    wastes().deleteelement(static_cast<std::uint32_t>(row));
    return true;
}

void setdecimalsign(int item)
{
    if (item == 0) DecimalSeparator = '.';
    if (item == 1) DecimalSeparator = ',';
}

// Any sign other than a comma counts as item 0.
int decimalsignitem() { return DecimalSeparator == ',' ? 1 : 0; }
int clampdigits(int value) { return std::clamp(value, 1, 7); }
int clamplabelwidth(int value) { return std::clamp(value, 10, 100); }

namespace {

StoreView viewof(const std::string& path, const std::string& section)
{
    StoreView view;
    // A store of its own on the same file: the application object's mode stays as it is.
    const SettingsStore store(path, section);
    // The stamp alone decides whether a store counts as saved; an empty one gives "Not saved".
    view.stamp = store.readstring(settingsstampkey, "");
    view.saved = !view.stamp.empty();
    view.label = view.saved ? "Saved: " + view.stamp : "Not saved";
    return view;
}

}  // namespace

StorageView storageview()
{
    const TProg& p = settingsprog();
    StorageView view;
    view.registry = viewof(p.iniregname, p.inisection);
    view.inifile = viewof(p.inifilename, p.inisection);
    // The mode tells where the settings in memory came from, and the label adds that store's
    // stamp. Modes other than 0 and 1 are shown as defaults.
    switch (p.storemode) {
    case 0: view.source = "Source: registry (" + view.registry.label + ")"; break;
    case 1: view.source = "Source: inifile (" + view.inifile.label + ")"; break;
    default: view.source = "Source: defaults"; break;
    }
    return view;
}
