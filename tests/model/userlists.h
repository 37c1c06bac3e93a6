// tests/model/userlists.h: small stand-ins for the main lists, holding references to the
// simple lists as the flows, processes and categories do, so that the renumbering of every
// simple list can be watched from its users.
#pragma once

#include "model/itemlist.h"
#include "model/projectdata.h"
#include "numerics/numvector.h"
#include "toolkit/scripteduiservices.h"

#include <string>
#include <vector>

struct Tthing {
    std::string name;
    std::int32_t unit = 1;
    std::int32_t stage = 1;
    std::int32_t klass = 1;
    std::int32_t compartment = 1;
    std::int32_t region = 1;
    std::int32_t partner = 0;   // an item of another thing list; cleared when it goes
    Tnumvector attributevalues;   // one value per attribute, as the flows hold them
};

// A main list in miniature: starts empty, no "-" item, every item purgeable.
class Tthings final : public Titemlist<Tthings, Tthing> {
public:
    static constexpr char letter = 'P';
    static constexpr const char* noun = "thing";
    static constexpr bool hasnoneitem = false;
    static constexpr std::int32_t firstpurged = 1;

    Tthings(ReferenceTable& table, Referrer rank)
        : Titemlist(table),
          m_unit(table, *units, rank, *this, &Tthing::unit, OnDelete::deleteuser),
          m_stage(table, *stages, rank, *this, &Tthing::stage, OnDelete::deleteuser),
          m_klass(table, *klasses, rank, *this, &Tthing::klass, OnDelete::deleteuser),
          m_compartment(table, *compartments, rank, *this, &Tthing::compartment, OnDelete::deleteuser),
          m_region(table, *regions, rank, *this, &Tthing::region, OnDelete::deleteuser),
          m_attributes(table, *attributes, rank, *this, &Tthing::attributevalues)
    {
        clear();
    }

    // A new thing has a value 0 for every attribute there is.
    Tthing newrecord() const
    {
        Tthing thing;
        thing.name = newname();
        thing.attributevalues = Tnumvector(static_cast<std::uint32_t>(attributes->count));
        thing.attributevalues.setsize(static_cast<std::uint32_t>(attributes->count));
        return thing;
    }

    using Titemlist::findnextbyinitial;
    using Titemlist::findoradd;

    // Adds items named by `names` whose `field` holds the matching entry of `values`.
    void fill(const std::vector<std::int32_t>& values, std::int32_t Tthing::*field)
    {
        for (std::int32_t value : values) {
            insertitem(count + 1);
            items[count - 1].name = "thing " + std::to_string(count);
            items[count - 1].*field = value;
        }
    }
    std::vector<std::int32_t> column(std::int32_t Tthing::*field) const
    {
        std::vector<std::int32_t> values;
        for (std::int32_t k = 1; k <= count; ++k) values.push_back(items[k - 1].*field);
        return values;
    }
    std::vector<float> values(std::int32_t k) const
    {
        std::vector<float> result;
        const Tnumvector& v = items[k - 1].attributevalues;
        for (std::uint32_t j = 1; j <= v.length; ++j) result.push_back(static_cast<float>(v.getelement(j)));
        return result;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> values;
        for (std::int32_t k = 1; k <= count; ++k) values.push_back(items[k - 1].name);
        return values;
    }

private:
    using Reference = RecordReference<Tthings, Tthing>;
    Reference m_unit, m_stage, m_klass, m_compartment, m_region;
    RecordVectorReference<Tthings, Tthing, Tnumvector> m_attributes;
};

// A new project as start-up leaves it (every simple list at its start, the settings at their
// defaults) with a scripted user who must not be asked anything the test did not queue.
struct ProjectFixture {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;
    ProjectFixture() { project.newproject(); }
};

// Names the items of a simple list "-", "a", "b", ... up to `count` items.
template <class List>
void nameitems(List& list, std::int32_t count)
{
    while (list.count < count) list.insertitem(list.count + 1);
    for (std::int32_t k = 2; k <= count; ++k) list.items[k - 1].name = std::string(1, char('a' + k - 2));
}
