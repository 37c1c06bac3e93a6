/*
 * Attaches the unit and region references to the three lists, starts each list empty, and names
 * the calculation stages that a change to each one puts out of date. The reference members are
 * built from the global units and regions lists, so both must exist before any of these
 * constructors runs.
 */
#include "model/categories.h"

#include "model/projectdata.h"

Tcategories* categories = nullptr;
Tfamilies* families = nullptr;
Ttotals* totals = nullptr;

// ---- categories ----

Tcategories::Tcategories(ReferenceTable& references)
    : Tmainlist(references),
      m_unit(references, *units, Referrer::categories, *this, &Tcategory::unit, OnDelete::deleteuser),
      m_region(references, *regions, Referrer::categories, *this, &Tcategory::region, OnDelete::deleteuser)
{
    clear();
}

Tcategory Tcategories::newrecord() const
{
    return datedrecord();
}



// Item numbers start at 1 while the storage starts at 0. A number that is no item goes to getname,
// so items is indexed only with a valid one.
std::string Tcategories::getunitname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return units->getname(items[i - 1].unit);
}

std::int32_t Tcategories::findbynameandcode(const std::string& name, const std::string& code) const
{
    return itemdatadetail::findbynameandcode(items, count, name, code);
}

void Tcategories::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::characterisationbuilt | stage::characterisationvariancebuilt);
}

// ---- families ----

Tfamilies::Tfamilies(ReferenceTable& references)
    : Tmainlist(references),
      m_unit(references, *units, Referrer::families, *this, &Tfamily::unit, OnDelete::deleteuser)
{
    clear();
}

Tfamily Tfamilies::newrecord() const
{
    return datedrecord();
}

// Adds the totals, normalisation and weights stages to those of a category, since a family record
// also carries the total set and the weighting switches.
void Tfamilies::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::characterisationbuilt | stage::characterisationvariancebuilt |
                     stage::totalsbuilt | stage::totalsvariancebuilt | stage::normalisationvariancebuilt |
                     stage::weightsbuilt | stage::weightsvariancebuilt);
}

// ---- totals ----

Ttotals::Ttotals(ReferenceTable& references)
    : Tmainlist(references),
      m_region(references, *regions, Referrer::totals, *this, &Ttotal::region, OnDelete::deleteuser)
{
    clear();
}

Ttotal Ttotals::newrecord() const
{
    return datedrecord();
}



// Leaves the characterisation stages alone, as a total set holds reference amounts and no factors.
void Ttotals::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::totalsbuilt);
}
