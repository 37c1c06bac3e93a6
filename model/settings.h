// model/settings.h: the user's preferences (program settings, kept in the settings store of the
// application object) and the analysis settings of the run (session settings, never stored).
// The store is read and written by members of the project object (model/projectdata.h).
#pragma once

#include "numerics/numvector.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

class TProg;

// The user's preferences. The constructor sets only the four fields that nothing else sets
// (notices, backup and temporary copies) and the one waste keyword; every stored field gets its
// value when a new project reads the store.
class Tprogramsettings {
public:
    std::string path;            // folder of the project Open and Save dialogs, with trailing "/"
    std::string lastproject;     // full name of the project file last opened
    std::string ETH3path;        // folder of the ETH-3 import
    std::string Ecoinventpath;   // folder of the EcoSpold import
    std::string importpathELCD;  // folder of the ELCD import
    std::string inputtext;       // before the name of a waste treated by a multifunctional process
    std::string outputtext;      // before the name of a good delivered by one
    bool clientedition = false;  // not stored: set at start-up from the program file's name
    bool includesizes = false;
    bool includecodes = false;
    bool includelabels = false;  // full item names begin with the item label
    bool autowidth = false;
    bool separatecolumns = false;
    bool navigationpanel = false;
    bool fulldetails = false;
    bool fullname = false;
    bool fullsize = false;
    bool allowdrag = false;
    bool notifyallocationchanges = false;
    bool notifyallocationerrors = false;
    bool notifywastes = false;
    bool automaticalternativenames = false;
    bool alternativedirection = false;
    bool alternativevalueunit = false;
    bool alternativelabel = false;
    bool alternativeflow = false;
    bool viewdetails = false;
    bool wizardnewprocess = false;             // the four wizard flags are not stored
    bool wizardnewalternative = false;
    bool wizardneweconomicflow = false;
    bool wizardnewenvironmentalflow = false;
    std::uint8_t labelwidth = 0;     // pixels of the label column of result tables
    std::uint8_t viewmode = 0;       // 0 student, 1 consultant, 2 scientist
    std::uint8_t mainscreen = 0;     // 0 classic, 1 the ISO-framework panel
    bool checkmemory = false;        // written to the store, never read back
    bool makebackup = false;         // not stored: keep the old project file as "Backup of ..."
    bool savetotemp = false;         // not stored: keep a "$$$" copy until the new file is closed
    std::uint8_t noticeflags = 0;    // not stored: end-of-task notice bits of long tasks
    std::uint8_t longtasknotice = 0; // not stored: notice level 0 "Never" .. 7 "1 hr"
    std::uint8_t closeproject = 0;   // at program end: 0 don't save, 1 registry, 2 INI file
    std::uint8_t backupfreq = 0;     // 0 never, 1..5 every 5, 10, 15, 30, 60 minutes
    Tstrvector wastes;               // waste keywords, growing as needed

    Tprogramsettings();
};

// Analysis settings of the run: never stored, never reset by a project.
class Tsessionsettings {
public:
    std::int32_t montecarloruns = 100;
    std::int32_t suppressbelow = 1;    // percentage below which contributions are not tabulated
    std::int32_t timeunit = 1;         // of normalised results: 1 year, 2 day, 3 hour, 4 sec
    float perturbationdelta = 0.01F;
    bool automaticcalculation = false;
};

// Created by the project object; null before start-up and after shut-down.
extern Tsessionsettings* sessionsettings;
extern Tprogramsettings* programsettings;

// The text of an item's meta-information format: 0 "-", 1 "EcoSpold", 2 "ELCD"; another kind
// leaves the text as it was.
void datasourcetext(std::uint8_t kind, std::string& text);

// The application object whose settings store the program settings use: `prog`, unless a
// scope lends another one as `lentprog` (tests and tools that must not touch the user's store
// lend theirs with a ScopedValue).
TProg& settingsprog();
extern TProg* lentprog;

// The time stamp "saved" of a settings write: local time "YYYY-MM-DD hh:mm:ss.mmm".
std::string settingsstamptext(std::time_t seconds, int milliseconds);
// A stamp as a number that orders like the time it names; 0 when the text is empty or not a
// stamp, so that such a store counts as never written.
std::int64_t settingsstampvalue(std::string_view text);

// The stored words of the user skill and the main screen; empty for a value without one.
std::string viewmodetext(std::uint8_t viewmode);
std::string mainscreentext(std::uint8_t mainscreen);
