// model/references.h: the one table of who refers to which item list.
// Items are addressed by their position, so every insert, delete and move of a list must
// renumber every reference to it held elsewhere: fields of records of other lists, single
// numbers such as the project's default region, and the rows or columns of data matrices.
// Each holder of such references registers a ReferenceUser here; the lists notify the table
// and never know their users.
#pragma once

#include "model/permutation.h"

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

// What the table and the users know of an item list: its identity and its size. Read freely;
// only the list's own operations change them.
class ItemListBase {
public:
    std::int32_t capacity = 1;   // length of the record array
    std::int32_t count = 0;      // items in use, count <= capacity

protected:
    ItemListBase() = default;
    ~ItemListBase() = default;
};

// The place of a user among the users of one list, which is the order in which insert,
// delete and move visit them. Record fields come in the order in which the simple lists
// name their users (units: flows, categories, families, industries, attributes; regions:
// flows, processes, categories, totals, industries, then the project's default region).
// Users of equal rank keep the order in which they were attached.
enum class Referrer : std::uint8_t {
    economicflows,
    environmentalflows,
    processes,
    categories,
    families,
    totals,
    industries,
    attributes,
    alternatives,
    projectdefaults,   // single numbers held by the project object
    datamatrices,      // rows and columns of per-item data
    others,
};

// A holder of references to the items of one list. Item numbers are 1-based; 0 means none
// and is never renumbered.
class ReferenceUser {
public:
    virtual ~ReferenceUser() = default;
    // Item i is new; references to i and above move up by one.
    virtual void iteminserted(std::int32_t i) = 0;
    // Item i goes away. r != 0: references to i move to item r (numbered as before the
    // deletion); r = 0: the user applies its own rule (delete its item, clear the reference).
    // Afterwards every reference above i is lowered by one. The list has checked i and r.
    virtual void itemdeleted(std::int32_t i, std::int32_t r) = 0;
    // The item at `from` now stands at `to`; the items between shift by one toward `from`.
    virtual void itemmoved(std::int32_t from, std::int32_t to) = 0;
    // The items, ascending and distinct (checked by the list), go at once with no replacement:
    // the same as itemdeleted(k, 0) for each from the last, which is what the default does. A
    // user whose single deletion costs a pass over all it holds makes one pass instead.
    virtual void itemsdeleted(const std::vector<std::int32_t>& items);
    // The whole list is rearranged at once: old item i now stands at newposition[i] (entry 0
    // unused). The default makes the single moves that reach the same order; a user that holds
    // many references renumbers them in one pass instead.
    virtual void itemspermuted(const std::vector<std::int32_t>& newposition);
    // The references to item i this user holds (its share of the list's countuses).
    virtual std::int32_t countuses(std::int32_t i) const = 0;
    // Sets inuse[k] for every item k that this user keeps from being purged; `inuse` has
    // count + 1 entries, entry 0 unused.
    virtual void markused(std::vector<char>& inuse) const = 0;
};

// The renumbering rules, once, for every holder of a plain item number.
std::int32_t renumberoninsert(std::int32_t reference, std::int32_t i);
std::int32_t renumberonmove(std::int32_t reference, std::int32_t from, std::int32_t to);
// A reference other than i after item i was deleted (a reference to i is the caller's).
std::int32_t renumberondelete(std::int32_t reference, std::int32_t i);

class ReferenceTable {
public:
    ReferenceTable() = default;
    ReferenceTable(const ReferenceTable&) = delete;
    ReferenceTable& operator=(const ReferenceTable&) = delete;

    // Users are not owned; a user detaches itself before it goes (ScopedReference does).
    void attach(const ItemListBase& list, ReferenceUser& user, Referrer rank);
    void detach(const ReferenceUser& user);

    void iteminserted(const ItemListBase& list, std::int32_t i) const;
    void itemdeleted(const ItemListBase& list, std::int32_t i, std::int32_t r) const;
    void itemsdeleted(const ItemListBase& list, const std::vector<std::int32_t>& items) const;
    void itemmoved(const ItemListBase& list, std::int32_t from, std::int32_t to) const;
    void itemspermuted(const ItemListBase& list, const std::vector<std::int32_t>& newposition) const;
    std::int32_t countuses(const ItemListBase& list, std::int32_t i) const;
    // inuse: count + 1 entries, all cleared by the caller.
    void markused(const ItemListBase& list, std::vector<char>& inuse) const;

private:
    struct Entry {
        const ItemListBase* list;
        ReferenceUser* user;
        Referrer rank;
    };
    // Calls f for each user of the list, in rank order, over a copy of the users: no attach
    // or detach during a cascade can pull them from under a running notification.
    template <class F> void foreachuser(const ItemListBase& list, F&& f) const;
    // The users of one list in rank order, gathered once after each attach or detach: a list
    // whose items are appended one by one (a project being opened) asks for them per item.
    const std::vector<ReferenceUser*>& usersof(const ItemListBase& list) const;

    std::vector<Entry> m_entries;   // sorted by rank, stable within a rank
    mutable std::unordered_map<const ItemListBase*, std::vector<ReferenceUser*>> m_users;
};

// A user that attaches itself on construction and detaches when it goes.
class ScopedReference : public ReferenceUser {
public:
    ScopedReference(ReferenceTable& table, const ItemListBase& list, Referrer rank);
    ~ScopedReference() override;
    ScopedReference(const ScopedReference&) = delete;
    ScopedReference& operator=(const ScopedReference&) = delete;

private:
    ReferenceTable& m_table;
};

// One number outside the lists that names an item, such as the project's default region or
// the current alternative. Deleting the item it names moves it to the replacement the deletion
// names, as every other user's reference moves (a merge of regions keeps the default region on
// the merged one); without a replacement it becomes `fallback` (0 none, or 1 the "-" item).
class ValueReference final : public ScopedReference {
public:
    ValueReference(ReferenceTable& table, const ItemListBase& list, Referrer rank,
                   std::int32_t& value, std::int32_t fallback);

    void iteminserted(std::int32_t i) override;
    void itemdeleted(std::int32_t i, std::int32_t r) override;
    void itemmoved(std::int32_t from, std::int32_t to) override;
    void itemspermuted(const std::vector<std::int32_t>& newposition) override;
    std::int32_t countuses(std::int32_t i) const override;
    void markused(std::vector<char>& inuse) const override;

private:
    std::int32_t& m_value;
    std::int32_t m_fallback;
};

// What deleting a referenced item without a replacement does to a record that refers to it.
enum class OnDelete : std::uint8_t {
    deleteuser,   // the record's own list deletes it (a flow whose unit goes, goes too)
    clear,        // the reference becomes 0 (none)
};

// One number field of every record of the list `User` that names items of another list, such
// as the unit of every attribute. `User` is a list of the item-list protocol (model/itemlist.h).
template <class User, class Record = typename User::record_type>
class RecordReference final : public ScopedReference {
public:
    RecordReference(ReferenceTable& table, const ItemListBase& list, Referrer rank, User& user,
                    std::int32_t Record::*field, OnDelete ondelete)
        : ScopedReference(table, list, rank), m_user(user), m_field(field), m_ondelete(ondelete)
    {
    }

    void iteminserted(std::int32_t i) override
    {
        for (std::int32_t k = 1; k <= m_user.count; ++k) ref(k) = renumberoninsert(ref(k), i);
    }

    void itemdeleted(std::int32_t i, std::int32_t r) override
    {
        // First every reference is settled without deleting anything; the records to delete
        // are only marked. Their deletion may cascade into other lists and renumber this one,
        // and the mark keeps each of them found exactly once and no survivor lowered twice.
        constexpr std::int32_t doomed = -1;
        bool anydoomed = false;
        for (std::int32_t k = m_user.count; k >= 1; --k) {
            std::int32_t& value = ref(k);
            if (value == i) {
                if (r != 0) {
                    value = renumberondelete(r, i);
                } else if (m_ondelete == OnDelete::clear) {
                    value = 0;
                } else {
                    value = doomed;
                    anydoomed = true;
                }
            } else {
                value = renumberondelete(value, i);
            }
        }
        if (!anydoomed) return;
        for (std::int32_t k = m_user.count; k >= 1; --k) {
            if (k > m_user.count) k = m_user.count;   // a cascade took items below k as well
            if (k >= 1 && ref(k) == doomed) m_user.deleteitem(k, 0);
        }
    }

    void itemmoved(std::int32_t from, std::int32_t to) override
    {
        for (std::int32_t k = 1; k <= m_user.count; ++k) ref(k) = renumberonmove(ref(k), from, to);
    }

    void itemspermuted(const std::vector<std::int32_t>& newposition) override
    {
        for (std::int32_t k = 1; k <= m_user.count; ++k) ref(k) = renumberonpermute(ref(k), newposition);
    }

    std::int32_t countuses(std::int32_t i) const override
    {
        std::int32_t n = 0;
        for (std::int32_t k = 1; k <= m_user.count; ++k) n += m_user.items[k - 1].*m_field == i;
        return n;
    }

    void markused(std::vector<char>& inuse) const override
    {
        for (std::int32_t k = 1; k <= m_user.count; ++k) {
            const std::int32_t value = m_user.items[k - 1].*m_field;
            if (value > 0 && static_cast<std::size_t>(value) < inuse.size()) inuse[value] = 1;
        }
    }

private:
    std::int32_t& ref(std::int32_t k) { return m_user.items[k - 1].*m_field; }

    User& m_user;
    std::int32_t Record::*m_field;
    OnDelete m_ondelete;
};

// The rows or the columns of one data matrix indexed by a list (a Tnummatrix or one of its
// siblings). Inserting an item inserts a line, deleting removes it (a replacement cannot be
// honoured by a line of values, so it is ignored), moving moves it. The first item of an empty
// list makes the matrix one line by the current count of the list of its other axis.
enum class MatrixAxis : std::uint8_t { rows, columns };
enum class MatrixUse : std::uint8_t {
    counted,   // its non-zero entries count as uses and keep the item from being purged
    kept,      // they keep the item from being purged but are not counted as uses
    ignored,   // a companion (distributions, uncertainties) that only follows the numbering
};

template <class Matrix>
class MatrixAxisReference final : public ScopedReference {
public:
    MatrixAxisReference(ReferenceTable& table, const ItemListBase& list, Matrix& matrix, MatrixAxis axis,
                        const ItemListBase& otherlist, MatrixUse use, Referrer rank = Referrer::datamatrices)
        : ScopedReference(table, list, rank),
          m_list(list),
          m_matrix(matrix),
          m_axis(axis),
          m_otherlist(otherlist),
          m_use(use)
    {
    }

    void iteminserted(std::int32_t i) override
    {
        const auto line = static_cast<std::uint32_t>(i);
        const bool wasempty = m_list.count == 0;   // the list counts the new item only afterwards
        if (m_axis == MatrixAxis::rows)
            m_matrix.insertrow(line);
        else
            m_matrix.insertcolumn(line);
        if (wasempty) {
            const auto other = static_cast<std::uint32_t>(m_otherlist.count);
            if (m_axis == MatrixAxis::rows)
                m_matrix.setsize(1, other);
            else
                m_matrix.setsize(other, 1);
        }
    }

    void itemdeleted(std::int32_t i, std::int32_t /*r*/) override
    {
        if (static_cast<std::uint32_t>(i) > used()) return;
        if (m_axis == MatrixAxis::rows)
            m_matrix.deleterow(static_cast<std::uint32_t>(i));
        else
            m_matrix.deletecolumn(static_cast<std::uint32_t>(i));
    }

    void itemmoved(std::int32_t from, std::int32_t to) override
    {
        const auto f = static_cast<std::uint32_t>(from);
        const auto t = static_cast<std::uint32_t>(to);
        if (f > used() || t > used()) return;
        if (m_axis == MatrixAxis::rows)
            m_matrix.moverow(f, t);
        else
            m_matrix.movecolumn(f, t);
    }

    void itemspermuted(const std::vector<std::int32_t>& newposition) override
    {
        permutematrixlines(m_matrix, m_axis == MatrixAxis::rows ? 0 : 1, newposition);
    }

    std::int32_t countuses(std::int32_t i) const override
    {
        if (m_use != MatrixUse::counted || i < 1 || static_cast<std::uint32_t>(i) > used()) return 0;
        std::int32_t n = 0;
        const auto count = [&n](std::uint32_t, std::uint32_t, const auto& value) {
            if (value != std::remove_cvref_t<decltype(value)>{}) ++n;
        };
        if (m_axis == MatrixAxis::rows)
            m_matrix.forEachInRow(static_cast<std::uint32_t>(i), count);
        else
            m_matrix.forEachInColumn(static_cast<std::uint32_t>(i), count);
        return n;
    }

    void markused(std::vector<char>& inuse) const override
    {
        if (m_use == MatrixUse::ignored) return;
        const bool rows = m_axis == MatrixAxis::rows;
        m_matrix.forEachEntry([&](std::uint32_t row, std::uint32_t column, const auto& value) {
            const std::uint32_t k = rows ? row : column;
            if (value != std::remove_cvref_t<decltype(value)>{} && k < inuse.size()) inuse[k] = 1;
        });
    }

private:
    std::uint32_t used() const { return m_axis == MatrixAxis::rows ? m_matrix.usedrows : m_matrix.usedcolumns; }

    const ItemListBase& m_list;
    Matrix& m_matrix;
    MatrixAxis m_axis;
    const ItemListBase& m_otherlist;
    MatrixUse m_use;
};

// One value per item of a list in a vector field of every record of the list `User`, such as
// the attribute values of every flow (element i belongs to attribute i; a record uses item i
// when its element i is not 0). Deleting item i without a replacement deletes the records that
// use it; with one, their value moves to element r. Either way element i then goes.
template <class User, class Record, class Vector>
class RecordVectorReference final : public ScopedReference {
public:
    RecordVectorReference(ReferenceTable& table, const ItemListBase& list, Referrer rank, User& user,
                          Vector Record::*field)
        : ScopedReference(table, list, rank), m_user(user), m_field(field)
    {
    }

    void iteminserted(std::int32_t i) override
    {
        const auto p = static_cast<std::uint32_t>(i);
        for (std::int32_t k = 1; k <= m_user.count; ++k) {
            Vector& v = values(k);
            if (p > v.length + 1) continue;   // nothing stored at or after i: nothing shifts
            if (v.length == v.capacity) v.setcapacity(v.capacity + 1);
            v.insertelement(p);
        }
    }

    void itemdeleted(std::int32_t i, std::int32_t r) override
    {
        // Element i stays in place until every record has been dealt with, so it marks the
        // records still to delete whatever a cascade does to the numbering of this list.
        for (std::int32_t k = m_user.count; k >= 1; --k) {
            if (k > m_user.count) k = m_user.count;
            if (k < 1) break;
            if (!uses(k, i)) continue;
            if (r == 0) {
                m_user.deleteitem(k, 0);
                continue;
            }
            Vector& v = values(k);
            v.setelement(static_cast<std::uint32_t>(r), v.getelement(static_cast<std::uint32_t>(i)));
        }
        const auto p = static_cast<std::uint32_t>(i);
        for (std::int32_t k = 1; k <= m_user.count; ++k) {
            Vector& v = values(k);
            if (p <= v.length) v.deleteelement(p);
        }
    }

    void itemmoved(std::int32_t from, std::int32_t to) override
    {
        const auto f = static_cast<std::uint32_t>(from);
        const auto t = static_cast<std::uint32_t>(to);
        for (std::int32_t k = 1; k <= m_user.count; ++k) {
            Vector& v = values(k);
            if (f > v.length || t > v.length) continue;
            const auto value = v.getelement(f);
            v.deleteelement(f);
            v.insertelement(t);
            v.setelement(t, value);
        }
    }

    void itemspermuted(const std::vector<std::int32_t>& newposition) override
    {
        for (std::int32_t k = 1; k <= m_user.count; ++k) permutevector(values(k), newposition);
    }

    std::int32_t countuses(std::int32_t i) const override
    {
        std::int32_t n = 0;
        for (std::int32_t k = 1; k <= m_user.count; ++k) n += uses(k, i);
        return n;
    }

    void markused(std::vector<char>& inuse) const override
    {
        for (std::int32_t k = 1; k <= m_user.count; ++k) {
            const Vector& v = m_user.items[k - 1].*m_field;
            for (std::uint32_t j = 1; j <= v.length && j < inuse.size(); ++j)
                if (v.isnonzero(j)) inuse[j] = 1;
        }
    }

private:
    Vector& values(std::int32_t k) { return m_user.items[k - 1].*m_field; }
    bool uses(std::int32_t k, std::int32_t i) const
    {
        const Vector& v = m_user.items[k - 1].*m_field;
        return i >= 1 && static_cast<std::uint32_t>(i) <= v.length && v.isnonzero(static_cast<std::uint32_t>(i));
    }

    User& m_user;
    Vector Record::*m_field;
};
