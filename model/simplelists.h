// model/simplelists.h: the six lists that classify the other items of a project: units,
// stages, classes, compartments, regions and attributes. Item 1 of the first five is "-"
// (none), which every new item of another list points to; the attribute list starts empty.
#pragma once

#include "model/itemlist.h"

#include <cstdint>
#include <functional>
#include <string>

struct Tunit { std::string name; };
struct Tstage { std::string name; };
struct Tklass { std::string name; };
struct Tcompartment { std::string name; };
struct Tregion { std::string name; };
struct Tattribute {
    std::string name;
    std::int32_t unit = 1;   // item of the unit list
};

namespace itemlistdetail {
// The name prompt of the simple lists: OK only with a name that is not empty.
bool promptname(const std::string& caption, std::string& name);
}  // namespace itemlistdetail

// What the five lists with the item "-" and the attribute list share: they find or add by
// name and let the user rename an item. Inserting, deleting and moving neither mark the
// project modified nor touch the calculation: their callers do.
template <class Derived, class Record>
class Tsimplelist : public Titemlist<Derived, Record> {
    using Base = Titemlist<Derived, Record>;

public:
    static constexpr std::int32_t firstpurged = 2;   // item 1 is never purged

    using Base::Base;
    using Base::findoradd;

    // Prompts for the name of item i ("Edit unit [U3]"); on OK the name is stored and the
    // project marked modified. Returns whether it changed. ERangeError when i names no item.
    bool edititem(std::int32_t i)
    {
        std::string name = this->item(i).name;
        const std::string caption = std::string("Edit ") + Derived::noun + " " + this->getlabel(i);
        if (!itemlistdetail::promptname(caption, name)) return false;
        this->item(i).name = std::move(name);
        itemlistdetail::markprojectmodified();
        return true;
    }

protected:
    ~Tsimplelist() = default;
};

class Tunits final : public Tsimplelist<Tunits, Tunit> {
public:
    static constexpr char letter = 'U';
    static constexpr const char* noun = "unit";
    static constexpr bool hasnoneitem = true;
    explicit Tunits(ReferenceTable& references) : Tsimplelist(references) { clear(); }
};

class Tstages final : public Tsimplelist<Tstages, Tstage> {
public:
    static constexpr char letter = 'S';
    static constexpr const char* noun = "stage";
    static constexpr bool hasnoneitem = true;
    explicit Tstages(ReferenceTable& references) : Tsimplelist(references) { clear(); }
};

class Tklasses final : public Tsimplelist<Tklasses, Tklass> {
public:
    static constexpr char letter = 'K';
    static constexpr const char* noun = "class";
    static constexpr bool hasnoneitem = true;
    explicit Tklasses(ReferenceTable& references) : Tsimplelist(references) { clear(); }
};

class Tcompartments final : public Tsimplelist<Tcompartments, Tcompartment> {
public:
    static constexpr char letter = 'M';
    static constexpr const char* noun = "compartment";
    static constexpr bool hasnoneitem = true;
    explicit Tcompartments(ReferenceTable& references) : Tsimplelist(references) { clear(); }
};

// The project's default region is a user of this list too (the project object registers it),
// so deleting the default region puts it back on region 1.
class Tregions final : public Tsimplelist<Tregions, Tregion> {
public:
    static constexpr char letter = 'R';
    static constexpr const char* noun = "region";
    static constexpr bool hasnoneitem = true;
    explicit Tregions(ReferenceTable& references) : Tsimplelist(references) { clear(); }

private:
    friend Titemlist<Tregions, Tregion>;
    // Also puts the project's default region back on 1, once the project object exists.
    void afterclear();
};

// The attribute dialog: caption, name and unit position (unit - 1) in, both out on OK.
// Installed by the editors' windows; until then the name is asked in a plain prompt and the
// unit kept.
using EditAttributeDialog =
    std::function<bool(const std::string& caption, std::string& name, std::int32_t& unitposition)>;
void seteditattributedialog(EditAttributeDialog dialog);

// Attributes are measured in a unit (a user of the unit list: deleting a unit without a
// replacement deletes its attributes). The flows hold one value per attribute.
class Tattributes final : public Tsimplelist<Tattributes, Tattribute> {
public:
    static constexpr char letter = 'B';
    static constexpr const char* noun = "attribute";
    static constexpr bool hasnoneitem = false;

    Tattributes(ReferenceTable& references, Tunits& unitlist);

    // The attribute dialog on item i; on OK name and unit are stored and the project marked
    // modified. Returns whether it closed with OK. ERangeError when i names no item.
    bool edititem(std::int32_t i);
    // The name of the attribute's unit; "?" when i names no attribute.
    std::string getunitname(std::int32_t i) const;

private:
    friend Titemlist<Tattributes, Tattribute>;
    using Tsimplelist::trimcapacity;   // the attribute list keeps its capacity
    Tattribute newrecord() const;

    Tunits& m_units;
    RecordReference<Tattributes, Tattribute> m_unitreference;
};

// Created by the project object; null before start-up and after shut-down.
extern Tunits* units;
extern Tstages* stages;
extern Tklasses* klasses;
extern Tcompartments* compartments;
extern Tregions* regions;
extern Tattributes* attributes;
