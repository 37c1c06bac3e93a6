/*
 * Carries one import from the page options to the closing report. ImportRun::run picks the page;
 * the pages that read several files list them with plan, and every file goes through readfile,
 * which calls the reader and takes the file's added items and notes back when it fails. The run
 * methods look for Cancel between files, and report then names the planned files that were not
 * reached and shows what changed. Three pages use reader sets shared by the whole program, which
 * must be installed before a run. Item counts taken beforehand serve both the taking back and the
 * report.
 */
#include "exchange/importrun.h"

#include "exchange/detail/importhelpers.h"
#include "exchange/importfiles.h"
#include "exchange/tabsheet.h"
#include "exchange/zefia.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A static inside the function is built at the first call, so readers can be installed at any
// moment of the program's start. Until then the set is empty and pagereadersready refuses the
// page.
EcospoldReaders& installedecospold()
{
    static EcospoldReaders readers;
    return readers;
}

ETH3Readers& installedeth3()
{
    static ETH3Readers readers;
    return readers;
}

ELCDReaders& installedelcd()
{
    static ELCDReaders readers;
    return readers;
}

// The scanned list counts only while the text is still the one it was made for; once the user
// edits the text, the text itself is parsed. Sorting makes the reading order independent of how
// the files were chosen.
std::vector<std::string> runfiles(const std::string& text, const std::vector<std::string>& scanned,
                                  const std::string& scannedtext)
{
    std::vector<std::string> files = !scanned.empty() && text == scannedtext ? scanned : parsefilelist(text);
    if (files.size() > 1) std::sort(files.begin(), files.end());
    return files;
}

// The items above `count` go, the last first, so that no item moves before it goes.
template <class List>
void truncatelist(List* list, std::int32_t count)
{
    if (list == nullptr) return;
    // A list with a "none" item keeps that item even when the count asked for is 0. Items are
    // numbered from 1, so the item at `count` is the last one.
    const std::int32_t keep = std::max(count, List::hasnoneitem ? 1 : 0);
    while (list->count > keep) list->deleteitem(list->count, 0);
}

std::string filenameonly(const std::string& filename) { return fs::path(filename).filename().string(); }

// How many of what a line counts it names.
constexpr std::size_t talliednames = 5;

}  // namespace

std::vector<std::string> ecospoldfiles(const ImportPageOptions& options)
{
    return runfiles(options.ecospold.files, options.ecospoldscanned, options.ecospoldscannedtext);
}

std::vector<std::string> elcdfiles(const ImportPageOptions& options)
{
    return runfiles(options.elcd.files, options.elcdscanned, options.elcdscannedtext);
}

// eth3setup appends these names in this order and stores their positions in the same order, so
// moving a name here changes which item a stored position stands for.
const std::vector<std::string>& eth3compartmentnames(bool aggregated)
{
    static const std::vector<std::string> unaggregated{"Nichten. Ressourcen", "En. Ressourcen", "Emissionen Luft",
                                                       "Emissionen Wasser",   "Emissionen Boden", "Emissionen Meer"};
    static const std::vector<std::string> aggregatednames{"Resource", "Emission"};
    return aggregated ? aggregatednames : unaggregated;
}

const std::vector<std::string>& eth3classnames()
{
    static const std::vector<std::string> names{
        "Energietraeger", "Basismaterialien", "Transport",        "Allg. Dienstlstg.",    "Elektrizitaet",
        "Erdoel",         "Erdgas",           "Kohle",            "Kernenergie",          "Wasserkraft",
        "Holz",           "Erdwaerme",        "Sonnenkollektor",  "Photovoltaik",         "Abfaelle unbehandelt",
        "Demandsise-Prozesse", "Windenergie", "Elektrizitaet NOK/EWZ", "Blockheizkraftwerk", "Entsorgung Schweiz"};
    return names;
}

// A line number of 0 or less means that no line is known, and the text then ends with the file.
std::string importfailuretext(const std::string& reason, const std::string& filename, std::int64_t line)
{
    std::string text = reason + "\nFile: " + filename;
    if (line > 0) text += "\nLine: " + std::to_string(line);
    return text;
}

// Each setter hands back the set it replaces, so that a caller can put the earlier readers back
// afterwards.
EcospoldReaders setecospoldreaders(EcospoldReaders readers) { return std::exchange(installedecospold(), std::move(readers)); }
ETH3Readers seteth3readers(ETH3Readers readers) { return std::exchange(installedeth3(), std::move(readers)); }
ELCDReaders setelcdreaders(ELCDReaders readers) { return std::exchange(installedelcd(), std::move(readers)); }
const EcospoldReaders& ecospoldreaders() { return installedecospold(); }
const ETH3Readers& eth3readers() { return installedeth3(); }
const ELCDReaders& elcdreaders() { return installedelcd(); }

// The after_files hooks are not asked for, as run calls them only when they are set. The
// tab-delimited and ZEF-IA pages call their readers directly and so are always ready.
bool pagereadersready(ImportPage page)
{
    switch (page) {
    case ImportPage::ecospold: {
        const EcospoldReaders& r = ecospoldreaders();
        return r.readecoinventtranslationlist && r.readecospoldfile;
    }
    case ImportPage::eth3: {
        const ETH3Readers& r = eth3readers();
        return r.checkimportfile && r.readeth3categoryfile && r.readeth3resemisfile && r.readeth3translationlist;
    }
    case ImportPage::elcd: {
        const ELCDReaders& r = elcdreaders();
        return r.readelcdunitgroup && r.readelcdcategories && r.readelcdlocations && r.readelcdflow &&
               r.readelcddataset;
    }
    default: return true;
    }
}

void truncatelists(const Titemcounts& before)
{
    // The main lists first: what they hold may point to the simple lists' new items.
    truncatelist(alternatives, before.alternatives);
    truncatelist(processes, before.processes);
    truncatelist(categories, before.categories);
    truncatelist(totals, before.totals);
    truncatelist(families, before.families);
    truncatelist(industries, before.industries);
    truncatelist(economicflows, before.economicflows);
    truncatelist(environmentalflows, before.environmentalflows);
    truncatelist(units, before.units);
    truncatelist(klasses, before.classes);
    truncatelist(stages, before.stages);
    truncatelist(compartments, before.compartments);
    truncatelist(regions, before.regions);
    truncatelist(attributes, before.attributes);
}

// ---------------------------------------------------------------------------------------------

ImportRun::ImportRun(const ImportPageOptions& options, const ImportOptions& importoptions,
                     ReadingProgressFactory reading, UiServices& user)
    : m_options(options), m_importoptions(importoptions), m_makereading(std::move(reading)), m_user(user)
{
}

// The reporter passed in stays the caller's: the run reports to it but neither finishes nor
// destroys it, so it must outlive the run.
ImportRun::ImportRun(const ImportPageOptions& options, const ImportOptions& importoptions, ProgressReporter& progress,
                     ReadingProgressFactory reading, UiServices& user)
    : m_options(options), m_importoptions(importoptions), m_given(&progress), m_makereading(std::move(reading)),
      m_user(user)
{
}

ImportRun::~ImportRun() = default;

// The window is made at the first call, so a run that ends before it reports anything shows none.
// After closewindows the plain reporter in m_closed takes the calls, which keeps a late message
// from opening a new window.
ProgressReporter& ImportRun::progress() const
{
    if (m_closed) return *m_closed;
    if (m_given != nullptr) return *m_given;
    if (!m_window) m_window = std::make_unique<ProgressTask>();
    return **m_window;
}

// The reading progress goes first, also when the reporter is the caller's. m_closed is set only
// for a window of the run's own, since progress() asks for it before anything else.
void ImportRun::closewindows(bool notices)
{
    m_reading.reset();
    if (m_given != nullptr) return;
    if (m_window && notices) m_window->finish();
    m_window.reset();
    if (!m_closed) m_closed = std::make_unique<ProgressReporter>();
}

// Returns whether the run may go on. A file that can not be opened is noted or told and the run
// continues; any other failure takes back what the file added, tells the user and returns false,
// on which the callers stop.
bool ImportRun::readfile(const std::string& filename, const std::function<void()>& reader)
{
    // The plan moves on before the file is read, so a file that fails counts as reached and report
    // does not list it a second time. A file that is not the next one in the plan leaves the
    // position alone.
    if (m_reached < m_plan.size() && m_plan[m_reached] == filename) ++m_reached;
    Titemcounts before;
    // These counts are the mark to which truncatelists cuts the lists back.
    status->countitems(before);
    // A reader that takes its file a data set at a time notes as it goes: a file that fails
    // leaves none of its notes.
    const std::size_t notesbefore = m_notes.size();
    // Both records cover one file only. Left uncleared, they would make a failing file undo the
    // tallies and replacements of files read before it.
    m_tallied.clear();
    m_replacedinfile.clear();
    std::string failure;
    std::string why;
    try {
        reader();
        m_changed = true;
        return true;
    } catch (const ECannotOpenImport& e) {
        // The file of a run of one file is told at once; among several, the closing report names
        // each that could not be opened, so that a folder that lacks most of them is told once.
        if (several_files()) {
            note("Not read, it can not be opened: " + filename);
        } else {
            m_user.beep();
            m_user.message(MessageKind::information, importfailuretext(e.what(), filename, 0));
        }
        return true;
    } catch (const ECannotReadImport& e) {
        failure = e.what();
        why = "reading it failed (" + e.reason + ")";
    } catch (const EImportFailed& e) {
        failure = e.what();
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler has to stand before the general
        // one.
        failure = importfailuretext("Out of memory", filename, 0);
    } catch (const std::exception& e) {
        failure = importfailuretext(e.what(), filename, 0);
    }
    // Whatever the reader had appended of this file goes again before the user is told.
    truncatelists(before);
    // Notes from earlier files keep their place but lose what this file added: a tally of 5 that
    // the file raised to 8 goes back to 5, with as many names as it had. Notes the file created
    // itself are skipped here, as they are removed whole below.
    for (const auto& [k, was] : m_tallied) {
        if (k >= notesbefore) continue;
        m_notes[k].count = was.count;
        m_notes[k].names.resize(was.names);
    }
    // The index entries go while the notes still exist, because their text is the key. An entry
    // left behind would point past the end of m_notes, or at a different note added later.
    for (std::size_t k = notesbefore; k < m_notes.size(); ++k) m_noted.erase(m_notes[k].text);
    m_notes.resize(notesbefore);
    // Items first replaced by this file leave the replaced counts; those an earlier file had
    // already replaced were not recorded for this one and stay counted.
    for (const auto& [kind, i] : m_replacedinfile) (kind == 'P' ? m_replacedprocesses : m_replacedcategories).erase(i);
    m_failed = true;
    m_failedfile = filename;
    // The run ends here: the message stands alone, with no progress window behind it, and no
    // notice that the task is ready before it.
    closewindows(false);
    m_user.message(MessageKind::error, failure);
    // The report lists the files of a run of several that were not read; the one file of a run
    // the message has told.
    if (!several_files()) return false;
    // Only the first line of the failure is used, as the file name follows anyway: "Out of memory"
    // with its "File:" line becomes "it failed (Out of memory)".
    if (why.empty()) why = "it failed (" + failure.substr(0, failure.find('\n')) + ")";
    // Has to come after the notes were cut back, or this line would go with them.
    note("Not read, " + why + ": " + filename);
    return false;
}

// The files must be given in the order in which they will be read, since readfile compares each
// with the next one planned.
void ImportRun::plan(std::vector<std::string> files)
{
    m_plan = std::move(files);
    m_reached = 0;
}

// Asks only when the project is marked as modified and appending is off. Any answer but OK makes
// run return before a file is opened.
bool ImportRun::loosechanges()
{
    if (!status->modified || m_options.tab.append) return true;
    return m_user.ask("Loose changes?", ButtonSet::okcancel) == DialogButton::ok;
}

void ImportRun::note(const std::string& line)
{
    // m_noted maps a text to its place in m_notes, so a repeated line is kept once. The count -1
    // marks a plain line, which notelines writes without a number.
    if (m_noted.try_emplace(line, m_notes.size()).second) m_notes.push_back({line, -1, {}});
}

void ImportRun::tally(const std::string& text, std::int64_t count)
{
    const auto [at, added] = m_noted.try_emplace(text, m_notes.size());
    if (added) m_notes.push_back({text, 0, {}});
    Note& n = m_notes[at->second];
    // Keeps the state from before this file's first tally of the text; later tallies find the
    // entry and leave it, so readfile can go back to the right values.
    m_tallied.try_emplace(at->second, Tallied{n.count, n.names.size()});
    // A text first noted as a plain line holds -1, and counting has to start from 0 all the same.
    n.count = std::max<std::int64_t>(n.count, 0) + count;
}

void ImportRun::tally(const std::string& text, const std::string& name)
{
    // Comes first because it creates the note when needed, so at() finds it, and because it
    // records the number of names before one is added.
    tally(text);
    std::vector<std::string>& names = m_notes[m_noted.at(text)].names;
    // The count goes on rising after the fifth name; only the names stop.
    if (names.size() < talliednames) names.push_back(name);
}

// 'P' stands for a process and any other letter for a category. With 100 processes held at the
// start, number 101 came from this run and is no replacement, while number 40 is counted once
// however often it is read anew.
void ImportRun::replaced(char kind, std::int32_t i)
{
    const bool process = kind == 'P';
    if (i > (process ? m_processesheld : m_categoriesheld)) return;   // the run added it
    if ((process ? m_replacedprocesses : m_replacedcategories).insert(i).second) m_replacedinfile.emplace_back(kind, i);
}

std::vector<std::string> ImportRun::notelines() const
{
    std::vector<std::string> lines;
    for (const Note& n : m_notes) {
        if (n.count < 0) {
            lines.push_back(n.text);
            continue;
        }
        std::string line = n.text + ": " + std::to_string(n.count);
        if (!n.names.empty()) {
            // Seven counted with five names gives "text: 7 (the first ones: a; b; c; d; e)"; two
            // counted with two names gives "text: 2 (a; b)".
            line += n.count > static_cast<std::int64_t>(n.names.size()) ? " (the first ones: " : " (";
            for (std::size_t k = 0; k < n.names.size(); ++k) line += (k == 0 ? "" : "; ") + n.names[k];
            line += ")";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Called once, after the reading and any after_files hook, so that their additions are in the
// counts compared here. It runs for failed and cancelled runs as well.
void ImportRun::report(const Titemcounts& before)
{
    closeprogress();
    // The files the run never came to, and why: it stopped at a failed file, or on Cancel.
    const std::string why =
        m_failed ? "the run stopped at " + filenameonly(m_failedfile) : std::string("the run was cancelled");
    // m_reached is the number of planned files come to. When the third of five fails it is 3, and
    // the loop names the fourth and fifth; after a complete run there is nothing left to name.
    for (std::size_t k = m_reached; k < m_plan.size(); ++k) note("Not read, " + why + ": " + m_plan[k]);
    Titemcounts now;
    status->countitems(now);
    std::vector<std::string> lines = changesreportlines(before, now);
    // Items read anew are changes too: a run that replaced every process added none.
    if (!m_replacedprocesses.empty() || !m_replacedcategories.empty()) {
        // The line saying that nothing changed would contradict the replacements listed below it.
        if (lines.size() == 1 && lines.front() == "no items added or removed") lines.clear();
        if (!m_replacedprocesses.empty())
            lines.push_back(std::to_string(m_replacedprocesses.size()) + " processes replaced");
        if (!m_replacedcategories.empty())
            lines.push_back(std::to_string(m_replacedcategories.size()) + " categories replaced");
    }
    if (!m_notes.empty()) {
        lines.emplace_back();
        for (std::string& line : notelines()) lines.push_back(std::move(line));
    }
    m_user.showreport("Changes in data", lines);
    // A run that failed on its only file has changed nothing: it leaves the project unmarked.
    if (!m_failed || m_changed) status->markmodified();
}

void ImportRun::setstatus(const std::string& text)
{
    if (onstatus) onstatus(text);
}

// Without a factory m_reading stays empty and the run goes on without a reading progress.
void ImportRun::openreading()
{
    if (m_makereading) m_reading = m_makereading();
}

// Returns false when the run was declined or refused before reading, and then shows no report.
// Runs that failed or were cancelled on the way return true, as their report has been shown.
bool ImportRun::run()
{
    // Has to live until run returns, so that it spans the readers, the hooks and the report.
    const ScopedNameIndexes names;
    // Taken before any reader runs: replaced() tells the project's own items from the run's by
    // these two numbers.
    m_processesheld = processes->count;
    m_categoriesheld = categories->count;
    switch (m_options.page) {
    case ImportPage::tabdelimited:
    case ImportPage::zefia: {
        // The question comes before the counting and reading, so declining it leaves the project
        // as it was.
        if (!loosechanges()) return false;
        Titemcounts before;
        status->countitems(before);
        if (m_options.page == ImportPage::tabdelimited)
            runtabdelimited();
        else
            runzefia();
        report(before);
        return true;
    }
    case ImportPage::ecospold: {
        Titemcounts before;
        status->countitems(before);
        runecospold();
        // Runs also after a cancelled or failed reading, and before the report so that its changes
        // are counted.
        if (const EcospoldReaders& readers = ecospoldreaders(); readers.after_files) readers.after_files(*this);
        report(before);
        return true;
    }
    case ImportPage::eth3: {
        Titemcounts before;
        status->countitems(before);
        // False comes only from the check of the first file; a run cancelled later returns true
        // and is reported.
        if (!runeth3()) return false;
        if (const ETH3Readers& readers = eth3readers(); readers.after_files) readers.after_files(*this);
        report(before);
        return true;
    }
    case ImportPage::elcd: {
        Titemcounts before;
        status->countitems(before);
        runelcd();
        report(before);
        return true;
    }
    }
    return false;
}

void ImportRun::runtabdelimited()
{
    readfile(m_options.tab.filename, [this] { ImportTabDelimitedData(*this); });
}

void ImportRun::runzefia()
{
    const std::string& filename = m_options.zefia.filename;
    if (m_options.zefia.format == zefformat::workbook)
        readfile(filename, [this] { ImportZEFIAXLSData(*this); });
    else
        readfile(filename, [this] { ImportZEFIATabData(*this); });
}

// Reads the translation list first when subcompartments are merged, then each chosen file, and
// stops at the first failure or Cancel.
void ImportRun::runecospold()
{
    const EcospoldReaders& readers = ecospoldreaders();
    const std::vector<std::string> files = ecospoldfiles(m_options);
    const bool merge = m_options.ecospold.mergesubcompartments;
    const std::string list = merge ? programfile("EIID.txt").string() : std::string();
    std::vector<std::string> all = files;
    // The list stands first in the plan because it is read first.
    if (merge) all.insert(all.begin(), list);
    plan(std::move(all));
    // One step for each file and one for the translation list: 20 files with merging make 21.
    progress().startsteps(static_cast<std::uint32_t>(files.size()) + (merge ? 1 : 0));
    progress().showcancel();
    progress().present();
    if (merge) {
        progress().setmessage("Reading translation file");
        const bool goon = readfile(list, [&] { readers.readecoinventtranslationlist(*this, list); });
        progress().step();
        if (!goon || progress().cancelled()) return;
    }
    openreading();
    for (const std::string& file : files) {
        progress().setmessage("Reading file " + filenameonly(file));
        const bool goon = readfile(file, [&] { readers.readecospoldfile(*this, file); });
        // The step is made before the stop is looked at, so the file just read counts as done.
        progress().step();
        if (!goon || progress().cancelled()) return;
    }
}

void ImportRun::eth3setup(bool aggregated)
{
    // Adds the name at the end without looking for an item already called that, and returns the
    // new item's number.
    const auto append = [](auto* list, const std::string& name) {
        list->insertitem(list->count + 1);
        list->items[list->count - 1].name = name;
        return list->count;
    };
    m_eth3setup = ETH3Setup{};
    for (const std::string& name : eth3compartmentnames(aggregated))
        m_eth3setup.compartments.push_back(append(compartments, name));
    // The aggregated kind gets no classes or stages here. In the other kind one list of names
    // serves both.
    if (!aggregated) {
        for (const std::string& name : eth3classnames()) m_eth3setup.classes.push_back(append(klasses, name));
        for (const std::string& name : eth3classnames()) m_eth3setup.stages.push_back(append(stages, name));
    }
    // These items are added outside readfile, so a failure in the first file does not take them
    // away. Marking the change makes report mark the project as modified even then.
    m_changed = true;
}

// Sets the allocation factors of the processes read by this run to 0 where they have more than one
// output, and tallies each such process for the report. With 10 processes before and 14 now, it
// looks at 11 to 14.
void ImportRun::eth3allocation(std::int32_t before)
{
    progress().setmessage("Adding allocation data");
    Tallocationfields& a = *allocationfields;
    // A factor is addressed by flow, process and output, each numbered from 1. The bounds keep the
    // loop inside the part of the matrix in use.
    const auto clear = [](Tnummatrix3& m, std::uint32_t flows, std::uint32_t p, std::uint32_t k) {
        // Beyond the used box every factor already reads 0.
        if (p > m.usedcolumns || k > m.usedlayers) return;
        for (std::uint32_t e = 1; e <= std::min(flows, m.usedrows); ++e) m.setelement(e, p, k, 0);
    };
    // Only the processes this run read: the factors of the project's own multifunctional
    // processes are the user's work, typed or computed from a basis.
    for (std::int32_t p = before + 1; p <= processes->count; ++p) {
        const std::int32_t outputs = processdata->countfunctionalflows(p);
        // With one output or none there is nothing to divide.
        if (outputs <= 1) continue;
        const std::string label = processes->getlabel(p);
        progress().setmessage("Adding allocation data for " + label);
        tallyunallocated(*this, p, outputs, "Processes", label + " " + processes->items[p - 1].name);
        const auto column = static_cast<std::uint32_t>(p);
        for (std::int32_t k = 1; k <= outputs; ++k) {
            const auto slot = static_cast<std::uint32_t>(k);
            clear(a.tmatrixall1, static_cast<std::uint32_t>(economicflows->count), column, slot);
            clear(a.tmatrixall2, static_cast<std::uint32_t>(economicflows->count), column, slot);
            clear(a.imatrixall1, static_cast<std::uint32_t>(environmentalflows->count), column, slot);
            clear(a.imatrixall2, static_cast<std::uint32_t>(environmentalflows->count), column, slot);
        }
    }
    progress().step();
}

// Checks the first file of the set, adds the compartments, classes and stages, makes room in the
// lists and reads the numbered files in order. Leaving early with true skips the allocation and
// the translation but still leads to the report.
bool ImportRun::runeth3()
{
    const ETH3Readers& readers = eth3readers();
    const ETH3PageOptions& page = m_options.eth3;
    const bool aggregated = page.aggregated;
    const std::string first = findignorecase(page.path, aggregated ? "Resemis1.xls" : "Einkat3.xls").string();
    // Nothing has been added or shown so far, so a refusal here needs no taking back.
    if (!readers.checkimportfile(*this, first)) return false;
    // Aggregated: Resemis1 to 6; unaggregated: Einkat3 to 17 and 21 to 24.
    std::vector<int> numbers;
    // This makes 6 aggregated files, or 15 and 4 more, 19 in all, for the other kind.
    for (int n = aggregated ? 1 : 3; n <= (aggregated ? 6 : 17); ++n) numbers.push_back(n);
    if (!aggregated)
        for (int n = 21; n <= 24; ++n) numbers.push_back(n);
    const std::string kind = aggregated ? "Resemis" : "Einkat";
    std::vector<std::string> files;
    // files and numbers run in parallel: the reading loop takes the number for its message from
    // the same position as the file.
    for (const int n : numbers) files.push_back(findignorecase(page.path, kind + std::to_string(n) + ".xls").string());
    const std::string translation = page.translate ? programfile("ETH3_CAS.txt").string() : std::string();
    std::vector<std::string> all = files;
    // Last in the plan, as the translation list is read after all data files.
    if (page.translate) all.push_back(translation);
    plan(std::move(all));

    setstatus("Import in progress");
    progress().startsteps(aggregated ? 8 : 21);
    progress().showcancel();
    progress().present();

    progress().setmessage(aggregated ? "Adding compartments" : "Adding compartments, classes and stages");
    eth3setup(aggregated);
    progress().step();
    if (progress().cancelled()) return true;

    progress().setmessage("Claiming memory");
    // Only ever enlarges the room of a list and adds no items; a list that already has more keeps
    // it.
    const auto raise = [](auto* list, std::int32_t n) {
        if (list->capacity < n) list->setcapacity(n);
    };
    raise(processes, 1200);
    raise(economicflows, 1200);
    raise(environmentalflows, aggregated ? 650 : 600);
    if (aggregated) raise(units, 25);
    progress().step();
    if (progress().cancelled()) return true;

    openreading();
    // Taken before the first data file, so that eth3allocation can tell the new processes from the
    // project's own.
    const std::int32_t before = processes->count;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string& file = files[k];
        progress().setmessage("Reading " + kind + std::to_string(numbers[k]) + " file");
        const bool goon = readfile(file, [&] {
            if (aggregated)
                readers.readeth3resemisfile(*this, file);
            else
                readers.readeth3categoryfile(*this, file);
        });
        progress().step();
        // The aggregated run asks for Cancel after its first five files only.
        if (!goon || ((!aggregated || k + 1 < files.size()) && progress().cancelled())) return true;
    }
    if (!aggregated) {
        eth3allocation(before);
        setstatus("Import finished");
    }
    if (page.translate) {
        progress().setmessage("Reading translation file");
        // The result is not needed, as nothing is read after this: readfile has told a failure and
        // report finds it in m_failed.
        readfile(translation, [&] { readers.readeth3translationlist(*this, translation); });
    }
    return true;
}

// Reads up to three phases in a fixed order: unit groups with categories and locations, then
// flows, then data sets. Each is left out when not asked for, and a failure or Cancel in one also
// ends those after it.
void ImportRun::runelcd()
{
    const ELCDReaders& readers = elcdreaders();
    const ELCDPageOptions& page = m_options.elcd;
    progress().showcancel();
    progress().present();
    const auto readall = [&](const std::vector<std::string>& files, const std::string& caption,
                             const ImportFileReader& reader) {
        for (const std::string& file : files) {
            // A caption ending in "/" already names the folder, so only the file name follows, as
            // in "Reading file flows/a.xml"; otherwise the file is shown as it was given.
            progress().setmessage(caption + (caption.ends_with('/') ? filenameonly(file) : file));
            const bool goon = readfile(file, [&] { reader(*this, file); });
            progress().step();
            if (!goon || progress().cancelled()) return false;
        }
        return true;
    };
    // Does for one file what readall does for a list, with a fixed name in the message.
    const auto readone = [&](const std::string& name, const std::string& file, const ImportFileReader& reader) {
        progress().setmessage("Reading file " + name);
        const bool goon = readfile(file, [&] { reader(*this, file); });
        progress().step();
        return goon && !progress().cancelled();
    };
    // Every file of the three phases is known before the first is read, so that a run that
    // stops early can name those it did not read.
    const bool flows = page.importeconomicflows || page.importenvironmentalflows;
    // The folder is searched only when units are wanted, so the plan holds no file that the run
    // would skip by choice.
    const std::vector<std::string> unitgroups =
        page.importunits ? listfiles(findignorecase(page.path, "unitgroups").string(), ".xml") : std::vector<std::string>();
    const std::string categories = findignorecase(page.path, "ELCDCategories.xml").string();
    const std::string locations = findignorecase(page.path, "ELCDLocations.xml").string();
    const std::vector<std::string> flowfiles =
        flows ? listfiles(findignorecase(page.path, "flows").string(), ".xml") : std::vector<std::string>();
    const std::vector<std::string> files = elcdfiles(m_options);
    std::vector<std::string> all = unitgroups;
    // Categories and locations follow the unit groups here because they are read in that order
    // below; readfile relies on it to tell how far the run came.
    if (page.importunits) all.insert(all.end(), {categories, locations});
    all.insert(all.end(), flowfiles.begin(), flowfiles.end());
    all.insert(all.end(), files.begin(), files.end());
    plan(std::move(all));

    if (page.importunits) {
        // Each phase announces its own number of steps; the 2 are the categories and the locations
        // file.
        progress().startsteps(static_cast<std::uint32_t>(unitgroups.size()) + 2);
        if (!readall(unitgroups, "Reading file unitgroups/", readers.readelcdunitgroup)) return;
        if (!readone("ELCDCategories.xml", categories, readers.readelcdcategories)) return;
        if (!readone("ELCDLocations.xml", locations, readers.readelcdlocations)) return;
    }
    if (flows) {
        progress().startsteps(static_cast<std::uint32_t>(flowfiles.size()));
        if (!readall(flowfiles, "Reading file flows/", readers.readelcdflow)) return;
    }
    // A run for units or flows alone has no data sets and ends here.
    if (!files.empty()) {
        progress().startsteps(static_cast<std::uint32_t>(files.size()));
        readall(files, "Reading file ", readers.readelcddataset);
    }
}
