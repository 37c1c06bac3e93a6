// shell/mainstate.h: what the main window shows, decided in one pure function from the facts of
// the project, the settings and the edition: which commands are visible and enabled on the menu,
// the classic panel, the ISO panel and the client panel, the captions that carry numbers, the
// status bar, the title and the button layout of the block set-up. The window only applies it.
#pragma once

#include "model/status.h"
#include "shell/commands.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// Everything the main window's state depends on.
struct MainFacts {
    Titemcounts counts;
    // The current family: its display name and how many categories it selects; its flags.
    bool hascurrentfamily = false;
    std::string currentfamilyname;
    std::int32_t selectedcategories = 0;
    bool withoutnormalisation = false;
    bool withoutweighting = false;
    bool equalweights = false;
    bool hascurrentalternative = false;
    // Contents the rules look at.
    bool multifunctional = false;   // some process has more than one functional flow
    bool uncertainty = false;       // some uncertainty in process, industry or category data
    bool keyuncertainty = false;    // some in the process flows or characterisation factors
    bool financialalternatives = false;
    bool blockA11 = true;
    bool blockA12 = false;
    bool blockA21 = false;
    bool blockA22 = false;
    // Settings, edition and status.
    std::uint8_t viewmode = 0;      // 0 student, 1 standard, 2 scientist
    std::uint8_t mainscreen = 0;    // 0 classic, 1 ISO
    bool clientedition = false;
    int digits = 3;
    std::string lastproject;
    std::string projectname;        // Tproject.name
    bool modified = false;
    bool processlistopen = false;
    bool economicflowlistopen = false;
    // Whether each command can run now: false for a command whose window is not registered.
    std::array<bool, commandcount> available = allavailable();

    static constexpr std::array<bool, commandcount> allavailable()
    {
        std::array<bool, commandcount> all{};
        all.fill(true);
        return all;
    }
};

struct ControlState {
    bool visible = true;
    bool enabled = true;
    bool operator==(const ControlState&) const = default;
};

enum class MainPanel : std::uint8_t { classic, iso, client };

// The buttons of the client panel whose state the main window decides.
enum class ClientButton : std::uint8_t { savechanges, calculateresults, comparechains, calculateindicator, count };
inline constexpr std::size_t clientbuttoncount = static_cast<std::size_t>(ClientButton::count);

// Positions the block set-up gives the "Processes" and "Industries" buttons and the widths of
// the status panels of economic flows (0), processes (3) and industries (4).
struct BlockLayout {
    bool processesvisible = true;
    int processestop = 32;
    int processesheight = 49;
    bool industriesvisible = false;
    int industriestop = 32;
    int industriesheight = 49;
    bool processitems = true;    // "&Process data ..." and the ISO "Process data"
    bool industryitems = false;  // "&Industry IO-tables ..." and the ISO "Industry data"
    std::array<int, 3> panelwidths{110, 85, 0};
    bool operator==(const BlockLayout&) const = default;
};

inline constexpr int statuspanelcount = 9;
inline constexpr std::array<int, statuspanelcount> statuspanelwidths{110, 130, 90, 85, 70, 80, 60, 60, 50};

struct MainState {
    std::array<ControlState, commandcount> menuitem{};
    std::array<ControlState, commandcount> button{};
    std::array<ControlState, commandcount> isoitem{};
    std::array<ControlState, menucount> menu{};
    std::array<ControlState, isolabelcount> isolabel{};
    std::array<ControlState, clientbuttoncount> clientbutton{};
    MainPanel panel = MainPanel::classic;
    // The command of the ISO label "Results" of impact assessment when it runs one directly.
    Cmd impactresultsdirect = Cmd::count;
    std::string lastprojectcaption;
    std::string increasedigitscaption;
    std::string decreasedigitscaption;
    bool processlistchecked = false;
    bool economicflowlistchecked = false;
    std::array<std::string, statuspanelcount> statustexts{};
    std::string applicationtitle;
    std::string caption;
    std::optional<BlockLayout> layout;   // none: the layout stays as it was

    ControlState& item(Cmd cmd) { return menuitem[static_cast<std::size_t>(cmd)]; }
    const ControlState& item(Cmd cmd) const { return menuitem[static_cast<std::size_t>(cmd)]; }
};

MainState computemainstate(const MainFacts& facts);

// The facts of the project and settings in memory. `available` is whether each command can run.
MainFacts gathermainfacts(const std::array<bool, commandcount>& available);

// The status-bar text of a count: the number with the singular noun when it is 1, else plural.
std::string counttext(std::int32_t count, const char* singular, const char* plural);
// The program's name in titles and captions: "KAVLA", or "GREBE" in the client edition.
std::string editionname(bool clientedition);
// The application title and the window caption for a project name.
std::pair<std::string, std::string> maintitles(bool clientedition, const std::string& projectname, bool modified);
// "&" doubled, so that a name in a menu caption shows as written.
std::string menuescaped(const std::string& text);
