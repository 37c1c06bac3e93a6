/*
 * Keeps item numbers held outside a list in step with that list. A notification enters through
 * ReferenceTable, which passes it in rank order to the users attached to the list; each user then
 * adjusts what it holds, ValueReference by the renumbering functions at the top. The table
 * remembers the users of each list it was asked about and forgets them at every attach or detach.
 * The batch notifications fall back on single deletions and moves for users that do not override
 * them.
 */
#include "model/references.h"

#include <algorithm>
#include <array>
#include <cstddef>

std::int32_t renumberoninsert(std::int32_t reference, std::int32_t i)
{
    return reference >= i ? reference + 1 : reference;   // i >= 1: none (0) stays
}

// Moving item 2 to 5 turns reference 2 into 5 and 3, 4, 5 into 2, 3, 4, while 6 stays; moving 5 to
// 2 turns 5 into 2 and 2, 3, 4 into 3, 4, 5.
std::int32_t renumberonmove(std::int32_t reference, std::int32_t from, std::int32_t to)
{
    if (reference <= 0 || from == to) return reference;
    if (reference == from) return to;
    if (from < to && reference > from && reference <= to) return reference - 1;
    if (from > to && reference >= to && reference < from) return reference + 1;
    return reference;
}

std::int32_t renumberondelete(std::int32_t reference, std::int32_t i)
{
    return reference > i ? reference - 1 : reference;
}

void ReferenceTable::attach(const ItemListBase& list, ReferenceUser& user, Referrer rank)
{
    // After every entry of the same or a lower rank: equal ranks keep their attach order.
    const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), rank,
                                        [](Referrer r, const Entry& e) { return r < e.rank; });
    m_entries.insert(place, Entry{&list, &user, rank});
    // The gathered users may now lack the new one, so they are gathered again at the next
    // notification.
    m_users.clear();
}

void ReferenceTable::detach(const ReferenceUser& user)
{
    std::erase_if(m_entries, [&user](const Entry& e) { return e.user == &user; });
    m_users.clear();
}

// A list without users gets an empty entry, so it is not searched for again. The returned
// reference lasts only until the next attach or detach, which empties the map.
const std::vector<ReferenceUser*>& ReferenceTable::usersof(const ItemListBase& list) const
{
    const auto [at, fresh] = m_users.try_emplace(&list);
    if (fresh)
        for (const Entry& e : m_entries)
            if (e.list == &list) at->second.push_back(e.user);
    return at->second;
}

// A user's answer may delete items of other lists and so enter here again; each call has its own
// copy. The copy holds bare pointers, so a user must stay alive until the loop ends.
template <class F> void ReferenceTable::foreachuser(const ItemListBase& list, F&& f) const
{
    const std::vector<ReferenceUser*>& users = usersof(list);
    constexpr std::size_t inplace = 32;   // more than any list has today; beyond, on the heap
    if (users.size() <= inplace) {
        std::array<ReferenceUser*, inplace> copy;
        const std::size_t n = users.size();
        std::copy(users.begin(), users.end(), copy.begin());
        for (std::size_t k = 0; k < n; ++k) f(*copy[k]);
        return;
    }
    const std::vector<ReferenceUser*> copy = users;
    for (ReferenceUser* user : copy) f(*user);
}

void ReferenceTable::iteminserted(const ItemListBase& list, std::int32_t i) const
{
    foreachuser(list, [i](ReferenceUser& user) { user.iteminserted(i); });
}

void ReferenceTable::itemdeleted(const ItemListBase& list, std::int32_t i, std::int32_t r) const
{
    foreachuser(list, [i, r](ReferenceUser& user) { user.itemdeleted(i, r); });
}

void ReferenceTable::itemsdeleted(const ItemListBase& list, const std::vector<std::int32_t>& items) const
{
    foreachuser(list, [&items](ReferenceUser& user) { user.itemsdeleted(items); });
}

void ReferenceUser::itemsdeleted(const std::vector<std::int32_t>& items)
{
    // From the last, so that the numbers still to come stay right: for items 2 and 5, deleting 2
    // first would have turned 5 into 4.
    for (auto k = items.rbegin(); k != items.rend(); ++k) itemdeleted(*k, 0);
}

void ReferenceTable::itemmoved(const ItemListBase& list, std::int32_t from, std::int32_t to) const
{
    foreachuser(list, [from, to](ReferenceUser& user) { user.itemmoved(from, to); });
}

void ReferenceTable::itemspermuted(const ItemListBase& list, const std::vector<std::int32_t>& newposition) const
{
    foreachuser(list, [&newposition](ReferenceUser& user) { user.itemspermuted(newposition); });
}

void ReferenceUser::itemspermuted(const std::vector<std::int32_t>& newposition)
{
    for (const auto& [from, to] : movesofpermutation(newposition)) itemmoved(from, to);
}

std::int32_t ReferenceTable::countuses(const ItemListBase& list, std::int32_t i) const
{
    std::int32_t n = 0;
    foreachuser(list, [i, &n](ReferenceUser& user) { n += user.countuses(i); });
    return n;
}

void ReferenceTable::markused(const ItemListBase& list, std::vector<char>& inuse) const
{
    foreachuser(list, [&inuse](ReferenceUser& user) { user.markused(inuse); });
}

// The derived object is not built yet at this point; that is enough for attach, which stores the
// address and calls nothing on the user.
ScopedReference::ScopedReference(ReferenceTable& table, const ItemListBase& list, Referrer rank)
    : m_table(table)
{
    m_table.attach(list, *this, rank);
}

ScopedReference::~ScopedReference()
{
    m_table.detach(*this);
}

// The number is held by reference and changed in place, so it must outlive this object.
ValueReference::ValueReference(ReferenceTable& table, const ItemListBase& list, Referrer rank,
                               std::int32_t& value, std::int32_t fallback)
    : ScopedReference(table, list, rank), m_value(value), m_fallback(fallback)
{
}

void ValueReference::iteminserted(std::int32_t i)
{
    m_value = renumberoninsert(m_value, i);
}

void ValueReference::itemdeleted(std::int32_t i, std::int32_t r)
{
    // The replacement r is numbered as before the deletion, so it passes through the lowering
    // below: with i = 3, r = 5 ends as 4 and r = 2 stays. A fallback of 0 or 1 is never above i
    // and stays too.
    if (m_value == i) m_value = r != 0 ? r : m_fallback;
    m_value = renumberondelete(m_value, i);
}

void ValueReference::itemmoved(std::int32_t from, std::int32_t to)
{
    m_value = renumberonmove(m_value, from, to);
}

void ValueReference::itemspermuted(const std::vector<std::int32_t>& newposition)
{
    m_value = renumberonpermute(m_value, newposition);
}

std::int32_t ValueReference::countuses(std::int32_t i) const
{
    return m_value == i ? 1 : 0;
}

void ValueReference::markused(std::vector<char>& inuse) const
{
    // Marks are only set, never cleared, so the users of a list can share one vector; a reference
    // of 0 marks nothing.
    if (m_value > 0 && static_cast<std::size_t>(m_value) < inuse.size()) inuse[m_value] = 1;
}
