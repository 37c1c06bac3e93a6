// exchange/importrun.h: one import run of the "Import data" window, without the window. The
// run takes the options of the window's pages, `importoptions`, a progress sink with Cancel,
// an optional reading-progress sink and the user; it takes the counts snapshot, asks "Loose
// changes?", runs the page's readers (the ETH-3 setup and file loop, the three ELCD phases,
// the EcoSpold file loop, the tab-delimited and ZEF-IA readers), shows the "Changes in data"
// report and marks the project modified.
//
// A failed file corrupts nothing: a reader that raises leaves nothing of the file it was
// reading (what it appended is taken out again, and the readers of this program check a file
// whole before they change the project), the run stops there with one message, and what
// earlier files of the run brought in stays, as the report says. A file that cannot be opened
// among several is skipped. A run of one file tells its file's failure once, in a message; the
// report of a run of several names every file that was not read and why: those that could not
// be opened, the one that failed, and those the run never came to after it or after Cancel.
#pragma once

#include "exchange/importoptions.h"
#include "exchange/readingprogress.h"
#include "numerics/errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ProgressReporter;
class UiServices;
struct Titemcounts;

// The pages of the import window, in their order.
enum class ImportPage : std::uint8_t { tabdelimited, eth3, ecospold, zefia, elcd };

// Kinds of the tab-delimited sheet ("Data" on the page), 0 to 4.
namespace sheetkind {
inline constexpr int alternatives = 0;
inline constexpr int processes = 1;
inline constexpr int categories = 2;
inline constexpr int totals = 3;
inline constexpr int industries = 4;
}  // namespace sheetkind

struct TabPageOptions {
    std::string filename;
    std::string author = "Anonymous";
    int kind = sheetkind::processes;
    bool append = true;              // "Append to existing data", also read by the ZEF-IA page
    bool insertindustries = true;
};

struct ETH3PageOptions {
    std::string path;
    std::string author = "ETH, 1996";
    bool aggregated = false;
    bool merge = false;
    bool translate = false;
    bool removequotes = true;
};

struct EcospoldPageOptions {
    std::string files;               // the text of the files edit
    std::string author = "Anonymous";
    bool createfamily = false;
    bool withmetainformation = true;
    bool genuineecoinvent = false;
    bool subcategoryinstage = false;
    bool subcategoryinclass = false;
    bool assigncas = true;
    bool replace = false;
    bool mergesubcompartments = false;
    bool mergebiogenic = false;
};

// Values of ZEFIAPageOptions::format and tabdata.
namespace zefformat {
inline constexpr int text = 0;
inline constexpr int workbook = 1;
}  // namespace zefformat

struct ZEFIAPageOptions {
    std::string filename;
    std::string author = "ZEF, 2002";
    int format = zefformat::text;
    int tabdata = 0;                 // text format: 0 categories, 1 totals
    bool xlscategories = true;
    bool xlstotals = true;
    bool organizefamilies = true;
    bool showprogress = false;
};

struct ELCDPageOptions {
    std::string path;
    std::string files;               // the text of the files edit
    bool withmetainformation = true;
    bool importeconomicflows = false;
    bool importunits = false;
    bool fullregionnames = false;
    bool fullstagenames = false;
    bool importenvironmentalflows = false;
    bool fullclassnames = false;
};

struct ImportPageOptions {
    ImportPage page = ImportPage::tabdelimited;
    TabPageOptions tab;
    ETH3PageOptions eth3;
    EcospoldPageOptions ecospold;
    ZEFIAPageOptions zefia;
    ELCDPageOptions elcd;
    // The lists the EcoSpold and ELCD scanners chose, with the edit texts they wrote; a text
    // typed over them gives its own list (importfiles).
    std::vector<std::string> ecospoldscanned;
    std::string ecospoldscannedtext;
    std::vector<std::string> elcdscanned;
    std::string elcdscannedtext;
};

// The files a run of the EcoSpold or ELCD page reads: the scanner's list while its edit shows
// what the scanner wrote, else the names parsed from the edit; sorted when more than one.
std::vector<std::string> ecospoldfiles(const ImportPageOptions& options);
std::vector<std::string> elcdfiles(const ImportPageOptions& options);

// What the unaggregated or aggregated ETH-3 setup appended: the numbers its compartments,
// classes and stages got, in the order of their names. The ETH-3 readers file their data under
// these.
struct ETH3Setup {
    std::vector<std::int32_t> compartments;
    std::vector<std::int32_t> classes;
    std::vector<std::int32_t> stages;
};
// The names the setup appends.
const std::vector<std::string>& eth3compartmentnames(bool aggregated);
const std::vector<std::string>& eth3classnames();   // also the stages'

class ImportRun;
// A reader of one file; it reads the run's options, reports through its sinks and raises when
// the file is malformed. A file that cannot be opened raises ECannotOpenImport.
using ImportFileReader = std::function<void(ImportRun& run, const std::string& filename)>;

struct ECannotOpenImport : KavlaError {
    ECannotOpenImport() : KavlaError("Can not open file") {}
};

// A reader's failure that already names its file and line (or data set).
struct EImportFailed : KavlaError {
    using KavlaError::KavlaError;
};

// A file that failed while it was read (a disk or network error after the opening): nothing
// of it is parsed. `reason` is the system's text of the error.
struct ECannotReadImport : EImportFailed {
    ECannotReadImport(const std::string& filename, const std::string& why)
        : EImportFailed("Can not read file \"" + filename + "\": " + why), reason(why)
    {
    }
    std::string reason;
};
// The message of a failure: the reader's text, then "File: " + file and, when given,
// "Line: " + line.
std::string importfailuretext(const std::string& reason, const std::string& filename, std::int64_t line);

// The readers of later formats; the page of a format keeps OK disabled until all of its
// readers are installed.
// The folder scanner of a files page: starts in `folder`; true on OK with the folder and the
// chosen files (full names) set.
using ImportScanner = std::function<bool(std::string& folder, std::vector<std::string>& files)>;

struct EcospoldReaders {
    ImportFileReader readecoinventtranslationlist;   // "EIID.txt" beside the program
    ImportFileReader readecospoldfile;
    ImportScanner scan;                              // "&Browse ...": disabled while empty
    // Once the files are read (also after Cancel): what the reader tells of them together.
    std::function<void(ImportRun& run)> after_files;
};
struct ETH3Readers {
    // Whether the first data file can be opened; false when it cannot, after telling the user.
    std::function<bool(ImportRun& run, const std::string& filename)> checkimportfile;
    ImportFileReader readeth3categoryfile;
    ImportFileReader readeth3resemisfile;
    ImportFileReader readeth3translationlist;        // "ETH3_CAS.txt" beside the program
    // Once the data files are read (also after Cancel): what the readers tell of them together.
    std::function<void(ImportRun& run)> after_files;
};
struct ELCDReaders {
    ImportFileReader readelcdunitgroup;
    ImportFileReader readelcdcategories;             // "Full stage names" from the options
    ImportFileReader readelcdlocations;              // "Full region names"
    ImportFileReader readelcdflow;                   // the two flow choices and "Full class names"
    ImportFileReader readelcddataset;
    ImportScanner scan;
};
// Each installs the readers of its format and returns those in force before.
EcospoldReaders setecospoldreaders(EcospoldReaders readers);
ETH3Readers seteth3readers(ETH3Readers readers);
ELCDReaders setelcdreaders(ELCDReaders readers);
const EcospoldReaders& ecospoldreaders();
const ETH3Readers& eth3readers();
const ELCDReaders& elcdreaders();
// Whether every reader the page's run calls is installed (always for the tab-delimited and
// ZEF-IA pages, whose readers are here).
bool pagereadersready(ImportPage page);

using ReadingProgressFactory = std::function<std::unique_ptr<ReadingProgress>()>;

class ProgressTask;

class ImportRun {
public:
    // `reading` makes the reading-progress window of the EcoSpold and ETH-3 runs; empty: none.
    // The run opens its progress window (a ProgressTask) when its steps first report progress,
    // and closes it, and the reading-progress window, once its reading is over: before a failure
    // that ends the run is told (without the notices of a task that is ready), before the problem
    // report of a sheet, and before the "Changes in data" report, so that what the run shows after
    // its reading stands alone on the screen.
    ImportRun(const ImportPageOptions& options, const ImportOptions& importoptions, ReadingProgressFactory reading,
              UiServices& user);
    // The same with a reporter that outlives the run and is never closed (no window).
    ImportRun(const ImportPageOptions& options, const ImportOptions& importoptions, ProgressReporter& progress,
              ReadingProgressFactory reading, UiServices& user);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // The run of the options' page. False when it ended before its report: "Loose changes?"
    // declined, or the first ETH-3 file missing; the project is then as it was.
    bool run();

    const ImportPageOptions& options() const { return m_options; }
    const ImportOptions& importoptions() const { return m_importoptions; }
    // The run's progress window, opened on first use; once closed, a reporter that shows nothing.
    ProgressReporter& progress() const;
    // Closes the progress and reading-progress windows for the rest of the run (the end-of-task
    // notices first). What the run shows after this has no progress window behind it.
    void closeprogress() { closewindows(true); }
    // The reading-progress sink while the run has one, else nullptr.
    ReadingProgress* reading() const { return m_reading.get(); }
    UiServices& user() const { return m_user; }
    // The remembered answer of "Adjust name of imported flow" for the run (importchoice).
    std::uint8_t& namechoice() { return m_namechoice; }
    const ETH3Setup& eth3setup() const { return m_eth3setup; }
    // The ETH-3 status label's text as the run writes it ("Import in progress", "Import
    // finished"); the window shows it.
    std::function<void(const std::string&)> onstatus;

    // Reads one file with the reader, as described above. False when the run must stop (the
    // file failed); a file that cannot be opened is reported and gives true. In a run of
    // several files either is named in the report.
    bool readfile(const std::string& filename, const std::function<void()>& reader);
    // Whether a file of the run failed.
    bool failed() const { return m_failed; }
    // A line for the run's closing report, shown under the changes in data: what the readers
    // could not read or had to mend. A line given before is not repeated.
    void note(const std::string& line);
    // One more of what the report gives as a count, in the line text + ": " + count.
    void tally(const std::string& text, std::int64_t count = 1);
    // One more, named: the line gives the count and then the first ones named, text + ": " +
    // count + " (" + names + ")", so that a long list stays one line.
    void tally(const std::string& text, const std::string& name);
    // The notes and counts in the order they first came.
    std::vector<std::string> notelines() const;
    // Process ('P') or category ('C') i was read anew from a data set ("&Replace existing data"):
    // the report counts each one the project held before the run once, "631 processes replaced".
    void replaced(char kind, std::int32_t i);
    // What the reader of the run's format keeps from one file to the next (the EcoSpold
    // reader's flow indexes); empty at the start, freed with the run.
    std::shared_ptr<void>& readerstate() { return m_readerstate; }

private:
    bool loosechanges();
    void report(const Titemcounts& before);
    void runtabdelimited();
    void runzefia();
    void runecospold();
    bool runeth3();
    void runelcd();
    void eth3setup(bool aggregated);
    // The partition factors of the multifunctional processes after the first `before` set to 0.
    void eth3allocation(std::int32_t before);
    void setstatus(const std::string& text);
    // closeprogress; without the notices for a run that ends on a failure, which is no task
    // ready to come back to.
    void closewindows(bool notices);
    void openreading();
    // The files the run means to read, in order; those it does not come to (after a failed
    // file or Cancel) are named in the report.
    void plan(std::vector<std::string> files);
    // Whether the run means to read more than one file.
    bool several_files() const { return m_plan.size() > 1; }

    const ImportPageOptions& m_options;
    const ImportOptions& m_importoptions;
    ProgressReporter* m_given = nullptr;                // the reporter the run was given, if any
    mutable std::unique_ptr<ProgressTask> m_window;     // the progress window while it is open
    mutable std::unique_ptr<ProgressReporter> m_closed;   // after closeprogress: shows nothing
    ReadingProgressFactory m_makereading;
    std::unique_ptr<ReadingProgress> m_reading;
    UiServices& m_user;
    std::uint8_t m_namechoice = importchoice::ask;
    ETH3Setup m_eth3setup;
    bool m_failed = false;
    std::string m_failedfile;
    std::vector<std::string> m_plan;
    std::size_t m_reached = 0;   // files of the plan the run came to
    bool m_changed = false;   // something of the run stays in the project
    std::shared_ptr<void> m_readerstate;
    struct Note {
        std::string text;
        std::int64_t count = -1;   // -1: a plain line
        std::vector<std::string> names;   // the first ones a tally names
    };
    struct Tallied {
        std::int64_t count;
        std::size_t names;
    };
    std::vector<Note> m_notes;
    std::unordered_map<std::string, std::size_t> m_noted;   // text: its note
    std::unordered_map<std::size_t, Tallied> m_tallied;   // of the file being read: note, as it was before
    // The processes and categories the project held at the start of the run, and those of them
    // read anew; of the file being read, those it read anew first, which go again if it fails.
    std::int32_t m_processesheld = 0;
    std::int32_t m_categoriesheld = 0;
    std::unordered_set<std::int32_t> m_replacedprocesses;
    std::unordered_set<std::int32_t> m_replacedcategories;
    std::vector<std::pair<char, std::int32_t>> m_replacedinfile;
};

// Takes every item appended after `before` out again, last first.
void truncatelists(const Titemcounts& before);
