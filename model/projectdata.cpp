/*
 * Builds, resets and tears down the project object, through whose global pointers the model's
 * lists, matrices and settings are reached. Start-up creates it in the static owner, sets the
 * edition, calls newproject and may then read a project file; shut-down releases the owner. The
 * constructor and newproject both go through clearproject, which puts the project's own fields and
 * lists back to their starting state. The cut-off functions recompute flow states from the process
 * matrix, while memory checks and resizing are passed on to the data bindings.
 */
#include "model/projectdata.h"

#include "model/metainfo.h"
#include "model/projectreader.h"
#include "toolkit/prog.h"
#include "toolkit/uiservices.h"

#include <cstring>
#include <stdexcept>
#include <utility>

Tprotection protection;
Tprojectdata* projectdata = nullptr;

namespace {

// The address the splash window and the about box link to.
constexpr const char* homepage = "https://kavla.example.org/";

// A local static is constructed on the first call, so a factory can be installed even from another
// file's static initializer, before main runs.
CalculationFactory& calculationfactory()
{
    static CalculationFactory factory;
    return factory;
}

// Sole owner of the project object; the global projectdata is only a plain pointer to it, set and
// cleared by Registration.
std::unique_ptr<Tprojectdata>& ownedproject()
{
    static std::unique_ptr<Tprojectdata> owned;
    return owned;
}

}  // namespace

void Tprotection::clearpassword()
{
    // explicit_bzero is not optimized away, as a plain memset just before the string is emptied
    // could be. It must come before clear(), after which size() is 0 and nothing would be
    // overwritten.
    if (!password.empty()) ::explicit_bzero(password.data(), password.size());
    password.clear();
    password.shrink_to_fit();
}

// The factory is called only in the Tprojectdata constructor, so a change affects the next project
// object and not a living one.
void setcalculationfactory(CalculationFactory factory) { calculationfactory() = std::move(factory); }

Tprojectdata::Registration::Registration(Tprojectdata* self)
{
    // Thrown before the global is touched. The destructor of a Registration that failed to
    // construct does not run, so projectdata keeps pointing to the first object.
    if (projectdata != nullptr) throw std::logic_error("one project object at a time");
    projectdata = self;
}

Tprojectdata::Registration::~Registration()
{
    projectdata = nullptr;
}

// Members are built in their declaration order in the class, whatever the order written here. That
// order carries dependencies: m_attributes needs *m_units, and m_defaultregionreference needs
// *m_regions. With no factory installed m_calculation is null.
Tprojectdata::Tprojectdata()
    : m_registration(this),
      m_calculation(calculationfactory() ? calculationfactory()() : nullptr),
      m_status(status),
      m_sessionsettings(sessionsettings),
      m_programsettings(programsettings),
      m_units(units, m_references),
      m_stages(stages, m_references),
      m_klasses(klasses, m_references),
      m_compartments(compartments, m_references),
      m_regions(regions, m_references),
      m_attributes(attributes, m_references, *m_units),
      m_defaultregionreference(m_references, *m_regions, Referrer::projectdefaults, defaultregion, 1),
      m_economicflows(economicflows, m_references),
      m_environmentalflows(environmentalflows, m_references),
      m_alternatives(alternatives, m_references),
      m_processes(processes, m_references),
      m_categories(categories, m_references),
      m_families(families, m_references),
      m_totals(totals, m_references),
      m_industries(industries, m_references),
      m_alternativedata(alternativedata),
      m_processdata(processdata),
      m_industrydata(industrydata),
      m_allocationfields(allocationfields),
      m_allocationdata(allocationdata),
      m_categorydata(categorydata),
      m_totaldata(totaldata),
      m_familydata(familydata),
      m_databindings(m_references)
{
    // Possible only here in the body: clearproject goes through the global pointers, among them
    // programsettings, which the members above have just set.
    clearproject();
}

Tprojectdata::~Tprojectdata() = default;

void Tprojectdata::clearproject()
{
    defaultauthor = "anonymous";
    defaultregion = 1;
    defaultprocessunit = 0;
    defaultprocessallocation = 0;
    flowregionprocesses = flowregionindustries = flowregioncategories = flowregiontotals = true;

    financialeconomicflows = financialenvironmentalflows = financialalternatives = false;
    costunit.clear();
    solutionmethod = 1;
    rescaling = 1;
    inversionmethod = 1;
    completeness = false;
    blockA11 = true;
    blockA21 = blockA12 = blockA22 = false;
    pseudoinversionmethod = 1;
    inversionprecision = 0;
    skipempty = 0;
    sparsematrices = true;
    automaticcutoff = true;

    // At start-up this runs twice, first from the constructor before the edition is known, then
    // from newproject, which gives the final name.
    project.name = newprojectname(programsettings->clientedition);
    project.description.clear();
    // Uses the default author assigned at the top, so that assignment has to stay ahead of this
    // one.
    project.author = defaultauthor;
    project.date = todaytext();
    project.filename.clear();
    project.savedon.clear();
    project.version.clear();

    // The data objects first: each also empties its main lists.
    alternativedata->clear();
    processdata->clear();
    industrydata->clear();
    allocationdata->clear();
    categorydata->clear();
    totaldata->clear();
    familydata->clear();
    units->clear();
    stages->clear();
    klasses->clear();
    compartments->clear();
    regions->clear();
    attributes->clear();
    // Then the calculation is reset.
}

void Tprojectdata::newproject()
{
    clearproject();

    programsettings->wastes.clear();
    programsettings->wastes.setelement(1, "waste");
    programsettings->mainscreen = 0;
    programsettings->inputtext = "input of ";
    programsettings->outputtext = "output of ";
    programsettings->wizardnewprocess = false;
    programsettings->wizardnewalternative = false;
    programsettings->wizardneweconomicflow = false;
    programsettings->wizardnewenvironmentalflow = false;

    // The lock is a global outside the project object, so clearproject does not reach it and it is
    // reset here.
    protection.clearpassword();
    protection.editalternatives = protection.editprocesses = protection.editindustries = true;
    protection.editcategories = protection.editfamilies = protection.edittotals = true;

    // Set after clearproject, so these values stand whatever the clearing did to the change
    // status.
    status->modified = false;
    status->backedup = true;
    status->backupfilename.clear();
    status->backuptime = "-";
    status->outputfilename.clear();
    status->outputappend = false;

    // Comes last, so that a program setting it reads replaces the value given above.
    readrecentsettings();
}

// Marks each flow that has a functional entry in some process column, then derives the flow states
// from the marks. With three flows, of which only flow 2 is produced, states 1, 2, 0 become 2, 1,
// 0: the third was cut off by the user and stays so.
void Tprojectdata::autocutoff()
{
    // The flows some process delivers, in one pass over the processes' columns (as
    // Tprocessdata::hasnoproducer tells them one flow at a time from the rows).
    const auto flows = static_cast<std::uint32_t>(economicflows->count);
    // Item numbers start at 1, so the vector has one extra slot and slot 0 stays unused.
    std::vector<char> produced(flows + 1, 0);
    const Tnummatrix& t = processdata->tmatrix;
    for (std::uint32_t p = 1; p <= t.usedcolumns; ++p)
        t.forEachInColumn(p, [&](std::uint32_t e, std::uint32_t, long double v) {
            // The test against flows comes first: it keeps both the items access and the write to
            // produced within bounds should the matrix hold a row beyond the list.
            if (e <= flows && isfunctionalentry(economicflows->items[e - 1].kind, v)) produced[e] = 1;
        });
    for (std::uint32_t i = 1; i <= flows; ++i) {
        Teconomicflow& flow = economicflows->items[i - 1];
        flow.cutoff = autocutoffstate(flow.cutoff, produced[i] == 0);
    }
}

void Tprojectdata::checkmemoryifset()
{
    if (programsettings->checkmemory) checkmemory(false);
}

// Mismatches are shown whatever the argument; report only decides whether a check that found none
// says so.
void Tprojectdata::checkmemory(bool report)
{
    const std::vector<std::string> lines = m_databindings.checkmemorylines();
    if (!lines.empty())
        ui().showtext("Misallocated memory", lines);
    else if (report)
        showinformation("No memory allocation problems detected");
}

void Tprojectdata::resizedata(bool exact)
{
    m_databindings.resizedata(exact);
}

std::uint8_t autocutoffstate(std::uint8_t cutoff, bool hasnoproducer)
{
    // Tested first, because the user's choice must survive even when a process produces the flow.
    if (cutoff == 0) return 0;
    return hasnoproducer ? 2 : 1;
}

// Copies all states, runs autocutoff and compares. The copy is matched by position, so the flow
// list must keep its length and order in between.
bool autocutoffforview()
{
    std::vector<std::uint8_t> before;
    before.reserve(static_cast<std::size_t>(economicflows->count));
    for (std::int32_t i = 1; i <= economicflows->count; ++i) before.push_back(economicflows->items[i - 1].cutoff);
    projectdata->autocutoff();
    for (std::int32_t i = 1; i <= economicflows->count; ++i)
        if (economicflows->items[i - 1].cutoff != before[static_cast<std::size_t>(i - 1)]) {
            // One changed flow is enough: the invalidation covers the whole list, so the loop ends
            // at the first difference.
            economicflows->invalidatecalculation();
            return true;
        }
    return false;
}

std::string newprojectname(bool clientedition)
{
    return clientedition ? "new project.grb" : "new project.lca";
}

bool isclienteditionprogram(std::string_view programfile)
{
    const std::size_t slash = programfile.find_last_of('/');
    // Without a slash the whole text is the name; otherwise what follows the last one, so
    // "/opt/GREBE" gives "GREBE".
    const std::string_view name = slash == std::string_view::npos ? programfile : programfile.substr(slash + 1);
    return name == "GREBE" || name == "GREBE.exe";
}

void initializecommonunit(const std::vector<std::string>& arguments)
{
    prog.showsplash(homepage);
    TProg::checktypes(1, 2);   // single-precision numbers, index-map sparse storage
    std::unique_ptr<Tprojectdata>& owned = ownedproject();
    // The new object is built before the owner lets go of an old one. A second call without
    // finalizecommonunit therefore throws in Registration and leaves the existing project in
    // place.
    owned = std::make_unique<Tprojectdata>();
    // The client edition is known before the new project is made, so that it is named
    // "new project.grb" and the settings the edition forces apply.
    programsettings->clientedition = !arguments.empty() && isclienteditionprogram(arguments[0]);
    projectdata->newproject();
    prog.closesplash();
    // The project named by the first further argument; later arguments are ignored.
    if (arguments.size() > 1 && !arguments[1].empty()) readproject(arguments[1], false);
}

void finalizecommonunit()
{
    // Needed separately, since the password sits in a global that the project object does not own.
    protection.clearpassword();
    ownedproject().reset();
}
