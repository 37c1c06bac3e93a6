// model/detail/keptfactors.h: the partitioning factors of some processes in one factor store,
// kept to be put back: by an import that fails after it replaced processes, and by the EcoSpold
// export and a save in an older version, which apply the bases only for the time they write.
#pragma once

#include "numerics/nummatrix3.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The factors of the processes in a store (flows x processes x output slots) as they were when
// the object was made.
class KeptFactors {
public:
    KeptFactors(Tnummatrix3& store, std::vector<std::uint32_t> processes)
        : m_store(store), m_processes(std::move(processes))
    {
        std::sort(m_processes.begin(), m_processes.end());
        visit([this](const Entry& e) { m_entries.push_back(e); });
    }

    // The factors as they were kept: whatever was written for the processes since goes first.
    void putback() const
    {
        std::vector<Entry> written;
        visit([&written](const Entry& e) { written.push_back(e); });
        for (const Entry& e : written) m_store.setelement(e.i, e.j, e.k, 0);
        for (const Entry& e : m_entries) m_store.setelement(e.i, e.j, e.k, e.x);
    }

private:
    struct Entry {
        std::uint32_t i, j, k;
        long double x;
    };
    template <class Visit> void visit(Visit visit) const
    {
        m_store.forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double x) {
            if (std::binary_search(m_processes.begin(), m_processes.end(), j)) visit(Entry{i, j, k, x});
        });
    }

    Tnummatrix3& m_store;
    std::vector<std::uint32_t> m_processes;   // ascending
    std::vector<Entry> m_entries;
};
