#include "model/flows.h"

#include "model/allocationupkeep.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <cmath>
#include <utility>
#include <vector>

Teconomicflows* economicflows = nullptr;
Tenvironmentalflows* environmentalflows = nullptr;

namespace {

EditFlowDialog& editflowdialog()
{
    static EditFlowDialog dialog;
    return dialog;
}

ChangeUnitDialog& changeunitdialog()
{
    static ChangeUnitDialog dialog;
    return dialog;
}

bool runeditflowdialog(EditFlowFields& fields)
{
    if (editflowdialog()) return editflowdialog()(fields);
    const std::string caption = fields.kind == 'G' ? "Edit economic flow" : "Edit environmental flow";
    return itemlistdetail::promptname(caption, fields.name);
}

// A new record's attribute values: one 0 per attribute there is.
Tnumvector newattributevalues()
{
    const auto n = static_cast<std::uint32_t>(attributes->count);
    Tnumvector values(n);
    values.setsize(n);
    return values;
}

// The item a combo position chooses: the current item when nothing (or nothing sensible) is
// selected, or the new-item entry. Nothing is created here, so that a later check can still
// refuse the whole edit.
struct Choice {
    std::int32_t item;
    bool isnew;
};

template <class List> Choice choose(const List& list, std::int32_t position, std::int32_t current)
{
    if (position >= 0 && position < list.count) return {position + 1, false};
    if (position == list.count) return {list.count + 1, true};
    return {current, false};
}

// Appends the item a choice asked for and lets the user name it.
template <class List> std::int32_t make(List& list, const Choice& choice)
{
    if (!choice.isnew) return choice.item;
    list.insertitem(list.count + 1);
    list.edititem(list.count);
    return list.count;
}

// The factor from old to new unit, or 0 when the user keeps the numbers as they are. A factor
// that is not a positive number raises EConvertError before anything is stored.
long double askconversion(std::int32_t oldunit, std::int32_t newunit)
{
    ChangeUnitFields fields;
    fields.oldunit = units->getdisplayname(oldunit);
    fields.newunit = units->getdisplayname(newunit);
    fields.oldconversion = "1 " + units->getname(oldunit) + " =";
    fields.newconversion = units->getname(newunit);
    const bool ok = changeunitdialog()
                        ? changeunitdialog()(fields)
                        : inputtextwithcheck(fields.conversion, fields.oldconversion + " ... " + fields.newconversion,
                                             InputCheck::positive) == 1;
    if (!ok) return 0;
    // Read as typed, not as a single: 10 kWh times a single's 0.001 comes to 0.01000000071 MWh,
    // and 8 per kWh divided by it to 7999.9995 per MWh.
    const long double factor = strtoextended(fields.conversion);
    if (!(factor > 0) || !std::isfinite(static_cast<float>(factor)) || static_cast<float>(factor) == 0)
        throw EConvertError("'" + fields.conversion + "' is not a valid num value");
    return factor;
}

// A property per unit of a flow (an attribute value) per new unit: by the factor's magnitude,
// so that it keeps its sign.
void convertattributevalues(Tnumvector& values, long double factor)
{
    const long double magnitude = std::fabs(factor);
    for (std::uint32_t k = 1; k <= values.length; ++k)
        if (values.isnonzero(k)) values.setelement(k, values.getelement(k) / magnitude);
}

// The exchange rates that name economic flow e: an amount of the equivalent flow per unit of the
// substituted one.
void convertexchangerates(std::int32_t e, long double factor)
{
    if (allocationfields == nullptr) return;
    Tallocationfields& a = *allocationfields;
    const auto flow = static_cast<std::uint32_t>(e);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> replaced, standingfor;
    a.equivalentflow.forEachEntry([&](std::uint32_t x, std::uint32_t q, std::uint32_t equivalent) {
        if (equivalent == 0) return;
        if (x == flow) replaced.emplace_back(x, q);
        if (equivalent == flow) standingfor.emplace_back(x, q);
    });
    const auto rescale = [&a](std::uint32_t x, std::uint32_t q, long double by) {
        if (x > a.processexchange.usedrows || q > a.processexchange.usedcolumns) return;
        a.processexchange.setelement(x, q, a.processexchange.getelement(x, q) * by);
    };
    for (const auto& [x, q] : replaced) rescale(x, q, 1 / factor);
    for (const auto& [x, q] : standingfor) rescale(x, q, factor);
}

// What the meta-information records hold of a flow, with its class or compartment, region
// and unit by name.
FlowFields flowfields(const Teconomicflow& flow, std::int32_t i)
{
    FlowFields fields;
    fields.item = i;
    fields.economic = true;
    fields.kind = flow.kind;
    fields.name = flow.name;
    fields.code = flow.code;
    fields.categoryname = klasses->getname(flow.klass);
    fields.regionname = regions->getname(flow.region);
    fields.unitname = units->getname(flow.unit);
    fields.infra = flow.infra != 0;
    fields.sourceid = flow.sourceid;
    return fields;
}

FlowFields flowfields(const Tenvironmentalflow& flow, std::int32_t i)
{
    FlowFields fields;
    fields.item = i;
    fields.economic = false;
    fields.name = flow.name;
    fields.code = flow.code;
    fields.categoryname = compartments->getname(flow.compartment);
    fields.regionname = regions->getname(flow.region);
    fields.unitname = units->getname(flow.unit);
    fields.sourceid = flow.sourceid;
    return fields;
}

// The meta-information operations both flow lists share. The record of the other format,
// when the flow holds one, is left alone: switching back in the editor finds it again.
template <class Flow> void newflowrecord(Flow& flow, std::uint8_t format, bool economic)
{
    if (format > metaformat_elcd) itemlistdetail::rangeerror();
    flow.metaformat = format;
    if (format == metaformat_ecospold) flow.metainformation1.create(newflowmetainformation1(economic));
    if (format == metaformat_elcd) flow.metainformation2.create(newflowmetainformation2());
}

template <class Flow> void newflowrecord(Flow& flow, TFlowMetaInformation2 record)
{
    flow.metaformat = metaformat_elcd;
    flow.metainformation2.create(std::move(record));
}

template <class Flow> void disposeflowrecord(Flow& flow)
{
    if (flow.metaformat == metaformat_ecospold) flow.metainformation1.dispose();
    if (flow.metaformat == metaformat_elcd) flow.metainformation2.dispose();
    flow.metaformat = metaformat_none;
}

template <class Flow> void fillflowrecord(Flow& flow, std::int32_t i)
{
    if (flow.metaformat == metaformat_ecospold && flow.metainformation1)
        fillflowmetainformation1(*flow.metainformation1, flowfields(flow, i));
    else if (flow.metaformat == metaformat_elcd && flow.metainformation2)
        fillflowmetainformation2(*flow.metainformation2, flowfields(flow, i));
}

// Reads the EcoSpold record of flow i back into it: the class or compartment (`category`, an
// item of `categorylist`), region and unit found or added by name. A bad infrastructure text
// raises before the flow or any list changes; without a current EcoSpold record nothing does.
template <class List, class CategoryList, class Flow>
void takeflowrecord(List& list, std::int32_t i, CategoryList& categorylist, std::int32_t Flow::*category)
{
    const Flow& flow = list.item(i);
    if (flow.metaformat != metaformat_ecospold || !flow.metainformation1) return;
    FlowFields taken = flowfields(flow, i);
    takeflowmetainformation1(*flow.metainformation1, taken);
    const std::int32_t categoryitem = categorylist.findoradd(taken.categoryname);
    const std::int32_t region = regions->findoradd(taken.regionname);
    const std::int32_t unit = units->findoradd(taken.unitname);
    Flow& changed = list.items[i - 1];
    changed.sourceid = taken.sourceid;
    changed.*category = categoryitem;
    changed.code = taken.code;
    changed.name = taken.name;
    changed.region = region;
    changed.unit = unit;
    if constexpr (requires { changed.infra; }) changed.infra = taken.infra ? 1 : 0;
}

}  // namespace

void seteditflowdialog(EditFlowDialog dialog)
{
    editflowdialog() = std::move(dialog);
}

void setchangeunitdialog(ChangeUnitDialog dialog)
{
    changeunitdialog() = std::move(dialog);
}

long double askunitconversion(std::int32_t oldunit, std::int32_t newunit) { return askconversion(oldunit, newunit); }

// ---- economic flows ----

Teconomicflows::Teconomicflows(ReferenceTable& references)
    : Tmainlist(references),
      m_unit(references, *units, Referrer::economicflows, *this, &Teconomicflow::unit, OnDelete::deleteuser),
      m_klass(references, *klasses, Referrer::economicflows, *this, &Teconomicflow::klass, OnDelete::deleteuser),
      m_region(references, *regions, Referrer::economicflows, *this, &Teconomicflow::region, OnDelete::deleteuser),
      m_attributes(references, *attributes, Referrer::economicflows, *this, &Teconomicflow::attributevalues)
{
    clear();
}

Teconomicflow Teconomicflows::newrecord() const
{
    Teconomicflow flow = datedrecord();
    flow.attributevalues = newattributevalues();
    return flow;
}

std::string Teconomicflows::getlabel(std::int32_t i) const
{
    Titemlabel label;
    getlabelrecord(i, label);
    return makeitemlabel(label);
}

void Teconomicflows::getlabelrecord(std::int32_t i, Titemlabel& label) const
{
    const bool waste = isitem(i) && items[i - 1].kind != 0;
    label = Titemlabel{waste ? 'W' : 'G', i, ' '};
}

std::string Teconomicflows::getkindtext(std::uint8_t kind, bool longtext)
{
    if (longtext) return kind == 0 ? "good" : "waste";
    return kind == 0 ? "G" : "W";
}

std::string Teconomicflows::getcutofftext(std::uint8_t state)
{
    if (state == 0) return "manual";
    if (state == 2) return "auto";
    return "-";
}

std::string Teconomicflows::getunitname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return units->getname(items[i - 1].unit);
}

std::string Teconomicflows::getsourceid(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return sourceidtext(items[i - 1].sourceid);
}

void Teconomicflows::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::technologybuilt | stage::technologyvariancebuilt | stage::demandset);
}

namespace {

// A kind change flips whether the flow is functional in every process that has an entry for
// it. The allocation must follow: a process that becomes multifunctional is asked for a
// method; one that stops being multifunctional loses its details; and one that was and stays
// multifunctional has its output slots renumbered underneath, so its details are cleared too
// rather than left on the wrong outputs.
void followkindchange(const std::vector<std::pair<std::int32_t, std::int32_t>>& before)
{
    for (const auto& [p, was] : before) {
        const std::int32_t n = processdata->countfunctionalflows(p);
        const bool allocated = processes->item(p).allocationmethod != 1;
        if (n >= 2) allocationfields->ensureoutputslots(n);   // every functional flow has its slot
        if (n == 2 && was < 2) {
            allocationupkeep().requestallocation(p);
        } else if (n < 2) {
            if (allocated) allocationupkeep().clearallocation(p);
        } else if (allocated) {
            allocationupkeep().clearallocation(p);
        } else {
            allocationupkeep().clearfactors(p);
        }
    }
}

}  // namespace

bool Teconomicflows::edititem(std::int32_t i, bool isnew, const std::string& field)
{
    Teconomicflow& flow = item(i);
    EditFlowFields fields;
    fields.kind = 'G';
    fields.flow = i;
    fields.isnew = isnew;
    fields.focus = field;
    fields.name = flow.name;
    fields.kindtext = getkindtext(flow.kind, true);
    fields.klassposition = flow.klass - 1;
    fields.unitposition = flow.unit - 1;
    fields.regionposition = flow.region - 1;
    fields.code = flow.code;
    fields.cutoffstate = flow.cutoff == 0 ? 0 : (flow.cutoff == 2 ? 2 : 1);
    fields.infra = flow.infra != 0;
    const std::string shownprice = numtostr(flow.price);
    fields.price = shownprice;
    if (!runeditflowdialog(fields)) return false;

    // Everything is checked before the first change.
    const float price = strtonum(fields.price);
    const std::uint8_t kind = fields.kindtext == getkindtext(0, true) ? 0 : 1;
    const Choice klass = choose(*klasses, fields.klassposition, flow.klass);
    const Choice region = choose(*regions, fields.regionposition, flow.region);
    Choice unit = choose(*units, fields.unitposition, flow.unit);
    long double factor = 0;
    if (!isnew && unit.item != flow.unit) {
        unit.item = make(*units, unit);   // the dialog shows the new unit by its name
        unit.isnew = false;
        factor = askconversion(flow.unit, unit.item);
    }

    Teconomicflow& f = items[i - 1];   // a new class or unit left the records where they were
    f.name = fields.name;
    if (!isnew && kind != f.kind) {
        std::vector<std::pair<std::int32_t, std::int32_t>> before;
        const auto row = static_cast<std::uint32_t>(i);
        if (row <= processdata->tmatrix.usedrows)
            processdata->tmatrix.forEachInRow(row, [&before](std::uint32_t, std::uint32_t p, float) {
                before.emplace_back(static_cast<std::int32_t>(p), 0);
            });
        for (auto& [p, was] : before) was = processdata->countfunctionalflows(p);
        f.kind = kind;
        followkindchange(before);
    }
    f.kind = kind;
    f.klass = make(*klasses, klass);
    f.unit = make(*units, unit);
    // A basis that reads the amounts would share the outputs out otherwise in the new unit (a
    // physical one adding g to kg): those processes keep the factors they had, said below.
    std::vector<std::int32_t> kept;
    if (factor > 0) kept = keep_partition_shares(i, [i, factor] { convert_economic_flow_unit(i, factor); });
    f.region = make(*regions, region);
    f.code = fields.code;
    f.cutoff = fields.cutoffstate == 2 ? 2 : (fields.cutoffstate == 0 ? 0 : 1);
    f.infra = fields.infra ? 1 : 0;
    // The price as typed; left as shown, the stored one (the text shows it to the digits
    // setting only), per the new unit after a unit change.
    if (fields.price != shownprice) f.price = price;
    invalidatecalculation();
    itemlistdetail::markprojectmodified();
    for (const std::int32_t p : kept)
        showwarning(processes->getlabel(p) + " " + processes->getname(p) +
                    ": its partition factors stay as they were, with the basis set to flexible, since its basis "
                    "would share its outputs out otherwise in " +
                    units->getname(f.unit));
    return true;
}

void Teconomicflows::convertwastetogood(std::int32_t i, const std::string& prefix, const std::string& suffix)
{
    Teconomicflow& flow = item(i);
    if (flow.kind == 0) return;
    flow.kind = 0;
    flow.name = prefix + flow.name + suffix;
    // A unit of the service is the unit of waste taken: every amount and rate turns its sign.
    convert_economic_flow_unit(i, -1);
    itemlistdetail::markprojectmodified();
    resetcalculation();
}

void convert_economic_flow_unit(std::int32_t e, long double factor)
{
    Teconomicflow& flow = economicflows->item(e);
    using itemdatadetail::scaleline;
    scaleline(processdata->tmatrix, &processdata->tmatrixdistr, &processdata->tmatrixunc, MatrixAxis::rows, e, factor);
    scaleline(industrydata->hmatrix, &industrydata->hmatrixdistr, &industrydata->hmatrixunc, MatrixAxis::rows, e,
              factor);
    scaleline(alternativedata->fmatrix, nullptr, nullptr, MatrixAxis::rows, e, factor);
    convertexchangerates(e, factor);
    flow.price = static_cast<float>(flow.price / factor);
    convertattributevalues(flow.attributevalues, factor);
}

void convert_environmental_flow_unit(std::int32_t g, long double factor)
{
    Tenvironmentalflow& flow = environmentalflows->item(g);
    using itemdatadetail::scaleline;
    scaleline(processdata->imatrix, &processdata->imatrixdistr, &processdata->imatrixunc, MatrixAxis::rows, g, factor);
    scaleline(industrydata->imatrix, &industrydata->imatrixdistr, &industrydata->imatrixunc, MatrixAxis::rows, g,
              factor);
    scaleline(categorydata->cmatrix, &categorydata->cmatrixdistr, &categorydata->cmatrixunc, MatrixAxis::columns, g,
              1 / factor);
    scaleline(totaldata->totmatrix, &totaldata->totmatrixdistr, &totaldata->totmatrixunc, MatrixAxis::rows, g, factor);
    flow.price = static_cast<float>(flow.price / factor);
    convertattributevalues(flow.attributevalues, factor);
}

void Teconomicflows::newmetainformation(std::int32_t i, std::uint8_t format)
{
    newflowrecord(item(i), format, true);
}

void Teconomicflows::newmetainformation(std::int32_t i, TFlowMetaInformation2 record)
{
    newflowrecord(item(i), std::move(record));
}

void Teconomicflows::disposemetainformation(std::int32_t i)
{
    disposeflowrecord(item(i));
}

void Teconomicflows::fillmetainformation(std::int32_t i)
{
    fillflowrecord(item(i), i);
}

void Teconomicflows::takemetainformation(std::int32_t i)
{
    takeflowrecord(*this, i, *klasses, &Teconomicflow::klass);
}

// ---- environmental flows ----

Tenvironmentalflows::Tenvironmentalflows(ReferenceTable& references)
    : Tmainlist(references),
      m_unit(references, *units, Referrer::environmentalflows, *this, &Tenvironmentalflow::unit, OnDelete::deleteuser),
      m_compartment(references, *compartments, Referrer::environmentalflows, *this, &Tenvironmentalflow::compartment,
                    OnDelete::deleteuser),
      m_region(references, *regions, Referrer::environmentalflows, *this, &Tenvironmentalflow::region,
               OnDelete::deleteuser),
      m_attributes(references, *attributes, Referrer::environmentalflows, *this, &Tenvironmentalflow::attributevalues)
{
    clear();
}

Tenvironmentalflow Tenvironmentalflows::newrecord() const
{
    Tenvironmentalflow flow = datedrecord();
    flow.attributevalues = newattributevalues();
    return flow;
}

void Tenvironmentalflows::getlabelrecord(std::int32_t i, Titemlabel& label) const
{
    label = Titemlabel{letter, i, ' '};
}

std::string Tenvironmentalflows::getregiontext(std::int32_t i) const
{
    const Tenvironmentalflow& flow = item(i);
    const std::string region = itemdatadetail::regiontext(flow.region);
    const std::string compartment = flow.compartment == 1 ? "" : compartments->getname(flow.compartment);
    if (!region.empty() && !compartment.empty()) return region + ", " + compartment;
    return region + compartment;
}

std::string Tenvironmentalflows::getunitname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return units->getname(items[i - 1].unit);
}

std::string Tenvironmentalflows::getsourceid(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return sourceidtext(items[i - 1].sourceid);
}

void Tenvironmentalflows::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::interventionbuilt | stage::interventionvariancebuilt |
                     stage::characterisationbuilt | stage::characterisationvariancebuilt | stage::totalsbuilt |
                     stage::totalsvariancebuilt);
}

bool Tenvironmentalflows::edititem(std::int32_t i, bool isnew, const std::string& field)
{
    Tenvironmentalflow& flow = item(i);
    EditFlowFields fields;
    fields.kind = 'E';
    fields.flow = i;
    fields.isnew = isnew;
    fields.focus = field;
    fields.name = flow.name;
    fields.unitposition = flow.unit - 1;
    fields.regionposition = flow.region - 1;
    fields.compartmentposition = flow.compartment - 1;
    fields.code = flow.code;
    const std::string shownprice = numtostr(flow.price);
    fields.price = shownprice;
    if (!runeditflowdialog(fields)) return false;

    const float price = strtonum(fields.price);
    const Choice region = choose(*regions, fields.regionposition, flow.region);
    const Choice compartment = choose(*compartments, fields.compartmentposition, flow.compartment);
    Choice unit = choose(*units, fields.unitposition, flow.unit);
    long double factor = 0;
    if (!isnew && unit.item != flow.unit) {
        unit.item = make(*units, unit);
        unit.isnew = false;
        factor = askconversion(flow.unit, unit.item);
    }

    Tenvironmentalflow& f = items[i - 1];
    f.name = fields.name;
    f.unit = make(*units, unit);
    if (factor > 0) convert_environmental_flow_unit(i, factor);
    f.region = make(*regions, region);
    f.compartment = make(*compartments, compartment);
    f.code = fields.code;
    if (fields.price != shownprice) f.price = price;
    invalidatecalculation();
    itemlistdetail::markprojectmodified();
    return true;
}

void Tenvironmentalflows::newmetainformation(std::int32_t i, std::uint8_t format)
{
    newflowrecord(item(i), format, false);
}

void Tenvironmentalflows::newmetainformation(std::int32_t i, TFlowMetaInformation2 record)
{
    newflowrecord(item(i), std::move(record));
}

void Tenvironmentalflows::disposemetainformation(std::int32_t i)
{
    disposeflowrecord(item(i));
}

void Tenvironmentalflows::fillmetainformation(std::int32_t i)
{
    fillflowrecord(item(i), i);
}

void Tenvironmentalflows::takemetainformation(std::int32_t i)
{
    takeflowrecord(*this, i, *compartments, &Tenvironmentalflow::compartment);
}
