// uncertainty/runstore.h: the numbers an uncertainty calculation leaves for its tables. A
// RunStore keeps Monte Carlo runs: one row per run whose sampled system could be solved, one
// column per item of the level (one alternative) or per active alternative (all alternatives,
// one item), with the count of runs left out because their system had no solution. A
// FirstOrderResult keeps the baseline and the first-order variance per table column.
#pragma once

#include "numerics/numvector.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The table columns (alternatives, with all alternatives at once; items, with one alternative)
// that an entry no run can draw stops, and why in words: they show no statistics. Empty where
// nothing is stopped.
struct StoppedColumns {
    std::vector<std::uint32_t> columns;   // ascending
    std::string note;
    bool has(std::uint32_t c) const { return std::binary_search(columns.begin(), columns.end(), c); }
};

class RunStore {
public:
    // Room for `runs` runs of `columns` columns; what was stored goes. Raises EInvalidArgument
    // "Not enough memory to store the runs" when the room cannot be had.
    void reset(std::uint32_t runs, std::uint32_t columns);
    // Appends one run: `values` holds one value per column.
    void addrun(std::span<const float> values);
    // A run whose sampled system had no solution: counted, nothing stored.
    void addfailed() { ++m_failed; }
    // A stored run with a scaling factor of the other sign than the baseline's (calc/uncertain.h).
    void addcrossed() { ++m_crossed; }
    void clear();

    std::uint32_t runs() const { return m_runs; }
    std::uint32_t columns() const { return m_columns; }
    // Runs drawn whose system had no solution.
    std::uint32_t failedruns() const { return m_failed; }
    // Stored runs with a scaling factor of the other sign (addcrossed).
    std::uint32_t crossedruns() const { return m_crossed; }
    // The columns of the runs no table shows; cleared with the runs.
    StoppedColumns stopped;
    // Run r (1-based) of column c (1-based); unchecked.
    float value(std::uint32_t r, std::uint32_t c) const { return m_values[index(r, c)]; }
    // The runs of column c in order.
    std::span<const float> column(std::uint32_t c) const;
    // The same as a vector for the statistics of the numerical library.
    Tnumvector columnvector(std::uint32_t c) const;

private:
    std::size_t index(std::uint32_t r, std::uint32_t c) const { return std::size_t{c - 1} * m_room + (r - 1); }

    std::vector<float> m_values;   // column by column, `m_room` places each
    std::uint32_t m_room = 0;
    std::uint32_t m_runs = 0;
    std::uint32_t m_columns = 0;
    std::uint32_t m_failed = 0;
    std::uint32_t m_crossed = 0;
};

// First-order results of a level: per table column (item of one alternative, or active
// alternative for one item) the baseline and the variance. Only the
// columns a calculation was asked for are filled; the others read 0.
struct FirstOrderResult {
    std::vector<float> baseline;
    std::vector<float> variance;
    StoppedColumns stopped;   // those an entry that cannot be drawn stops
};
