#include "model/categories.h"

#include "model/projectdata.h"

Tcategories* categories = nullptr;
Tfamilies* families = nullptr;
Ttotals* totals = nullptr;

namespace {

template <class Record> Record newdatedrecord(std::string name)
{
    Record record;
    record.name = std::move(name);
    record.date = itemdatadetail::todaytext();
    record.author = projectdata != nullptr ? projectdata->defaultauthor : "";
    if constexpr (requires { record.region; }) record.region = projectdata != nullptr ? projectdata->defaultregion : 1;
    return record;
}

}  // namespace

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
    return newdatedrecord<Tcategory>(newname());
}

std::string Tcategories::getregiontext(std::int32_t i) const
{
    return itemdatadetail::regiontext(item(i).region);
}

std::string Tcategories::getfullname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return itemdatadetail::bracketed(items[i - 1].name, getregiontext(i));
}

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
    return newdatedrecord<Tfamily>(newname());
}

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
    return newdatedrecord<Ttotal>(newname());
}

std::string Ttotals::getregiontext(std::int32_t i) const
{
    return itemdatadetail::regiontext(item(i).region);
}

std::string Ttotals::getfullname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return itemdatadetail::bracketed(items[i - 1].name, getregiontext(i));
}

void Ttotals::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::totalsbuilt);
}
