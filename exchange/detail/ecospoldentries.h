// exchange/detail/ecospoldentries.h: the entries of one process's column as an EcoSpold data set
// gives them, each the signed sum of every exchange of its flow (an input and an output of one
// flow net to their difference), as the file means it; and what only entries summed from more
// than one exchange need: which of their exchanges list one flow again and which the import
// joined, the allocation weighed by their amounts, whether the amounts cancel. Kept apart from
// the reader, so that a data set that lists each flow once pays nothing for them.
#pragma once

#include "exchange/ecospold.h"
#include "model/entrytable.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

inline bool isinput(const EcospoldExchange& x)
{
    return x.group == ExchangeGroup::economicinput || x.group == ExchangeGroup::environmentalinput;
}
// What the exchange adds to its entry: inputs negative, outputs positive; 0 without a value.
float signedamount(const EcospoldExchange& x);

// Process p as the report names it: label, name, the data set's number and the file's name.
std::string ecospolddatasetname(std::int32_t p, std::int32_t number, const std::string& filename);

// Found by the flow's number in tables stamped per data set, so that adding an exchange costs
// no search over the entries made before it.
class ColumnSums {
public:
    struct Entry {
        bool economic = false;
        std::int32_t flow = 0;
        std::size_t first = 0;   // the exchange of the data set that made the entry
        double sum = 0;   // one rounding to single, at the end
        double gross = 0;   // the sum of the amounts without their signs, once weighed
        int exchanges = 0;
        int distributed = 0;   // of them, those with a distribution
        std::size_t distributedat = 0;    // the last of those
        // The spread of the sum so far, as merges keep it (spreadofsum of model/entrytable.h);
        // `carried` false once a pair came whose sum no one distribution holds.
        SumSpread spread{};
    };

    void start()
    {
        m_entries.clear();
        m_added.clear();
        ++m_stamp;
    }
    // The amount of exchange `exchange` of the data set.
    void add(bool economic, std::int32_t flow, float value, const EntryUncertainty& uncertainty, std::size_t exchange)
    {
        std::vector<Slot>& slots = economic ? m_economic : m_environmental;
        if (static_cast<std::size_t>(flow) >= slots.size()) slots.resize(static_cast<std::size_t>(flow) + 1);
        Slot& slot = slots[static_cast<std::size_t>(flow)];
        if (slot.stamp != m_stamp) {
            slot = {m_stamp, m_entries.size()};
            m_entries.push_back({.economic = economic, .flow = flow, .first = exchange});
        } else {
            m_added.emplace_back(slot.entry, exchange);
        }
        Entry& e = m_entries[slot.entry];
        const auto distr = static_cast<std::uint32_t>(uncertainty.distr);
        if (e.exchanges == 0) {
            e.spread = {distr, uncertainty.parameter, true};
        } else {
            const SumSpread s = spreadofsum({value, distr, uncertainty.parameter}, {e.sum, e.spread.distr, e.spread.unc},
                                            e.sum + value);
            e.spread = {s.distr, s.unc, e.spread.carried && s.carried};
        }
        e.sum += value;
        ++e.exchanges;
        if (uncertainty.distr != 0) {
            ++e.distributed;
            e.distributedat = exchange;
        }
    }
    const std::vector<Entry>& entries() const { return m_entries; }
    // Whether an entry has more than one exchange.
    bool summed() const { return !m_added.empty(); }
    // The gross amounts of the entries of more than one exchange, of the data set's exchanges:
    // wanted only where an entry is summed.
    void weigh(const std::vector<EcospoldExchange>& exchanges);
    // The entry of the flow, nullptr when the data set gave it no amount.
    const Entry* find(bool economic, std::int32_t flow) const
    {
        const std::vector<Slot>& slots = economic ? m_economic : m_environmental;
        if (flow < 0 || static_cast<std::size_t>(flow) >= slots.size()) return nullptr;
        const Slot& slot = slots[static_cast<std::size_t>(flow)];
        return slot.stamp == m_stamp ? &m_entries[slot.entry] : nullptr;
    }

    // The amounts cancel: what is left is no more than the rounding of single precision
    // leaves of amounts that the file meant to cancel (0.1 and 0.2 in, 0.3 out). An entry of
    // one exchange, not weighed, cancels when it is 0.
    static bool netszero(const Entry& e) { return std::abs(e.sum) <= 1e-6 * e.gross; }

    // The distribution of the entry: that of the sum of its exchanges where one distribution holds
    // it, as merges keep it (a normal, uniform or triangular one beside certain amounts moved by
    // them, normals whose variances add, lognormals of the sum's mean and variance); none where
    // none does.
    static EntryUncertainty of(const Entry& e)
    {
        if (!e.spread.carried) return {};
        return {static_cast<std::int32_t>(e.spread.distr), e.spread.unc};
    }

    // Of each entry of more than one exchange, in the order of the entries: its exchanges, and
    // how many flows the file names among them (alike in name, category, subcategory, unit and
    // location). More exchanges than flows list a flow more than once; more than one flow are
    // flows the import joined (the merge options, a compartment's letter case, an ecoinvent
    // number).
    struct Summed {
        const Entry* entry;
        std::int64_t exchanges;
        std::int64_t flows;
        std::vector<std::size_t> members;   // its exchanges, in the order of the data set
    };
    std::vector<Summed> summedentries(const std::vector<EcospoldExchange>& exchanges) const;

private:
    struct Slot {
        std::uint64_t stamp = 0;
        std::size_t entry = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<std::pair<std::size_t, std::size_t>> m_added;   // entry, exchange: after its first
    std::vector<Slot> m_economic;
    std::vector<Slot> m_environmental;
    std::uint64_t m_stamp = 0;
};

// The allocation of entries summed from exchanges of other fractions, and of entries in a slot
// that more than one co-product falls on (a co-product listed twice, or two the import joins):
// the fraction of each exchange number for a flow (environmental negative), an output slot and
// a co-product's exchange number, the last one given. The co-products of one slot add theirs.
class SummedShares {
public:
    void set(std::int32_t flow, std::int32_t slot, std::int32_t coproduct, std::int32_t number, float fraction)
    {
        m_fractions[{flow, slot, coproduct, number}] = fraction;
    }
    // An amount of the flow that goes whole to the slot, and to no other: an output of a
    // co-product that no allocation names, in the co-product's own slot.
    void whole(std::int32_t flow, std::int32_t slot, double amount) { m_whole[{flow, slot}] += amount; }
    // Each flow and slot given, with the amount allocated to the slot: the amounts that go whole
    // to it and the sum of fraction x amount over the co-products and numbers, `amount` giving
    // the signed amount of a number's exchanges.
    void allocated(const std::function<double(std::int32_t number)>& amount,
                   const std::function<void(std::int32_t flow, std::int32_t slot, double allocated)>& to) const;

private:
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>, float> m_fractions;
    std::map<std::pair<std::int32_t, std::int32_t>, double> m_whole;   // flow, slot: amount
};
