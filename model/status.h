// model/status.h: the change state of the open project (modified, backed up, the output file of
// the Print commands) and the "Changes in data" report over the item counts.
#pragma once

// The lists consult the program settings wherever they consult the status.
#include "model/settings.h"

#include <cstdint>
#include <string>
#include <vector>

// The number of items of each of the fourteen lists, in this order.
struct Titemcounts {
    std::int32_t alternatives = 0;
    std::int32_t processes = 0;
    std::int32_t categories = 0;
    std::int32_t totals = 0;
    std::int32_t families = 0;
    std::int32_t industries = 0;
    std::int32_t economicflows = 0;
    std::int32_t environmentalflows = 0;
    std::int32_t units = 0;
    std::int32_t classes = 0;
    std::int32_t stages = 0;
    std::int32_t compartments = 0;
    std::int32_t regions = 0;
    std::int32_t attributes = 0;
};

// Modified since the last save, backed up since the last change. Plain construction: every
// field starts false or empty; a new project sets the values it wants.
class Tstatus {
public:
    bool modified = false;
    bool backedup = false;
    bool outputappend = false;       // "Append to existing file" as last chosen by a Print command
    std::string backupfilename;      // the project file's name with the extension ".LC!"
    std::string backuptime;          // time of day of the last backup copy
    std::string outputfilename;      // output file last chosen by a Print command
    std::uint64_t changes = 0;       // counts markmodified: tells one change from the next

    // Every change of project data ends here: modified, and not yet backed up.
    void markmodified();
    // The item counts of the fourteen lists now.
    void countitems(Titemcounts& counts) const;
    // Counts again and shows the "Changes in data" window against the counts taken before.
    void changesreport(const Titemcounts& before) const;
};

// The lines of the "Changes in data" report: one per kind whose count changed (attributes are
// counted but not reported), or the one line "no items added or removed".
std::vector<std::string> changesreportlines(const Titemcounts& before, const Titemcounts& now);

// Created by the project object; null before start-up and after shut-down.
extern Tstatus* status;
