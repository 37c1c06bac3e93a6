// shell/commands.h: every command of the main window in one table: where it stands in the main
// menu, its key and help context, the classic-panel button and the ISO pop-up item that run it,
// what the window it opens starts with, and whether the main window refreshes afterwards. The
// menu and both panels are built from this table, so a caption or a key is written once.
//
// Commands whose windows are built by later parts of the program run through the hook registry
// below; the main window keeps such a command disabled while its hook is empty.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// In the order of the main menu (special-menu items and the hidden "Open recent project" in
// their places), so that the table is indexed by the command.
enum class Cmd : std::uint8_t {
    manageproject, newproject, openproject, openlastproject, openrecentproject, saveproject,
    printproject, exportdata, importdata, manageitems, managematrices, exitprogram,
    alternativeeditor, selectalternatives, functionalunit,
    processeditor, industryeditor, cutoff, allocation, inventorytable, inventoryinformation, diagnose,
    categoryeditor, familieswindow, categoryselection, selectfamily,
    classification, characterisation,
    interventiontotals, categorytotals, normalisationresults,
    categoryweights, weightingresults,
    impactinformation,
    contribution, perturbation, structural, comparative, ecoefficiency, uncertainty, keyissue,
    discernibility,
    adduncertainty, createallalternatives, systemexpansion, aggregateprocessdata, standardize,
    analysetotal,
    increasedigits, decreasedigits, processlist, economicflowlist, programoptions, notepad,
    calculator,
    helptopics, manual, faq, termsofuse, registerfiles, about,
    count
};
inline constexpr std::size_t commandcount = static_cast<std::size_t>(Cmd::count);

// The menus and submenus of the main menu.
enum class Menu : std::uint8_t {
    project, goal, inventory, impact, definition, normalisation, weighting, interpretation,
    special, view, help, count
};
inline constexpr std::size_t menucount = static_cast<std::size_t>(Menu::count);

struct MenuSpec {
    Menu menu;
    const char* caption;
    int help;          // 0: none
    Menu parent;       // itself for a top-level menu
};
std::span<const MenuSpec> menutable();
const MenuSpec& menuspec(Menu menu);

// Which alternative a result or analysis window starts on.
enum class StartAlternative : std::uint8_t {
    none,          // the window's own default
    currentorone,  // the active number of the current alternative, else 1
    first,         // 1
    zero,          // 0: none chosen (export)
};

// What a command sets in the window it opens before showing it.
struct CommandPreset {
    char kind = 0;           // item editor kind, or the item manager's view ('G', 'E', ...)
    std::int32_t index = 0;  // item index of the editor (1-based), 0 none
    const char* tab = "";    // caption of the starting tab, with its "&"
    StartAlternative alternative = StartAlternative::none;
    // Item selectors of an analysis window, -1 where the command leaves one alone.
    std::array<std::int8_t, 5> selectors{-1, -1, -1, -1, -1};
    std::int32_t secondfield = 0;   // the impact results window's second starting field
};

// The classic panel's group boxes and the ISO panel's labels.
enum class PanelGroup : std::uint8_t { none, goal, inventory, impact, interpretation, project };

// A classic-panel button; caption "" for a command without one.
struct PanelButton {
    const char* caption = "";
    const char* hint = "";
    int help = 0;
};

struct CommandSpec {
    Cmd cmd;
    int number;              // its number in the command list; 0 for the special functions
    const char* handler;     // the main window's handler
    Menu menu;
    const char* caption;     // menu caption
    const char* key;         // QKeySequence text: "Ctrl+M", "A" (the letter alone), "F9"; "" none
    int help;                // help context of the menu item, 0 none
    bool separatorbefore;
    PanelButton button;
    const char* iso;         // ISO pop-up item caption ("" none)
    CommandPreset preset;
    bool refreshafter;       // the main window refreshes when the command ends
};

std::span<const CommandSpec> commandtable();
const CommandSpec& commandspec(Cmd cmd);
// The picture of the command's menu item in the main window's image list; -1 for none.
int menuimage(Cmd cmd);
// The help context that "&Help topics" opens: the main window's.
inline constexpr int helptopicscontext = 1;
// The command of a number 1..55; throws ERangeError outside.
Cmd commandofnumber(int number);

// The classic panel: its groups in order with their buttons in order.
struct PanelGroupSpec {
    PanelGroup group;
    const char* caption;
    std::span<const Cmd> buttons;
};
std::span<const PanelGroupSpec> classicpanel();

// The ISO panel: labels in the group boxes of the four phases and the management label. A
// label either runs one command directly or opens a pop-up of commands (Cmd::count stands for
// a separator in a pop-up).
enum class IsoLabel : std::uint8_t {
    management, goaldata, inventorydata, inventoryresults, impactdata, impactresults,
    interpretationresults, count
};
inline constexpr std::size_t isolabelcount = static_cast<std::size_t>(IsoLabel::count);
struct IsoLabelSpec {
    IsoLabel label;
    PanelGroup group;          // PanelGroup::project for the management label
    const char* caption;
    Cmd direct;                // Cmd::count: opens its pop-up
    std::span<const Cmd> popup;
};
std::span<const IsoLabelSpec> isopanel();
const IsoLabelSpec& isolabelspec(IsoLabel label);
// The group box captions of the ISO panel.
const char* isogroupcaption(PanelGroup group);

// --- hook registry: the windows of later parts register how their command opens them.

using CommandHook = std::function<void(const CommandPreset&)>;
// Installs (or, with an empty hook, removes) the hook of a command; returns the one before.
CommandHook setcommandhook(Cmd cmd, CommandHook hook);
bool hascommandhook(Cmd cmd);
// Runs the hook with this preset; false when none is registered.
bool runcommandhook(Cmd cmd, const CommandPreset& preset);

// --- small rules of the commands that need no window

// The active number of the current alternative: its rank among the alternatives selected for
// calculation, counted from the list as it stands (a reset calculation knows no numbers); 1
// when there is no current alternative or it is not selected.
std::uint32_t currentalternativeor1();
// The alternative number a preset asks for.
std::uint32_t startalternative(StartAlternative choice);

// What follows the intervention totals editor: the normalisation values of the current
// family are computed again, the next calculation recomputes its levels, and the project is
// marked modified only when the recomputation changed a value. Returns whether it did.
bool afterinterventiontotals();

// Help contexts of the manual pages, the program's home page and its FAQ page.
std::string faqaddress(const std::string& homepage);
