/*
 * Holds the scanner's logic apart from any widget: listfolder gathers names and scanned texts,
 * ScanTicks remembers which are chosen, and scangrid and scanbuttons turn both into what the
 * window shows. Listing, ticks and grid are tied together by position alone: file k has tick k and
 * grid row k + 1. The ticks therefore have to be reset to the listing's size after each new
 * listing.
 */
#include "exchange/scanmodel.h"

#include "exchange/importfiles.h"
#include "exchange/importrun.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::string scanfilename(const std::string& folder, const std::string& name)
{
    return (importfolder(folder) / name).string();
}

ScanListing listfolder(const std::string& folder, const std::string& extension, const FileScan& scan,
                       ProgressReporter* progress)
{
    ScanListing listing;
    listing.folder = folder;
    for (const std::string& full : listfiles(importfolder(folder).string(), extension))
        listing.files.push_back(fs::path(full).filename().string());
    // One entry per file is made up front, because scangrid reads cells[k] for each file, also
    // when nothing was scanned or the scan was cancelled.
    listing.cells.resize(listing.files.size());
    if (!scan) return listing;
    if (progress != nullptr) {
        progress->setmessage("Scanning " + std::to_string(listing.files.size()) + " files");
        progress->startsteps(static_cast<std::uint32_t>(listing.files.size()));
        progress->showcancel();
    }
    for (std::size_t k = 0; k < listing.files.size(); ++k) {
        if (progress != nullptr) {
            progress->step();
            // Cancelling keeps the texts found so far; the step is counted before the look, so the
            // file just announced is not read.
            if (progress->cancelled()) break;
        }
        // Just this exception is taken as a file that cannot be read; any other leaves listfolder,
        // and the listing is lost.
        try {
            listing.cells[k] = scan(scanfilename(folder, listing.files[k]));
        } catch (const ECannotReadImport&) {
            // Listed without its data-set columns, as a file that cannot be opened: what part
            // of it was read would show wrong ones.
        }
    }
    return listing;
}

std::size_t ScanTicks::count() const { return static_cast<std::size_t>(std::count(m_ticks.begin(), m_ticks.end(), true)); }

void ScanTicks::setall(bool tick) { std::fill(m_ticks.begin(), m_ticks.end(), tick); }

void ScanTicks::toggle(int row)
{
    if (valid(row)) m_ticks[static_cast<std::size_t>(row - 1)] = !m_ticks[static_cast<std::size_t>(row - 1)];
}

void ScanTicks::setrange(int first, int last, bool tick)
{
    if (first > last) std::swap(first, last);
    // With three files, setrange(5, 0, true) is swapped to 0..5, starts at row 1 and stops at row
    // 4, the first invalid one, so rows 1 to 3 are ticked.
    for (int row = std::max(first, 1); row <= last && valid(row); ++row) m_ticks[static_cast<std::size_t>(row - 1)] = tick;
}

int ScanTicks::single() const
{
    if (count() != 1) return 0;
    // The position found counts from 0, and the 1 added makes it a grid row, which leaves 0 free
    // to mean "not exactly one".
    return static_cast<int>(std::find(m_ticks.begin(), m_ticks.end(), true) - m_ticks.begin()) + 1;
}

std::vector<std::string> ScanTicks::chosen(const ScanListing& listing) const
{
    std::vector<std::string> files;
    // Bounded by both sizes, so ticks and a listing of different lengths cannot read past either.
    for (std::size_t k = 0; k < m_ticks.size() && k < listing.files.size(); ++k)
        if (m_ticks[k]) files.push_back(scanfilename(listing.folder, listing.files[k]));
    return files;
}

GridData scangrid(const ScanListing& listing, const std::vector<ScanColumn>& columns, const ScanTicks& ticks)
{
    const int cols = static_cast<int>(columns.size());
    // The heading plus at least one row: no files give 2 rows, five files give 6.
    const int rows = 1 + std::max<int>(1, static_cast<int>(listing.files.size()));
    GridData grid(cols, rows);
    grid.FixedRows = 1;
    grid.FixedCols = 0;
    grid.RowSelect = true;
    for (int c = 0; c < cols; ++c) {
        grid.Cells[c][0] = columns[static_cast<std::size_t>(c)].heading;
        grid.setcolwidth(c, columns[static_cast<std::size_t>(c)].width);
    }
    for (std::size_t k = 0; k < listing.files.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        if (cols > 0) grid.Cells[0][row] = ticks.ticked(row) ? "+" : "";
        if (cols > 1) grid.Cells[1][row] = listing.files[k];
        const std::vector<std::string>& cells = listing.cells[k];
        // Stops at the shorter of columns and texts: a file without texts keeps blank cells, and
        // texts beyond the last column are dropped.
        for (int c = 2; c < cols && static_cast<std::size_t>(c - 2) < cells.size(); ++c)
            grid.Cells[c][row] = cells[static_cast<std::size_t>(c - 2)];
    }
    // Without files the grid stays grey with its headings.
    grid.Enabled = !listing.files.empty();
    grid.Color = listing.files.empty() ? GridColor::buttonface : GridColor::window;
    return grid;
}

// Derives the states from the counts alone. With three files, one of them ticked, and one row
// selected, everything but the group buttons is enabled; without files all stay off.
ScanButtons scanbuttons(const ScanTicks& ticks, int currentrow, int selectedrows)
{
    ScanButtons b;
    const std::size_t files = ticks.size();
    const std::size_t ticked = ticks.count();
    b.selectall = files > 0 && ticked < files;
    b.unselectall = ticked > 0;
    b.select = files > 0;
    b.view = ticked == 1;
    b.print = files > 0;
    b.ok = ticked > 0;
    if (files > 0) {
        b.selectcaption = ticks.ticked(currentrow) ? "Un&select" : "&Select";
        if (selectedrows > 1) {
            b.selectgroup = b.unselectgroup = true;
            // Toggling acts on the current row alone, so it gives way to the group buttons once
            // several rows are selected.
            b.select = false;
        }
    }
    return b;
}

std::string scantotaltext(const ScanTicks& ticks) { return "Total: " + std::to_string(ticks.size()); }

std::string scanselectedtext(const ScanTicks& ticks) { return "Selected: " + std::to_string(ticks.count()); }
