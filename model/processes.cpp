/*
 * Gives the lists of alternatives, processes and industries their own behaviour on top of
 * Tmainlist: new records, texts for names and units, searches, and the calculation stages that a
 * change makes stale. The lists reach each other and the project's data through global pointers,
 * so the stages, regions and units lists must exist before the processes and industries that
 * register references to them. An alternative's name can be worked out on demand from its
 * reference flow. A process can hold two meta-information records, which exchange values with it
 * through ProcessFields.
 */
#include "model/processes.h"

#include "model/costs.h"
#include "model/flows.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <utility>

Talternatives* alternatives = nullptr;
Tprocesses* processes = nullptr;
Tindustries* industries = nullptr;

namespace {

// Automatic names need the settings; a list used before the project object made them has none.
bool automaticnames()
{
    return programsettings != nullptr && programsettings->automaticalternativenames;
}

}  // namespace

// ---- alternatives ----

Talternatives::Talternatives(ReferenceTable& references) : Tmainlist(references)
{
    clear();
}

Talternative Talternatives::newrecord() const
{
    return datedrecord();
}

// The stored name serves numbers outside the list and the case of automatic names switched off.
// Otherwise the name is built anew at each call, so it follows every change of the reference flow
// without being stored.
std::string Talternatives::getname(std::int32_t i) const
{
    if (!isitem(i) || !automaticnames()) return Titemlist::getname(i);
    try {
        return automaticname(i);
    } catch (const ERangeError&) {
        // A reference flow that names no item: show it rather than stop the refresh.
        showinformation("Cannot find alternative " + std::to_string(i));
        return "?";
    }
}

// Needs a valid i and existing programsettings, both of which getname has checked. Only an
// alternative with exactly one flow gets a descriptive text, put together in the fixed order
// direction, amount with unit, label, flow name.
std::string Talternatives::automaticname(std::int32_t i) const
{
    const std::int32_t n = alternativedata->countflows(i);
    if (n == 0) return "";
    if (n > 1) return "composite";
    Titemlabel flow;
    alternativedata->getflowlabelrecord(i, flow);
    // The kind decides where the amount, unit and name come from: 'I' reads ymatrix and the
    // industries, anything else fmatrix and the economic flows.
    const bool industry = flow.kind == 'I';
    const auto row = static_cast<std::uint32_t>(flow.number);
    const auto column = static_cast<std::uint32_t>(i);
    std::string text;
    // With a single flow the count of inputs is 1 or 0, so anything but 1 means an output.
    if (programsettings->alternativedirection)
        text = alternativedata->countinputs(i) == 1 ? "input of " : "output of ";
    if (programsettings->alternativevalueunit) {
        float amount = 0;
        std::string unit;
        if (industry) {
            amount = static_cast<float>(alternativedata->ymatrix.getelement(row, column));
            unit = industries->getunitname(flow.number);
        } else {
            amount = static_cast<float>(alternativedata->fmatrix.getelement(row, column));
            if (economicflows->item(flow.number).kind != 0) amount = -amount;   // a waste's amount is shown positive
            unit = economicflows->getunitname(flow.number);
        }
        text += numtostr(amount) + " " + unit + " ";
    }
    if (programsettings->alternativelabel) text += makeitemlabel(flow) + " ";
    if (programsettings->alternativeflow)
        text += industry ? industries->getfullname(flow.number) : economicflows->getfullname(flow.number);
    // Every part but the flow's name ends in a space, so one is left over when the name is
    // switched off: "output of " becomes "output of".
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Unlike a change to processes or industries, this leaves the technology and intervention stages
// standing and drops the demand instead.
void Talternatives::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::demandset);
}

// ---- processes ----

Tprocesses::Tprocesses(ReferenceTable& references)
    : Tmainlist(references),
      m_stage(references, *stages, Referrer::processes, *this, &Tprocess::stage, OnDelete::deleteuser),
      m_region(references, *regions, Referrer::processes, *this, &Tprocess::region, OnDelete::deleteuser)
{
    clear();
}

Tprocess Tprocesses::newrecord() const
{
    Tprocess process = datedrecord();
    // Without a project object there is no default to ask for, and the unit falls back to code 0.
    process.unit = projectdata != nullptr ? projectdata->defaultprocessunit : 0;
    return process;
}

std::string Tprocesses::getunitname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    // A code beyond a byte must not wrap onto a valid one: it leaves the text empty like any
    // other unknown code.
    const std::int32_t code = items[i - 1].unit;
    std::string text;
    // The range test must precede the cast: 256 would become 0 as a byte and show the unit of code
    // 0.
    if (code >= 0 && code <= 255) getprocessunitname(static_cast<std::uint8_t>(code), text);
    return text;
}

std::string Tprocesses::getsourceid(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    return sourceidtext(items[i - 1].sourceid);
}

std::int32_t Tprocesses::findbynameandcode(const std::string& name, const std::string& code) const
{
    return itemdatadetail::findbynameandcode(items, count, name, code);
}

void Tprocesses::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::technologybuilt | stage::technologyvariancebuilt |
                     stage::interventionbuilt | stage::interventionvariancebuilt);
}

namespace {

// What the meta-information records hold of a process, with its stage and region by name.
ProcessFields processfields(const Tprocess& process, std::int32_t i)
{
    // Stage and region travel as names, not numbers, so takemetainformation has to look them up
    // again on the way back.
    ProcessFields fields;
    fields.item = i;
    fields.name = process.name;
    fields.code = process.code;
    fields.description = process.description;
    fields.date = process.date;
    fields.stagename = stages->getname(process.stage);
    fields.regionname = regions->getname(process.region);
    fields.sourceid = process.sourceid;
    fields.functionalflows = static_cast<std::uint32_t>(processdata->countfunctionalflows(i));
    return fields;
}

}  // namespace

void Tprocesses::newmetainformation(std::int32_t i, std::uint8_t format)
{
    Tprocess& process = item(i);
    if (format > metaformat_elcd) itemlistdetail::rangeerror();
    if (format == metaformat_ecospold) {
        // The record is made for the number of functional flows the process has at this moment.
        const auto functional = static_cast<std::uint32_t>(processdata->countfunctionalflows(i));
        process.metainformation1.create(newprocessmetainformation1(functional));
    }
    if (format == metaformat_elcd) process.metainformation2.create(newprocessmetainformation2());
    // Set for each accepted format, even one that creates no record. A record of the other format
    // is not disposed of, so both can exist side by side, as modes 1 and 2 of fillmetainformation
    // require.
    process.metaformat = format;
}

void Tprocesses::newmetainformation(std::int32_t i, TProcessMetaInformation2 record)
{
    Tprocess& process = item(i);
    process.metainformation2.create(std::move(record));
    process.metaformat = metaformat_elcd;
}

// The metaformat stays as it was, so it may name a record that is gone; that is why filling and
// taking test the record as well as the format.
void Tprocesses::disposemetainformation(std::int32_t i, std::uint8_t format)
{
    Tprocess& process = item(i);
    if (format == metaformat_ecospold) process.metainformation1.dispose();
    if (format == metaformat_elcd) process.metainformation2.dispose();
}

// Modes 1 and 2 hand both records to copyprocessname, in opposite order, and do nothing unless
// both exist. Mode 0 fills the record that metaformat names from the process's own fields, and
// does nothing when that record is absent.
void Tprocesses::fillmetainformation(std::int32_t i, std::uint8_t mode)
{
    Tprocess& process = item(i);
    if (mode > 2) itemlistdetail::rangeerror();
    auto& ecospold = process.metainformation1;
    auto& elcd = process.metainformation2;
    if (mode == 1) {
        if (ecospold && elcd) copyprocessname(*ecospold, *elcd);
    } else if (mode == 2) {
        if (ecospold && elcd) copyprocessname(*elcd, *ecospold);
    } else if (process.metaformat == metaformat_ecospold && ecospold) {
        fillprocessmetainformation1(*ecospold, processfields(process, i));
    } else if (process.metaformat == metaformat_elcd && elcd) {
        fillprocessmetainformation2(*elcd, processfields(process, i));
    }
}

void Tprocesses::takemetainformation(std::int32_t i)
{
    const Tprocess& process = item(i);
    // Starting from the process's present values means that a field the record does not set is
    // written back unchanged.
    ProcessFields fields = processfields(process, i);
    if (process.metaformat == metaformat_ecospold && process.metainformation1)
        takeprocessmetainformation1(*process.metainformation1, fields);
    else if (process.metaformat == metaformat_elcd && process.metainformation2)
        takeprocessmetainformation2(*process.metainformation2, fields);
    else
        return;
    // Both lookups come after the early return, so no stage or region is added when there is no
    // record to take from. They also precede the first write, so an exception here leaves the
    // process untouched.
    const std::int32_t stage = stages->findoradd(fields.stagename);
    const std::int32_t region = regions->findoradd(fields.regionname);
    // Item number, code and count of functional flows are in the fields too, but are not written
    // back.
    Tprocess& taken = items[i - 1];
    taken.sourceid = fields.sourceid;
    taken.name = fields.name;
    taken.stage = stage;
    taken.description = fields.description;
    taken.region = region;
    taken.date = fields.date;
}

void Tprocesses::afterdelete()
{
    // The maximum is asked for after the deletion, so it covers only the processes that remain.
    allocationupkeep().afterprocessdeleted(processdata->maxfunctionalflows());
    Tmainlist::afterdelete();
}

// ---- industries ----

Tindustries::Tindustries(ReferenceTable& references)
    : Tmainlist(references),
      m_unit(references, *units, Referrer::industries, *this, &Tindustry::unit, OnDelete::deleteuser),
      m_stage(references, *stages, Referrer::industries, *this, &Tindustry::stage, OnDelete::deleteuser),
      m_region(references, *regions, Referrer::industries, *this, &Tindustry::region, OnDelete::deleteuser)
{
    clear();
}

Tindustry Tindustries::newrecord() const
{
    return datedrecord();
}

std::string Tindustries::getunitname(std::int32_t i) const
{
    if (!isitem(i)) return getname(i);
    // An industry's unit is a number in the units list, where a process holds a unit code instead.
    return units->getname(items[i - 1].unit);
}

// Compares exactly and returns the first of several equal names; 0 can stand for not found because
// items count from 1.
std::int32_t Tindustries::findbyname(const std::string& name) const
{
    for (std::int32_t k = 1; k <= count; ++k)
        if (items[k - 1].name == name) return k;
    return 0;
}

std::int32_t Tindustries::findbynameandcode(const std::string& name, const std::string& code) const
{
    return itemdatadetail::findbynameandcode(items, count, name, code);
}

// The same stages as for a process; the demand stage is not among them.
void Tindustries::invalidatecalculation() const
{
    invalidatestages(stage::dimensioned | stage::technologybuilt | stage::technologyvariancebuilt |
                     stage::interventionbuilt | stage::interventionvariancebuilt);
}
