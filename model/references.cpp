#include "model/references.h"

#include <algorithm>

std::int32_t renumberoninsert(std::int32_t reference, std::int32_t i)
{
    return reference >= i ? reference + 1 : reference;   // i >= 1: none (0) stays
}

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
}

void ReferenceTable::detach(const ReferenceUser& user)
{
    std::erase_if(m_entries, [&user](const Entry& e) { return e.user == &user; });
}

std::vector<ReferenceUser*> ReferenceTable::usersof(const ItemListBase& list) const
{
    std::vector<ReferenceUser*> users;
    for (const Entry& e : m_entries)
        if (e.list == &list) users.push_back(e.user);
    return users;
}

void ReferenceTable::iteminserted(const ItemListBase& list, std::int32_t i) const
{
    for (ReferenceUser* user : usersof(list)) user->iteminserted(i);
}

void ReferenceTable::itemdeleted(const ItemListBase& list, std::int32_t i, std::int32_t r) const
{
    for (ReferenceUser* user : usersof(list)) user->itemdeleted(i, r);
}

void ReferenceTable::itemsdeleted(const ItemListBase& list, const std::vector<std::int32_t>& items) const
{
    for (ReferenceUser* user : usersof(list)) user->itemsdeleted(items);
}

void ReferenceUser::itemsdeleted(const std::vector<std::int32_t>& items)
{
    for (auto k = items.rbegin(); k != items.rend(); ++k) itemdeleted(*k, 0);
}

void ReferenceTable::itemmoved(const ItemListBase& list, std::int32_t from, std::int32_t to) const
{
    for (ReferenceUser* user : usersof(list)) user->itemmoved(from, to);
}

void ReferenceTable::itemspermuted(const ItemListBase& list, const std::vector<std::int32_t>& newposition) const
{
    for (ReferenceUser* user : usersof(list)) user->itemspermuted(newposition);
}

void ReferenceUser::itemspermuted(const std::vector<std::int32_t>& newposition)
{
    for (const auto& [from, to] : movesofpermutation(newposition)) itemmoved(from, to);
}

std::int32_t ReferenceTable::countuses(const ItemListBase& list, std::int32_t i) const
{
    std::int32_t n = 0;
    for (ReferenceUser* user : usersof(list)) n += user->countuses(i);
    return n;
}

void ReferenceTable::markused(const ItemListBase& list, std::vector<char>& inuse) const
{
    for (ReferenceUser* user : usersof(list)) user->markused(inuse);
}

ScopedReference::ScopedReference(ReferenceTable& table, const ItemListBase& list, Referrer rank)
    : m_table(table)
{
    m_table.attach(list, *this, rank);
}

ScopedReference::~ScopedReference()
{
    m_table.detach(*this);
}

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
    if (m_value > 0 && static_cast<std::size_t>(m_value) < inuse.size()) inuse[m_value] = 1;
}
