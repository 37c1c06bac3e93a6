/*
 * Supplies the texts, printout lines and data changes of the project settings, working on the
 * global projectdata, protection, programsettings, status, trans and results without widgets of
 * its own, apart from prompts, notices and progress. The text tables are read by position: the
 * stored value, or that value minus one where a field counts from 1, so reordering a table changes
 * what stored projects display. Project changes mark the status modified. A change of the analysis
 * blocks also resets trans and clears results, while a change of an algorithm option clears
 * results alone. The password functions finish their checks before they touch protection, so a
 * refusal leaves it as it was.
 */
#include "shell/manageproject.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "shell/detail/shortprogress.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <utility>

namespace {

// Entry k of a choice box, or the number itself for a value the box has no entry for.
std::string entry(const std::vector<std::string>& texts, std::int32_t k)
{
    // The number shown for an unknown value is the index as passed in, after any offset: a
    // solutionmethod of 0 arrives here as -1 and prints "-1".
    return k >= 0 && static_cast<std::size_t>(k) < texts.size() ? texts[static_cast<std::size_t>(k)] : std::to_string(k);
}

std::string yesno(bool b) { return b ? "yes" : "no"; }

// For changes of the block flags, which alter which matrices take part. The reset of trans matters
// for the name too: analysismethodname reads the flags afresh only while trans is not dimensioned.
void changedcalculation()
{
    status->markmodified();
    trans->reset();
    results->clear();
}

// A prompt's answer wiped from memory when it goes.
struct Secret {
    std::string text;
    Secret() = default;
    // Copying is barred because a copy would leave the password in a second buffer.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret()
    {
        // The writes go through a volatile pointer because the compiler may otherwise drop stores
        // into memory that is about to be freed.
        volatile char* p = text.data();
        for (std::size_t k = 0; k < text.size(); ++k) p[k] = 0;
    }
    // True on OK.
    bool ask(const std::string& prompt) { return inputpassword(text, prompt) == 1; }
};

}  // namespace

// Position is the stored backupfreq, so 2 reads "Every 10 minutes". The list is built at the first
// call and the reference stays valid for the rest of the program.
const std::vector<std::string>& backupfrequencytexts()
{
    static const std::vector<std::string> texts{"Never",            "Every 5 minutes",  "Every 10 minutes",
                                                "Every 15 minutes", "Every 30 minutes", "Every 60 minutes"};
    return texts;
}

const std::vector<std::string>& defaultallocationtexts()
{
    static const std::vector<std::string> texts{"none", "partitioning: equal", "partitioning: physical",
                                                "partitioning: economic"};
    return texts;
}

// Suggestions for an editable box. The project stores the currency as text, so here, unlike in the
// other tables, the order carries no meaning.
const std::vector<std::string>& currencytexts()
{
    static const std::vector<std::string> texts{"EUR", "GBP", "CHF", "SEK", "NOK", "DKK",
                                                "USD", "CAD", "AUD", "NZD", "JPY"};
    return texts;
}

const std::vector<std::string>& solutionmethodtexts()
{
    static const std::vector<std::string> texts{"Normal inverse", "Pseudo-inverse", "Try both"};
    return texts;
}

const std::vector<std::string>& skipemptytexts()
{
    static const std::vector<std::string> texts{"Never", "Always", "When necessary"};
    return texts;
}

// The stored field is a bool whose true means full, so callers map true to entry 0 and false to
// entry 1, the reverse of a plain cast.
const std::vector<std::string>& completenesstexts()
{
    static const std::vector<std::string> texts{"Full (matrix inversion)", "Partial (linear system)"};
    return texts;
}

const std::vector<std::string>& inversionmethodtexts()
{
    static const std::vector<std::string> texts{"LU factorisation", "Gauss-Jordan elimination",
                                                "Singular value decomposition", "Power series expansion"};
    return texts;
}

const std::vector<std::string>& pseudoinversiontexts()
{
    static const std::vector<std::string> texts{"Singular value decomposition", "Matrix inversion"};
    return texts;
}

const std::vector<std::string>& precisiontexts()
{
    // The calculation works in single precision unless told otherwise.
    static const std::vector<std::string> texts{"Default (single)", "Single", "Double", "Quadruple"};
    return texts;
}

// Position is the stored rescaling itself, so the 1 set by restorecalculationsettings reads
// "Standardize each column".
const std::vector<std::string>& rescalingtexts()
{
    static const std::vector<std::string> texts{"None", "Standardize each column", "Normalize each column"};
    return texts;
}

std::vector<std::string> processunittexts()
{
    std::vector<std::string> texts;
    for (std::int32_t code = 0; code < countprocessunits(); ++code) {
        std::string text;
        getprocessunitname(static_cast<std::uint8_t>(code), text);
        texts.push_back(text);
    }
    return texts;
}

// Region r stands at entry r - 1. With 3 regions, entries 0 to 2 are the regions and entry 3 is
// the one that adds a region, the case choosedefaultregion recognises by entry == count.
std::vector<std::string> defaultregiontexts()
{
    std::vector<std::string> texts;
    for (std::int32_t r = 1; r <= regions->count; ++r) texts.push_back(regions->getdisplayname(r));
    texts.push_back(regions->getdisplayname(0) + " ...");
    return texts;
}

// Asking for the name can write to trans->input, so this is not a pure query. Nothing here sets
// dimensioned, so the flags are copied again at the next call.
std::string analysismethodname()
{
    // The calculation names the pattern it read when it was last dimensioned. Until the next
    // dimensioning (every change of the flags resets it) it is told the flags as they stand,
    // so that the name follows a change at once.
    if (!trans->dimensioned) {
        const Tprojectdata& p = *projectdata;
        trans->input.blockA11 = p.blockA11;
        trans->input.blockA12 = p.blockA12;
        trans->input.blockA21 = p.blockA21;
        trans->input.blockA22 = p.blockA22;
    }
    return results->analysiskind();
}

bool analysismethoddefined() { return analysismethodname() != Tresults::undefinedtext(); }

std::string blockbuttontext(bool on, const char* name) { return on ? name : "0"; }

std::vector<std::string> manageprojectlines(ManagePage page)
{
    const Tprojectdata& p = *projectdata;
    const Tproject& project = p.project;
    switch (page) {
    case ManagePage::name:
        return {"Project = " + project.name,         "Filename = " + project.filename, "Description = " + project.description,
                "Author = " + project.author,        "Date = " + project.date,         "Saved on = " + project.savedon,
                "Version = " + project.version};
    case ManagePage::settings: {
        std::vector<std::string> lines{"Analysis method = " + analysismethodname(), "Default author = " + p.defaultauthor,
                                       "Default region = " + regions->getdisplayname(p.defaultregion)};
        // Options that are off leave no line, so this page yields between 3 and 7 lines.
        if (p.financialeconomicflows) lines.emplace_back("Include financial information for economic flows");
        if (p.financialenvironmentalflows) lines.emplace_back("Include financial information for environmental flows");
        if (p.financialalternatives) lines.emplace_back("Include financial information for alternatives");
        if (!p.costunit.empty()) lines.push_back("Currency = " + p.costunit);
        return lines;
    }
    case ManagePage::protection:
        // Whether a password is set, never the password.
        return {"Edit alternatives = " + yesno(protection.editalternatives),
                "Edit processes = " + yesno(protection.editprocesses),
                "Edit industries = " + yesno(protection.editindustries),
                "Edit categories = " + yesno(protection.editcategories),
                "Edit families = " + yesno(protection.editfamilies),
                "Edit totals = " + yesno(protection.edittotals),
                "Password protected = " + yesno(!protection.password.empty()),
                "Backup frequency = " + entry(backupfrequencytexts(), programsettings->backupfreq)};
    default:
        // Fields that count from 1 are shifted to table positions: an inversionmethod of 4 reads
        // entry 3, "Power series expansion".
        return {"Solution method = " + entry(solutionmethodtexts(), p.solutionmethod - 1),
                "Skip empty rows/columns = " + entry(skipemptytexts(), p.skipempty),
                "Completeness = " + entry(completenesstexts(), p.completeness ? 0 : 1),
                "Inversion = " + entry(inversionmethodtexts(), p.inversionmethod - 1),
                "Pseudo-inversion = " + entry(pseudoinversiontexts(), p.pseudoinversionmethod - 1),
                "Inversion precision = " + entry(precisiontexts(), p.inversionprecision),
                "Rescaling = " + entry(rescalingtexts(), p.rescaling)};
    }
}

// The password is asked for in both directions, granting and withdrawing. A cancelled prompt
// returns silently, a wrong password after a notice, and the permission keeps its value in both
// cases.
bool togglepermission(bool& permission)
{
    if (!protection.password.empty()) {
        Secret typed;
        if (!typed.ask("Type password")) return false;
        if (typed.text != protection.password) {
            showinformation("Invalid password");
            return false;
        }
    }
    permission = !permission;
    status->markmodified();
    return true;
}

// Returns true once a new password is stored. Two empty answers match as well and leave the
// password empty, which the rest of this code treats as no password.
bool setprojectpassword()
{
    const bool hasold = !protection.password.empty();
    if (hasold) {
        Secret old;
        if (!old.ask("Type old password")) return false;
        if (old.text != protection.password) {
            showinformation("Old password incorrect");
            return false;
        }
    }
    Secret first;
    Secret second;
    if (!first.ask(hasold ? "Type new password" : "Type password")) return false;
    if (!second.ask("Retype password")) return false;
    if (first.text != second.text) {
        showinformation(hasold ? "Two instances of new password do not match" : "Two instances of password do not match");
        return false;
    }
    // The old password goes only after both entries agree, so each earlier return leaves it in
    // force.
    protection.clearpassword();
    protection.password = first.text;
    status->markmodified();
    return true;
}

bool clearprojectpassword()
{
    if (protection.password.empty()) return false;
    Secret typed;
    if (!typed.ask("Type password")) return false;
    if (typed.text != protection.password) {
        showinformation("Invalid password");
        return false;
    }
    protection.clearpassword();
    status->markmodified();
    return true;
}

// There is no comparison with the old flags: choosing the same preset again still marks the
// project modified and drops the results.
void setanalysisblocks(bool a11, bool a12, bool a21, bool a22)
{
    Tprojectdata& p = *projectdata;
    p.blockA11 = a11;
    p.blockA12 = a12;
    p.blockA21 = a21;
    p.blockA22 = a22;
    changedcalculation();
}

void toggleanalysisblock(bool& block)
{
    block = !block;
    changedcalculation();
}

// Choosing the value already set must not cost the user the results, hence the early return.
// Unlike a block change, this leaves trans alone.
bool setcalculationoption(std::int32_t& option, std::int32_t value)
{
    if (option == value) return false;
    option = value;
    status->markmodified();
    results->clear();
    return true;
}

bool setcompleteness(bool full)
{
    if (projectdata->completeness == full) return false;
    projectdata->completeness = full;
    status->markmodified();
    results->clear();
    return true;
}

// In the words of the tables: normal inverse, never skip, partial (linear system), LU
// factorisation, singular value decomposition, default precision, standardize each column. Results
// are cleared even when these values were already set.
void restorecalculationsettings()
{
    Tprojectdata& p = *projectdata;
    p.solutionmethod = 1;
    p.skipempty = 0;
    p.completeness = false;
    p.inversionmethod = 1;
    p.pseudoinversionmethod = 1;
    p.inversionprecision = 0;
    p.rescaling = 1;
    status->markmodified();
    results->clear();
}

// Storage form 2 is sparse and 1 is dense. Only trans is reset; the results and the modified mark
// are left as they are.
void setsparsematrices(bool sparse)
{
    projectdata->sparsematrices = sparse;
    trans->reset();
    for (Tnummatrix* m : {&trans->technologymatrix, &trans->interventionmatrix, &trans->characterisationmatrix})
        m->setstorageform(sparse ? 2 : 1);
}

bool choosedefaultregion(int entry)
{
    Tprojectdata& p = *projectdata;
    // Tested before the insertion, because insertitem is expected to raise the count. With 3
    // regions, entry 3 appends region 4, and the count read afterwards is the number of the new
    // region.
    if (entry == regions->count) {
        regions->insertitem(regions->count + 1);
        // The new region is the default whether its name was given or not.
        regions->edititem(regions->count);
        p.defaultregion = regions->count;
        status->markmodified();
        return true;
    }
    // Entries count from 0 and regions from 1: entry 1 with default region 2 is no change. A box
    // without a selection gives -1 and is refused too.
    if (entry < 0 || entry >= regions->count || entry + 1 == p.defaultregion) return false;
    p.defaultregion = entry + 1;
    status->markmodified();
    return true;
}

// The order must match the words in minimizereportlines, which pairs the numbers and labels by
// position.
std::array<std::int32_t, 13> listcapacities()
{
    return {economicflows->capacity, environmentalflows->capacity, units->capacity,      stages->capacity,
            klasses->capacity,       compartments->capacity,       regions->capacity,    alternatives->capacity,
            processes->capacity,     categories->capacity,         totals->capacity,     families->capacity,
            industries->capacity};
}

// Lists with equal capacities are left out. Units going from 100 to 40 give "60 units released";
// growth would print a negative number. The subtraction is done in 64 bits so that it cannot
// overflow.
std::vector<std::string> minimizereportlines(const std::array<std::int32_t, 13>& before,
                                             const std::array<std::int32_t, 13>& after)
{
    static constexpr std::array<const char*, 13> words{
        " economic flows released", " environmental flows released", " units released", " stages released",
        " classes released",        " compartments released",        " regions released", " alternatives released",
        " processes released",      " categories released",          " totals released",  " families released",
        " industries released"};
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < words.size(); ++k)
        if (before[k] != after[k])
            lines.push_back(std::to_string(std::int64_t{before[k]} - std::int64_t{after[k]}) + words[k]);
    if (lines.empty()) lines.emplace_back("no items added or removed");
    return lines;
}

// The capacities are read before and after the trimming, and the inner block ends the notice
// before the report opens. The wastes are trimmed as well but have no line in the report.
std::vector<std::string> minimizeprojectdata()
{
    const std::array<std::int32_t, 13> before = listcapacities();
    {
        const detail::ShortProgress notice("Minimizing project data");
        economicflows->trimcapacity();
        environmentalflows->trimcapacity();
        units->trimcapacity();
        stages->trimcapacity();
        klasses->trimcapacity();
        compartments->trimcapacity();
        regions->trimcapacity();
        alternatives->trimcapacity();
        processes->trimcapacity();
        categories->trimcapacity();
        totals->trimcapacity();
        families->trimcapacity();
        industries->trimcapacity();
        programsettings->wastes.trimcapacity();
    }
    std::vector<std::string> lines = minimizereportlines(before, listcapacities());
    ui().showtext("Changes in memory allocation", lines);
    return lines;
}

// The counts have to be taken before the first purge, since changesreport receives them as its
// base.
void cleanupunuseditems()
{
    Titemcounts before;
    status->countitems(before);
    economicflows->purgeunused();
    environmentalflows->purgeunused();
    units->purgeunused();
    stages->purgeunused();
    klasses->purgeunused();
    compartments->purgeunused();
    regions->purgeunused();
    alternatives->purgeunused();
    processes->purgeunused();
    categories->purgeunused();
    totals->purgeunused();
    families->purgeunused();
    industries->purgeunused();
    status->changesreport(before);
}

void destroytemporarydata()
{
    const detail::ShortProgress notice("Destroying temporary data");
    trans->reset();
}

void cleanupallocation()
{
    const BusyCursor busy;
    ProgressTask task("Cleaning allocation matrices");
    task->showcancel();
    task->startsteps(static_cast<std::uint32_t>(processes->count));
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        task->step();
        // Cancelling keeps the work already done: a cancel seen at the step for process 5 leaves
        // processes 1 to 4 cleaned, and the remaining ones are not touched.
        if (task->cancelled()) return;
        allocationdata->cleanup(p);
    }
    task.finish();
}
