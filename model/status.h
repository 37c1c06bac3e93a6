// model/status.h: the change state of the open project and the settings the lists consult.
// Only what the project object and the item lists need so far; the program settings are read
// from and written to the settings store by their own operations on the project object.
#pragma once

#include "numerics/numvector.h"

#include <cstdint>
#include <string>

// Modified since the last save, backed up since the last change. Plain construction: every
// field starts false or empty; a new project sets the values it wants.
class Tstatus {
public:
    bool modified = false;
    bool backedup = false;
    bool outputappend = false;
    std::string backupfilename;
    std::string backuptime;
    std::string outputfilename;

    // Every change of project data ends here: modified, and not yet backed up.
    void markmodified();
};

// The user's preferences that the data model reads. Fields that are kept in the settings
// store get their values from a new project; the constructor sets only what it alone sets.
class Tprogramsettings {
public:
    std::string inputtext;
    std::string outputtext;
    bool clientedition = false;   // set at start-up from the program file's name
    bool includelabels = false;   // display names begin with the item label
    bool fullsize = false;
    bool autowidth = false;
    bool wizardnewprocess = false;
    bool wizardnewalternative = false;
    bool wizardneweconomicflow = false;
    bool wizardnewenvironmentalflow = false;
    std::uint8_t viewmode = 0;     // 0 student, 1 consultant, 2 scientist
    std::uint8_t mainscreen = 0;   // 0 classic, 1 the ISO-framework panel
    bool checkmemory = false;      // check the data matrices after every structural change
    Tstrvector wastes;             // waste keywords, growing as needed

    // The one waste keyword "waste".
    Tprogramsettings();
};

// Analysis settings of the run: never stored, never reset by a project.
class Tsessionsettings {
public:
    std::int32_t montecarloruns = 100;
    std::int32_t suppressbelow = 1;
    std::int32_t timeunit = 1;
    float perturbationdelta = 0.01F;
    bool automaticcalculation = false;
};

// Created by the project object; null before start-up and after shut-down.
extern Tstatus* status;
extern Tsessionsettings* sessionsettings;
extern Tprogramsettings* programsettings;
