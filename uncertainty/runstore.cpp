// uncertainty/runstore.cpp
#include "uncertainty/runstore.h"

#include "numerics/errors.h"

#include <new>

void RunStore::reset(std::uint32_t runs, std::uint32_t columns)
{
    // The old block is freed before the new one is allocated, so the two never take memory
    // together. If the allocation fails, the store stays at 0 runs by 0 columns and addrun refuses
    // every run.
    clear();
    try {
        m_values.assign(std::size_t{runs} * columns, 0.0F);
    } catch (const std::bad_alloc&) {
        throw EInvalidArgument("Not enough memory to store the runs");
    }
    m_room = runs;
    m_columns = columns;
}

void RunStore::addrun(std::span<const float> values)
{
    if (m_runs >= m_room || values.size() != m_columns) throw ERangeError();
    ++m_runs;
    // Spreads the run over the columns: with room for 1000 runs, run 2 of column 3 lands at 2 *
    // 1000 + 1 = 2001.
    for (std::uint32_t c = 1; c <= m_columns; ++c) m_values[index(m_runs, c)] = values[c - 1];
}

void RunStore::clear()
{
    m_values.clear();
    m_values.shrink_to_fit();
    m_room = m_runs = m_columns = m_failed = m_crossed = 0;
    stopped = {};
}

std::span<const float> RunStore::column(std::uint32_t c) const
{
    if (c == 0 || c > m_columns) throw ERangeError();
    // Columns lie m_room places apart, but only the first m_runs are filled. The span points into
    // the store, so reset or clear invalidates it.
    return {m_values.data() + index(1, c), m_runs};
}

Tnumvector RunStore::columnvector(std::uint32_t c) const
{
    const std::span<const float> runs = column(c);
    Tnumvector v(m_runs);
    v.setsize(m_runs);
    for (std::uint32_t r = 1; r <= m_runs; ++r) v.storeelement(r, runs[r - 1]);
    return v;
}
