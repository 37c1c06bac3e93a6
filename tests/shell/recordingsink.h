// tests/shell/recordingsink.h: an output sink that records what a printout writes, one line per
// call: the line itself, "<grid>" followed by the grid's rows (cells joined by tabs), "<end>" for
// an end of item and "<page>" for a page break.
#pragma once

#include "toolkit/outputsink.h"
#include "toolkit/griddata.h"

#include <string>
#include <vector>

struct RecordingSink : OutputSink {
    std::vector<std::string> lines;

    void writeline(const std::string& text) override { lines.push_back(text == "\f" ? "<page>" : text); }
    void writegrid(const GridData& grid) override
    {
        lines.emplace_back("<grid>");
        for (int r = 0; r < grid.RowCount(); ++r) {
            std::string row;
            for (int c = 0; c < grid.ColCount(); ++c) row += (c > 0 ? "\t" : "") + grid.Cells[c][r];
            lines.push_back(row);
        }
    }
    void enditem() override { lines.emplace_back("<end>"); }
};
