/*
 * Holds the parts of the classifying lists that aren't templates: the name prompt they share, the
 * reset of the default region, and the attribute list with its unit. Attribute editing goes
 * through a replaceable dialog, or the plain name prompt while none is installed. Attributes store
 * their unit as an item number counted from 1, whereas the dialog works with positions from 0.
 */
#include "model/simplelists.h"

#include "model/projectdata.h"
#include "toolkit/uiservices.h"

#include <utility>

Tunits* units = nullptr;
Tstages* stages = nullptr;
Tklasses* klasses = nullptr;
Tcompartments* compartments = nullptr;
Tregions* regions = nullptr;
Tattributes* attributes = nullptr;

namespace {

EditAttributeDialog& editattributedialog()
{
    // Built at the first call, so a dialog can be installed at any point of start-up.
    static EditAttributeDialog dialog;
    return dialog;
}

}  // namespace

bool itemlistdetail::promptname(const std::string& caption, std::string& name)
{
    return inputtextwithcheck(name, caption, InputCheck::notempty) == 1;
}

void Tregions::afterclear()
{
    if (projectdata != nullptr) projectdata->defaultregion = 1;
}

void seteditattributedialog(EditAttributeDialog dialog)
{
    editattributedialog() = std::move(dialog);
}

Tattributes::Tattributes(ReferenceTable& references, Tunits& unitlist)
    : Tsimplelist(references),
      m_units(unitlist),
      m_unitreference(references, unitlist, Referrer::attributes, *this, &Tattribute::unit,
                      OnDelete::deleteuser)
{
    clear();
}

Tattribute Tattributes::newrecord() const
{
    // Unit 1 is the "-" item of the unit list.
    return Tattribute{newname(), 1};
}

bool Tattributes::edititem(std::int32_t i)
{
    Tattribute& attribute = item(i);
    const std::string caption = "Edit attribute " + getlabel(i);
    // The dialog gets copies, so cancelling leaves the attribute untouched. Unit 3 is passed as
    // position 2.
    std::string name = attribute.name;
    std::int32_t unitposition = attribute.unit - 1;
    const EditAttributeDialog& dialog = editattributedialog();
    const bool ok = dialog ? dialog(caption, name, unitposition)
                           : itemlistdetail::promptname(caption, name);
    if (!ok) return false;
    // A position outside the unit list would leave a dangling unit: keep the old one then.
    if (unitposition >= 0 && unitposition < m_units.count) attribute.unit = unitposition + 1;
    attribute.name = std::move(name);
    itemlistdetail::markprojectmodified();
    return true;
}

std::string Tattributes::getunitname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);   // "?" and its message
    return m_units.getname(items[i - 1].unit);
}
