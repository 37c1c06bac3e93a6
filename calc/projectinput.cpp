// calc/projectinput.cpp
#include "calc/projectinput.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/simplelists.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Gets one text of item i from any of the item lists. Texts that only some lists offer are tested
// for at compile time, so a list type without the member still compiles and takes the fallback.
template <class List>
std::string textof(const List& list, std::int32_t i, ItemText text)
{
    // A number outside the list gets whatever getname gives for it, whichever text was asked. This
    // must stay ahead of the switch, because the code case indexes items directly.
    if (!list.isitem(i)) return list.getname(i);
    switch (text) {
    case ItemText::name: return list.getname(i);
    case ItemText::fullname:
        // A list type without full names answers with the plain name, whereas codes, units and
        // regions that a list type lacks come back empty.
        if constexpr (requires { list.getfullname(i); }) return list.getfullname(i);
        return list.getname(i);
    case ItemText::displayname: return list.getdisplayname(i);
    case ItemText::code:
        // Item numbers start at 1 and the storage at 0, so item 1 is items[0]. The items[0] in the
        // test is never evaluated; it only asks whether the record type has a code, so an empty
        // list does no harm.
        if constexpr (requires { list.items[0].code; }) return list.items[i - 1].code;
        return {};
    case ItemText::unitname:
        if constexpr (requires { list.getunitname(i); }) return list.getunitname(i);
        return {};
    case ItemText::regiontext:
        if constexpr (requires { list.getregiontext(i); }) return list.getregiontext(i);
        return {};
    // Only alternatives have this text, and itemtextof answers it for them before coming here.
    case ItemText::flows: return {};
    }
    return {};
}

// The kind letter selects the list, and isitem guards each index. An unlisted letter or a number
// that is no item gives 0, which a caller cannot tell from a stored 0.
double itemvalueof(char kind, std::int32_t item, ItemValue value)
{
    // Instantiated once per record type, so each test is decided for that type and a field it
    // lacks reads as 0. Region and unit are read without a test: a record type added to the calls
    // below must have both.
    auto pick = [value](const auto& record) -> double {
        switch (value) {
        case ItemValue::stage:
            if constexpr (requires { record.stage; }) return record.stage;
            return 0;
        case ItemValue::region: return record.region;
        case ItemValue::klass:
            if constexpr (requires { record.klass; }) return record.klass;
            return 0;
        case ItemValue::unit:
            return record.unit;
            return 0;
        case ItemValue::price:
            if constexpr (requires { record.price; }) return record.price;
            return 0;
        }
        return 0;
    };
    if (kind == 'G' && economicflows->isitem(item)) return pick(economicflows->items[item - 1]);
    if (kind == 'P' && processes->isitem(item)) return pick(processes->items[item - 1]);
    if (kind == 'I' && industries->isitem(item)) return pick(industries->items[item - 1]);
    if (kind == 'E' && environmentalflows->isitem(item)) return pick(environmentalflows->items[item - 1]);
    return 0;
}

// The letters G and W both name economic flows. An unknown letter gives an empty text rather than
// an error.
std::string itemtextof(char kind, std::int32_t item, ItemText text)
{
    switch (kind) {
    case 'G':
    case 'W': return textof(*economicflows, item, text);
    case 'E': return textof(*environmentalflows, item, text);
    case 'P': return textof(*processes, item, text);
    case 'I': return textof(*industries, item, text);
    case 'A': return text == ItemText::flows ? alternativedata->getflowstext(item) : textof(*alternatives, item, text);
    case 'C': return textof(*categories, item, text);
    case 'T': return textof(*totals, item, text);
    case 'F': return textof(*families, item, text);
    default: return {};
    }
}

// Reads a 1-based element, giving zero beyond the used part of the matrix: with 2 used rows,
// family 3 reads as 0 in every column. There is no check for index 0, so callers must rule it out,
// as fillsysteminput does with its test of f.
template <class Matrix>
auto cell(const Matrix& m, std::uint32_t i, std::uint32_t j) -> decltype(m.getelement(i, j))
{
    using Value = decltype(m.getelement(i, j));
    return i <= m.usedrows && j <= m.usedcolumns ? m.getelement(i, j) : Value{};
}

// Surplus marks, equivalent flows and exchange rates as the allocation data gives them, so
// that the calculation and the allocation editor read the same rules.
void fillallocation(SystemInput& in)
{
    const Tallocationdata& data = *allocationdata;
    // The sizes come from the count in the record, so fillprocessfacts must have run before this.
    in.truncated.resize(in.economicflows);
    in.truncated_by.resize(in.economicflows);
    in.equivalentflow.resize(in.economicflows);
    in.exchangerate.resize(in.economicflows);
    for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
        const auto flow = static_cast<std::int32_t>(e);
        in.truncated_by[e - 1] = data.truncating_process(flow);
        // The mark follows from the process number: if process 7 truncates flow 4, truncated_by[3]
        // is 7 and truncated[3] is 1.
        in.truncated[e - 1] = in.truncated_by[e - 1] != 0 ? 1 : 0;
        in.equivalentflow[e - 1] = data.getequivalentflow(flow);
        in.exchangerate[e - 1] = data.getexchangerate(flow);
    }
    // Unlike the arrays above, which are copies from the moment of filling, this reads the
    // allocation data at each call and so needs the global to be there still.
    in.substitutions_of = [](std::int32_t e) {
        std::vector<SystemInput::Substitution> found;
        for (const Tallocationdata::Substitution& s : allocationdata->substitutions_of(e))
            found.push_back({s.process, s.equivalent, s.rate});
        return found;
    };
    in.physical_units_differ = [](std::int32_t p, std::int32_t w) { return allocationdata->physical_units_differ(p, w); };
}

// The family's flags decide over what it holds: a file may keep a total set, totals of 0 or
// weights beside a flag that says they do not count. Without normalisation every normalisation
// value is 1 and no set is used, so the normalised results are the characterised ones; with
// equal weights every category weighs 1; without weighting none weighs anything. Values the
// flags fix carry no spread.
void honourfamilyflags(const Tfamily& family, SystemInput& in)
{
    // Sets a value for every category and clears its spread in the same step, keeping all three
    // arrays at one element per category.
    const auto fix = [&in](std::vector<float>& values, std::vector<std::uint8_t>& distr, std::vector<float>& unc,
                           float value) {
        values.assign(in.categories, value);
        distr.assign(in.categories, 0);
        unc.assign(in.categories, 0.0F);
    };
    // Both steps are needed: with a total set left in place, computenormalisationvalues would
    // multiply the characterisation matrix by the totals and never look at these ones. With them,
    // a characterised 5 is divided by 1 and stays 5.
    if (family.withoutnormalisation != 0) {
        in.totalset = 0;
        fix(in.familytotals, in.familytotalsdistr, in.familytotalsunc, 1.0F);
    }
    // Tested first, so a family with both flags set gets weights of 0, not 1.
    if (family.withoutweighting != 0)
        fix(in.familyweights, in.familyweightsdistr, in.familyweightsunc, 0.0F);
    else if (family.equalweights != 0)
        fix(in.familyweights, in.familyweightsdistr, in.familyweightsunc, 1.0F);
}

// The share of an entry that output k of process p carries; sumflows multiplies the entry by it.
// An unlisted store letter gives 1, which leaves the entry whole.
float partitionfactorof(char store, std::int32_t x, std::int32_t p, std::int32_t k)
{
    switch (store) {
    case 'G': return allocationdata->getflowfactor(x, p, k);
    case 'I': return allocationdata->getindustryfactor(x, p, k);
    case 'E': return allocationdata->getinterventionfactor(x, p, k);
    default: return 1.0F;
    }
}

}  // namespace

// Sets its own fields without resetting the rest of the record. The counts come first because the
// arrays below are sized by them.
void fillprocessfacts(SystemInput& in)
{
    in.economicflows = static_cast<std::uint32_t>(economicflows->count);
    in.environmentalflows = static_cast<std::uint32_t>(environmentalflows->count);
    in.processes = static_cast<std::uint32_t>(processes->count);
    in.industries = static_cast<std::uint32_t>(industries->count);
    in.alternatives = static_cast<std::uint32_t>(alternatives->count);
    in.categories = static_cast<std::uint32_t>(categories->count);
    in.flowkind.resize(in.economicflows);
    in.flowcutoff.resize(in.economicflows);
    for (std::uint32_t e = 1; e <= in.economicflows; ++e) {
        in.flowkind[e - 1] = economicflows->items[e - 1].kind;
        in.flowcutoff[e - 1] = economicflows->items[e - 1].cutoff;
    }
    in.allocationmethod.resize(in.processes);
    for (std::uint32_t p = 1; p <= in.processes; ++p) in.allocationmethod[p - 1] = processes->items[p - 1].allocationmethod;
    // These are addresses, not copies: a change in the data objects shows through the record at
    // once, and the record must not be read after those objects are gone.
    in.tmatrix = &processdata->tmatrix;
    in.hmatrix = &processdata->hmatrix;
    in.industrytmatrix = &industrydata->tmatrix;
    in.fmatrix = &alternativedata->fmatrix;
    in.itemtext = itemtextof;
    in.itemvalue = itemvalueof;
}

void fillsysteminput(SystemInput& in)
{
    Tprojectdata& project = *projectdata;
    // These steps change the project itself, so they come before the record is filled: the cut-off
    // states and exchange rates are copied below and would otherwise be the old ones.
    if (project.blockA11) {
        if (project.automaticcutoff) project.autocutoff();
        // A rate left behind by a removed equivalent flow would come back with the next one.
        allocationdata->setdefaultexchangerates();
    }
    in = SystemInput{};
    // Has to follow the reset of the record, which would wipe it, and precede the rest, which
    // takes its array sizes from the counts set here.
    fillprocessfacts(in);
    in.blockA11 = project.blockA11;
    in.blockA12 = project.blockA12;
    in.blockA21 = project.blockA21;
    in.blockA22 = project.blockA22;
    // Costs are a pass over a process's entries with their prices: asked when a table shows them.
    in.valueadded = [](char kind, std::int32_t item) {
        // Any letter other than P is taken as an industry.
        return kind == 'P' ? getcosts(*processdata, item) : getcosts(*industrydata, item);
    };
    fillallocation(in);

    in.alternativeactive.resize(in.alternatives);
    in.alternativecost.resize(in.alternatives);
    for (std::uint32_t x = 1; x <= in.alternatives; ++x) {
        in.alternativeactive[x - 1] = alternatives->items[x - 1].active;
        in.alternativecost[x - 1] = alternatives->items[x - 1].cost;
    }
    in.currentalternative = alternativedata->currentalternative;

    const std::int32_t f = familydata->currentfamily;
    in.currentfamily = f;
    // Sized even when no family is chosen, because computenormalisationvalues then still indexes
    // familytotals. The spread arrays are filled only with a family and otherwise stay empty.
    in.categoryselected.assign(in.categories, 0);
    in.familytotals.assign(in.categories, 0.0F);
    in.familyweights.assign(in.categories, 0.0F);
    if (f != 0) {
        for (std::uint32_t c = 1; c <= in.categories; ++c) {
            in.categoryselected[c - 1] = cell(familydata->categoryselect, f, c) ? 1 : 0;
            in.familytotals[c - 1] = static_cast<float>(cell(familydata->totalmatrix, f, c));
            in.familyweights[c - 1] = static_cast<float>(cell(familydata->weightmatrix, f, c));
        }
        in.totalset = familydata->gettotalset(f);
        in.familytotalsdistr.assign(in.categories, 0);
        in.familytotalsunc.assign(in.categories, 0.0F);
        in.familyweightsdistr.assign(in.categories, 0);
        in.familyweightsunc.assign(in.categories, 0.0F);
        for (std::uint32_t c = 1; c <= in.categories; ++c) {
            in.familytotalsdistr[c - 1] = static_cast<std::uint8_t>(cell(familydata->totalmatrixdistr, f, c));
            in.familytotalsunc[c - 1] = static_cast<float>(cell(familydata->totalmatrixunc, f, c));
            in.familyweightsdistr[c - 1] = static_cast<std::uint8_t>(cell(familydata->weightmatrixdistr, f, c));
            in.familyweightsunc[c - 1] = static_cast<float>(cell(familydata->weightmatrixunc, f, c));
        }
        // Last of the family steps, since the flags overwrite the totals, weights and spreads just
        // copied; done earlier, the copies would undo them.
        if (families->isitem(f)) honourfamilyflags(families->item(f), in);
    }

    in.imatrix = &processdata->imatrix;
    in.industryimatrix = &industrydata->imatrix;
    in.industryhmatrix = &industrydata->hmatrix;
    in.ymatrix = &alternativedata->ymatrix;
    in.cmatrix = &categorydata->cmatrix;
    in.totmatrix = &totaldata->totmatrix;
    in.tspread = {&processdata->tmatrixdistr, &processdata->tmatrixunc};
    in.ispread = {&processdata->imatrixdistr, &processdata->imatrixunc};
    in.hspread = {&processdata->hmatrixdistr, &processdata->hmatrixunc};
    in.industrytspread = {&industrydata->tmatrixdistr, &industrydata->tmatrixunc};
    in.industryispread = {&industrydata->imatrixdistr, &industrydata->imatrixunc};
    in.industryhspread = {&industrydata->hmatrixdistr, &industrydata->hmatrixunc};
    in.cspread = {&categorydata->cmatrixdistr, &categorydata->cmatrixunc};
    in.totspread = {&totaldata->totmatrixdistr, &totaldata->totmatrixunc};
    in.partitionfactor = partitionfactorof;
    in.applybasis = [](std::int32_t p, std::int32_t w) { allocationdata->applybasis(p, w); };
    // Writes to the project's process, not to the copy in allocationmethod, which keeps its value
    // until it is set or filled again. A number that is no process is ignored.
    in.setallocationmethod = [](std::int32_t p, std::uint8_t method) {
        if (processes->isitem(p)) processes->items[p - 1].allocationmethod = method;
    };
}

// Tresults calls this through refreshinput when it is made and at each solve, so a changed option
// counts from the next solve. Where a global is absent, the fields it would supply keep their
// values.
void fillresultinput(ResultInput& in)
{
    if (projectdata != nullptr) {
        const Tprojectdata& project = *projectdata;
        in.solutionmethod = project.solutionmethod;
        in.inversionmethod = project.inversionmethod;
        in.pseudoinversionmethod = project.pseudoinversionmethod;
        in.inversionprecision = project.inversionprecision;
        in.rescaling = project.rescaling;
        in.skipempty = project.skipempty;
        in.completeness = project.completeness;
    }
    // Without program settings this is false, and Tresults::solve then leaves the notice settings
    // of the progress window alone.
    in.notices = programsettings != nullptr;
    if (in.notices) {
        in.noticeflags = programsettings->noticeflags;
        in.longtasknotice = programsettings->longtasknotice;
    }
    in.timeunit = [] { return sessionsettings != nullptr ? sessionsettings->timeunit : 1; };
    in.unitname = [](std::uint32_t u) {
        const auto unit = static_cast<std::int32_t>(u);
        return units != nullptr && units->isitem(unit) ? units->getname(unit) : std::string();
    };
    // The family is looked up at each call, so the unit follows a later change of the current
    // family.
    in.weightedindexunit = [] {
        if (familydata == nullptr || families == nullptr || !families->isitem(familydata->currentfamily)) return std::string();
        return getnormalisedunit(*familydata);
    };
}

namespace {

// What the project object holds for the calculation: trans and results with their globals.
struct Calculation {
    // The order of these two members matters: results is destroyed before trans, which its methods
    // read through the global. The :: is needed because the member hides the global of the same
    // name.
    OwnedGlobal<Ttrans> trans{::trans};
    OwnedGlobal<Tresults> results{::results};
};

// Clears the done flags of the given stages, which makes the next solve rebuild just those. A
// change to the interventions alone, for example, keeps the inverse and repeats only the later
// levels.
void invalidate(StageSet stages)
{
    if (trans == nullptr) return;
    trans->stages.remove(stages);
    if (stages.has(stage::dimensioned)) trans->dropprocessfacts();
    // An inverse of the old A must not serve the next solve.
    if (stages.has(stage::technologybuilt) && results != nullptr) {
        // Both calls are needed. clear() sets solved to 0 but keeps the LU factors, and
        // solvebyfactors reuses any factors it finds while the column factors are unchanged, so
        // the new matrix would be answered with the old one's factors.
        results->clear();
        results->dropfactors();
    }
}

}  // namespace

void installcalculation()
{
    // The pointer to void still destroys a Calculation, as a shared pointer keeps the deleter it
    // was made with; the project object need not know the type.
    setcalculationfactory([] { return std::static_pointer_cast<void>(std::make_shared<Calculation>()); });
    setsysteminputprovider(fillsysteminput);
    setprocessfactsprovider(fillprocessfacts);
    // To be set before the first Tresults is made, whose constructor already asks for its input.
    resultinputprovider() = fillresultinput;
    setcalculationhooks(CalculationHooks{invalidate, [] {
                                             if (trans != nullptr) trans->reset();
                                         }});
}
