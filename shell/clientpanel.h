// shell/clientpanel.h: the client edition's panel ("GREBE Main menu") without its window: its
// eleven buttons, the documents and the web site it opens, what a click on its picture does to
// the project, and the comparative analysis it opens through a hook.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum class ClientPanelButton : std::uint8_t {
    openexisting, calculateresults, editdata, comparechains, selectchains, savedata, exit,
    calculateindicator, auxilliary, manual, disclaimer, count
};
inline constexpr std::size_t clientpanelbuttoncount = static_cast<std::size_t>(ClientPanelButton::count);

struct ClientButtonSpec {
    ClientPanelButton button;
    const char* name;      // the control's name
    const char* caption;
    const char* hint;
};
const std::array<ClientButtonSpec, clientpanelbuttoncount>& clientbuttontable();
inline constexpr int clienthelpcontext = 210;

// The documents beside the program and the caption of the disclaimer's window.
inline constexpr const char* auxilliarydocument = "supporting calculations for KAVLA_all.xls";
inline constexpr const char* manualdocument = "Instructie GREBE.pdf";
inline constexpr const char* disclaimerdocument = "disclaimer.txt";
inline constexpr const char* disclaimercaption = "Disclaimer from Kaldervisto";

// The client's web site: the setting "website" of the settings store, else the edition's own.
std::string clientwebsite();
// Only an http or https address is opened: the setting is the user's to change, and no other
// kind of target may come from it. False when it was refused (and the user told).
bool openclientwebsite();

// A click on the picture. With fewer than six environmental flows it opens the web site; with
// more, once the user agreed, it deletes the flows from the last down to the sixth, starts the
// calculation again and marks the project modified.
enum class PictureClick : std::uint8_t { website, deleted, declined };
PictureClick pictureclick();

// The comparative analysis on characterisation with "Automatic" checked and its reference
// fixed to an active number (0 none); `indicator` also fixes its value mode. The analysis
// registers it; until then the two buttons that open it are not offered.
using CompareChains = std::function<void(std::uint32_t reference, bool indicator)>;
CompareChains setcomparechains(CompareChains compare);
bool cancomparechains();
// "Compare chains": no reference.
void comparechains();
// "Calculate GHG indicator": only for a current alternative selected for calculation, whose
// active number becomes the reference; false (and nothing happens) otherwise.
bool calculateindicator();
