// model/itemlist.h: the list protocol shared by all fourteen item lists of a project.
// A list holds a capacity, a count and its records; items are numbered from 1 and every
// reference to them elsewhere is kept in step through the project's ReferenceTable
// (model/references.h), which the list notifies on every insert, delete and move.
//
// A list class derives from Titemlist<ItsClass, ItsRecord> and declares
//     static constexpr char letter;          // item-label letter, "U" for units
//     static constexpr const char* noun;     // "unit": "Cannot find unit 7", "new unit"
//     static constexpr bool hasnoneitem;     // item 1 is "-" (none): never deleted or purged
//     static constexpr std::int32_t firstpurged;   // purgeunused never removes items below
// and may hide these hooks of the base: newrecord (a new item's defaults), getlabel,
// shownname (what a display name shows after the label), aftercapacity, afterinsert,
// afterdelete, aftermove, afterclear. Records have a `std::string name`.
// The operations only some lists have (findoradd, findnextbyinitial) are protected here;
// a list publishes them with a using-declaration.
#pragma once

#include "model/itemlabel.h"
#include "model/permutation.h"
#include "model/references.h"
#include "numerics/errors.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace itemlistdetail {
bool showlabels();                                     // the program setting includelabels
void markprojectmodified();                            // status->markmodified, when it exists
void checkmemoryifset();                               // the project object's memory check
void reportmissing(const char* noun, std::int32_t i);  // "Cannot find unit 7"
[[noreturn]] void rangeerror();                        // ERangeError "Range check error"
}  // namespace itemlistdetail

template <class Derived, class Record>
class Titemlist : public ItemListBase {
public:
    using record_type = Record;

    // With `capacity` and `count` (ItemListBase): read freely, change only through the
    // operations below, which keep the references of every other list and data matrix in
    // step. items[i - 1] is item i; records beyond the count are spare.
    std::vector<Record> items;

    explicit Titemlist(ReferenceTable& references) : items(1), m_references(references) {}
    Titemlist(const Titemlist&) = delete;
    Titemlist& operator=(const Titemlist&) = delete;

    ReferenceTable& references() const { return m_references; }

    bool isitem(std::int32_t i) const { return i >= 1 && i <= count; }
    // Item i; ERangeError outside 1..count.
    Record& item(std::int32_t i)
    {
        if (!isitem(i)) itemlistdetail::rangeerror();
        return items[i - 1];
    }
    const Record& item(std::int32_t i) const
    {
        if (!isitem(i)) itemlistdetail::rangeerror();
        return items[i - 1];
    }

    // Truncates or extends the record array to exactly n. A capacity below the count would
    // lose items, so it raises ERangeError and changes nothing.
    void setcapacity(std::int32_t n)
    {
        if (n < count) itemlistdetail::rangeerror();
        capacity = n;
        items.resize(static_cast<std::size_t>(n));
        self().aftercapacity();
    }
    // Gives back the spare records (Minimize project).
    void trimcapacity()
    {
        if (count >= capacity) return;
        setcapacity(count);
        items.shrink_to_fit();
    }
    // One more record. The array grows geometrically underneath, so growing item by item
    // stays linear overall.
    void growcapacity() { setcapacity(capacity + 1); }

    // "[U" + i + "]" for any i, 0 included.
    std::string getlabel(std::int32_t i) const { return makeitemlabel({Derived::letter, i}); }

    // The stored name; "?" and the message "Cannot find unit 7" for a number that names no
    // item, so that a dangling reference shows up instead of stopping a refresh.
    std::string getname(std::int32_t i) const
    {
        if (!isitem(i)) return missing(i);
        return items[i - 1].name;
    }

    // 0: "new unit". Otherwise the shown name, after the label when the program setting
    // includelabels is on; "?" (and the message) for a number that names no item.
    std::string getdisplayname(std::int32_t i) const
    {
        if (i == 0) return newname();
        if (!isitem(i)) return missing(i);
        if (itemlistdetail::showlabels()) return self().getlabel(i) + " " + self().shownname(i);
        return self().shownname(i);
    }

    // A new item at position i, 1 <= i <= count + 1, with the list's defaults; every reference
    // to i and above moves up so that it keeps naming the same item.
    void insertitem(std::int32_t i)
    {
        if (i < 1 || i > count + 1) itemlistdetail::rangeerror();
        if (count == capacity) growcapacity();
        const auto first = items.begin();
        std::rotate(first + (i - 1), first + count, first + (count + 1));
        m_references.iteminserted(*this, i);
        ++count;
        items[i - 1] = self().newrecord();
        self().afterinsert();
    }

    // Deletes item i. r = 0: the records that refer to it are deleted too (or cleared, as
    // their holder decides); else they are pointed to item r, numbered as before. Both numbers
    // are checked before anything changes: i in 1..count (2..count when item 1 is "-"), r in
    // 0..count and not i.
    void deleteitem(std::int32_t i, std::int32_t r = 0)
    {
        const std::int32_t firstdeletable = Derived::hasnoneitem ? 2 : 1;
        if (i < firstdeletable || i > count) itemlistdetail::rangeerror();
        if (r < 0 || r > count || r == i) itemlistdetail::rangeerror();
        m_references.itemdeleted(*this, i, r);
        const auto first = items.begin();
        std::rotate(first + (i - 1), first + i, first + count);
        items[count - 1] = Record();   // a spare record holds nothing
        --count;
        self().afterdelete();
    }

    // Deletes the items, given ascending and distinct, with no replacement: the end state of
    // deleting them one by one from the last, reached in one pass over the records and over
    // every user that can do it in one (a data matrix renumbers its lines once). Every number
    // is checked before anything changes.
    void deleteitems(const std::vector<std::int32_t>& doomed)
    {
        const std::int32_t firstdeletable = Derived::hasnoneitem ? 2 : 1;
        for (std::size_t n = 0; n < doomed.size(); ++n)
            if (doomed[n] < firstdeletable || doomed[n] > count || (n > 0 && doomed[n] <= doomed[n - 1]))
                itemlistdetail::rangeerror();
        if (doomed.empty()) return;
        m_references.itemsdeleted(*this, doomed);
        std::int32_t kept = doomed.front() - 1;
        auto next = doomed.begin();
        for (std::int32_t k = doomed.front(); k <= count; ++k) {
            if (next != doomed.end() && *next == k) {
                ++next;
                continue;
            }
            items[static_cast<std::size_t>(kept++)] = std::move(items[static_cast<std::size_t>(k - 1)]);
        }
        for (std::int32_t k = kept; k < count; ++k) items[static_cast<std::size_t>(k)] = Record();
        count = kept;
        self().afterdelete();
    }

    // The item at `from` goes to position `to`; the items between shift toward the gap.
    void moveitem(std::int32_t from, std::int32_t to)
    {
        if (from < 1 || from > count || to < 1 || to > count) itemlistdetail::rangeerror();
        if (from == to) return;
        m_references.itemmoved(*this, from, to);
        const auto first = items.begin();
        if (from < to)
            std::rotate(first + (from - 1), first + from, first + to);
        else
            std::rotate(first + (to - 1), first + (from - 1), first + from);
        self().aftermove();
    }

    // Rearranges the whole list at once: order[k - 1] is the number of the item that comes to
    // stand at k. Every user renumbers its references and moves its data lines once, so the
    // result is that of the single moves that reach the order, for a price of one pass. The
    // order is checked before anything changes: a permutation of 1..count, which keeps the
    // fixed item "-" first where the list has one.
    void permuteitems(const std::vector<std::int32_t>& order)
    {
        if (static_cast<std::int32_t>(order.size()) != count) itemlistdetail::rangeerror();
        const std::vector<std::int32_t> newposition = positionsoforder(order);
        if (newposition.empty() || (Derived::hasnoneitem && count > 0 && newposition[1] != 1))
            itemlistdetail::rangeerror();
        if (isidentity(newposition)) return;
        m_references.itemspermuted(*this, newposition);
        std::vector<Record> old(std::make_move_iterator(items.begin()), std::make_move_iterator(items.begin() + count));
        for (std::int32_t k = 1; k <= count; ++k)
            items[static_cast<std::size_t>(newposition[static_cast<std::size_t>(k)] - 1)] = std::move(old[static_cast<std::size_t>(k - 1)]);
        self().aftermove();
    }

    // Back to the initial state: the one item "-", or empty. Capacity and spare records stay.
    void clear()
    {
        if constexpr (Derived::hasnoneitem) {
            items[0].name = "-";
            count = 1;
        } else {
            count = 0;
        }
        self().afterclear();
    }

    // The references to item i held by all users of the list.
    std::int32_t countuses(std::int32_t i) const
    {
        if (!isitem(i)) itemlistdetail::rangeerror();
        return m_references.countuses(*this, i);
    }

    // Deletes, from the last to the first, every item from `firstpurged` upward that no user
    // keeps; each deletion marks the project modified.
    void purgeunused()
    {
        std::vector<char> inuse(static_cast<std::size_t>(count) + 1, 0);
        m_references.markused(*this, inuse);
        for (std::int32_t k = count; k >= Derived::firstpurged; --k) {
            if (inuse[k]) continue;
            deleteitem(k, 0);
            itemlistdetail::markprojectmodified();
        }
    }

protected:
    ~Titemlist() = default;

    // The last item named exactly `name` (byte-wise); when there is none, a new last item
    // with that name. Returns its number.
    std::int32_t findoradd(const std::string& name)
    {
        for (std::int32_t k = count; k >= 1; --k)
            if (items[k - 1].name == name) return k;
        insertitem(count + 1);
        items[count - 1].name = name;
        return count;
    }

    // For a combo box listing the items in order (item k at position k - 1) with `selected`
    // its selected position (-1 none) and `entries` its number of entries: the first item
    // after the selection whose name begins with `letter` (an empty name begins with a
    // blank), else selected + 1. The search does not wrap around.
    std::int32_t findnextbyinitial(std::int32_t selected, std::int32_t entries, char letter) const
    {
        const std::int32_t last = std::min(entries, count);
        for (std::int32_t k = selected + 2; k <= last; ++k) {
            const std::string& name = items[k - 1].name;
            if ((name.empty() ? ' ' : name.front()) == letter) return k;
        }
        return selected + 1;
    }

    // The hooks; a list hides those it needs to change.
    Record newrecord() const
    {
        Record record = Record();
        record.name = newname();
        return record;
    }
    std::string shownname(std::int32_t i) const { return getname(i); }
    void aftercapacity() {}
    void afterinsert() { itemlistdetail::checkmemoryifset(); }
    void afterdelete() { itemlistdetail::checkmemoryifset(); }
    void aftermove() {}
    void afterclear() {}

    std::string newname() const { return std::string("new ") + Derived::noun; }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    std::string missing(std::int32_t i) const
    {
        itemlistdetail::reportmissing(Derived::noun, i);
        return "?";
    }

    ReferenceTable& m_references;
};
