// exchange/scanmodel.h: what the folder scanners of the import (EcoSpold, ELCD) share without a
// window: the listing of a folder's files with what a scan of each file finds inside, the
// ticks of the chosen files, the grid they show in and the state of the selection buttons.
// Each format gives its own columns and its own scan of one file.
#pragma once

#include "toolkit/griddata.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class ProgressReporter;

// A column of the file grid: heading and least width in pixels.
struct ScanColumn {
    std::string heading;
    int width = 64;
};

struct ScanListing {
    std::string folder;
    std::vector<std::string> files;                // names within the folder, sorted
    // Per file the texts of the columns after the file name; empty for a file not looked into.
    std::vector<std::vector<std::string>> cells;
};

// The texts of the columns after the file name for one file (full name). It answers for any
// file, one that cannot be read or holds something odd included, with empty or raw texts.
using FileScan = std::function<std::vector<std::string>(const std::string& filename)>;

// The full name of a listed file.
std::string scanfilename(const std::string& folder, const std::string& name);

// The files of the folder with the extension (".xml", any letter case), sorted. With a scan,
// each file is looked into, one progress step each under "Scanning " + count + " files"; once
// Cancel is pressed the files left are listed without looking into them. A folder that cannot
// be listed lists nothing.
ScanListing listfolder(const std::string& folder, const std::string& extension, const FileScan& scan,
                       ProgressReporter* progress);

// The ticks of the listed files; rows count from 1 as the grid's data rows do.
class ScanTicks {
public:
    // n files, none ticked.
    void reset(std::size_t n) { m_ticks.assign(n, false); }
    std::size_t size() const { return m_ticks.size(); }
    std::size_t count() const;
    bool ticked(int row) const { return valid(row) && m_ticks[static_cast<std::size_t>(row - 1)]; }
    void setall(bool tick);
    void toggle(int row);
    // Rows first..last (either order); rows outside the list are left out.
    void setrange(int first, int last, bool tick);
    // The row of the only ticked file; 0 unless exactly one is ticked.
    int single() const;
    // Full names of the ticked files, in row order.
    std::vector<std::string> chosen(const ScanListing& listing) const;

private:
    bool valid(int row) const { return row >= 1 && static_cast<std::size_t>(row) <= m_ticks.size(); }
    std::vector<bool> m_ticks;
};

// The grid: column 0 "+" for a ticked file, column 1 the file name, then the scan's texts;
// one fixed heading row; one empty row without files.
GridData scangrid(const ScanListing& listing, const std::vector<ScanColumn>& columns, const ScanTicks& ticks);

// The enabled states and the caption of "&Select" for the current row and the number of rows
// the grid's selection spans.
struct ScanButtons {
    bool selectall = false;
    bool unselectall = false;
    bool select = false;
    std::string selectcaption = "&Select";
    bool selectgroup = false;
    bool unselectgroup = false;
    bool view = false;
    bool print = false;
    bool ok = false;
};
ScanButtons scanbuttons(const ScanTicks& ticks, int currentrow, int selectedrows);

// "Total: " + files and "Selected: " + ticked files.
std::string scantotaltext(const ScanTicks& ticks);
std::string scanselectedtext(const ScanTicks& ticks);
