#include "model/projectwriter.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectreader.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/textfile.h"

#include "../model/cancelat.h"
#include "../toolkit/ordinaryuser.h"
#include "../toolkit/scopedhook.h"
#include "../toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testfiles::slurp;
using testfiles::spit;
using testfiles::TempFolder;
namespace fs = std::filesystem;

const fs::path golden = fs::path(KAVLA_TEST_DATA_DIR) / "project";

// Start-up and shut-down around one test, as the program runs them.
struct Program {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Program() { initializecommonunit({"/usr/bin/kavla"}); }
    ~Program() { finalizecommonunit(); }

    std::vector<std::string> informations() const { return user.texts(ScriptedUiServices::Shown::information); }
    // A failed save warns; a cancelled one informs.
    std::vector<std::string> warnings() const { return user.texts(ScriptedUiServices::Shown::warning); }
};

template <class List>
void addnames(List& list, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        list.insertitem(list.count + 1);
        list.items[static_cast<std::size_t>(list.count - 1)].name = name;
    }
}

// The records carry no source id yet; until they do, the data-set numbers read 0.
template <class Flow>
concept hassourceid = requires(Flow& f) { f.sourceid.number; };

// The EcoSpold data-set number of an item that carries a source id.
template <class Record>
void setdatasetnumber(Record& r, std::int32_t number)
{
    if constexpr (requires { r.sourceid.number; }) r.sourceid.number = number;
}

void entry(Tnummatrix& values, Tcountmatrix& kinds, Tnummatrix& uncertainties, std::uint32_t i, std::uint32_t j,
           float value, std::uint32_t kind = 0, float uncertainty = 0)
{
    values.setelement(i, j, value);
    if (kind != 0) kinds.setelement(i, j, kind);
    if (uncertainty != 0) uncertainties.setelement(i, j, uncertainty);
}

// The project of the golden files (tests/data/project/README.md tells it in words).
void buildgoldenproject()
{
    Tproject& project = projectdata->project;
    project.description = "Golden project";
    project.author = "A. Author";
    project.date = "2026-01-01";
    projectdata->defaultauthor = "A. Author";
    projectdata->costunit = "EUR";

    units->items[0].name = "-";
    addnames(*units, {"kg", "MJ"});
    addnames(*klasses, {"metals"});
    addnames(*stages, {"production"});
    addnames(*compartments, {"air"});
    addnames(*regions, {"NL"});
    addnames(*attributes, {"mass"});
    attributes->items[0].unit = 2;

    protection.editalternatives = true;
    protection.editprocesses = true;
    protection.editcategories = false;
    protection.editfamilies = true;
    protection.edittotals = true;
    protection.editindustries = false;
    protection.password = "lock";

    addnames(*economicflows, {"steel", "electricity"});
    Teconomicflow& g1 = economicflows->items[0];
    g1.code = "S1";
    g1.klass = 2;
    g1.region = 2;
    g1.price = 2.5F;
    g1.unit = 2;
    g1.kind = 0;
    g1.cutoff = 1;
    g1.attributevalues.setelement(1, 1);
    Teconomicflow& g2 = economicflows->items[1];
    g2.code = "E1";
    setdatasetnumber(g2, 17);
    g2.unit = 3;
    g2.kind = 0;
    g2.cutoff = 0;
    g2.infra = 1;
    g2.attributevalues.setelement(1, 0.5F);

    addnames(*environmentalflows, {"CO2", "lead"});
    Tenvironmentalflow& e1 = environmentalflows->items[0];
    e1.code = "124-38-9";
    e1.unit = 2;
    e1.compartment = 2;
    e1.price = 0.25F;
    Tenvironmentalflow& e2 = environmentalflows->items[1];
    setdatasetnumber(e2, 5);
    e2.unit = 2;
    e2.compartment = 2;
    e2.region = 2;

    addnames(*processes, {"steel production", "power plant"});
    Tprocess& p1 = processes->items[0];
    p1.code = "P-1";
    p1.description = "steel\nfrom ore";
    p1.author = "A. Author";
    p1.date = "2026-01-01";
    p1.unit = 1;
    p1.stage = 2;
    p1.region = 2;
    p1.allocationmethod = 4;   // partitioning1
    p1.basis1 = 2;   // physical
    p1.basis2 = 5;   // flexible
    Tprocess& p2 = processes->items[1];
    p2.code = "P-2";
    setdatasetnumber(p2, 3);
    p2.description = p2.author = p2.date = "";
    p2.unit = 0;
    p2.locked = 1;
    p2.allocationmethod = 1;   // none
    p2.basis1 = 0;
    p2.basis2 = 6;   // attribute
    p2.attribute2 = 1;

    addnames(*industries, {"steel industry"});
    Tindustry& i1 = industries->items[0];
    i1.code = "I-1";
    i1.description = i1.author = i1.date = "";
    i1.unit = 2;
    i1.stage = 2;
    i1.region = 2;

    addnames(*categories, {"climate change", "toxicity"});
    Tcategory& c1 = categories->items[0];
    c1.code = "GWP";
    c1.description = c1.author = c1.date = "";
    c1.unit = 2;
    Tcategory& c2 = categories->items[1];
    c2.number = 9;
    c2.description = "d";
    c2.author = c2.date = "";
    c2.unit = 2;
    c2.locked = 1;
    c2.region = 2;

    addnames(*totals, {"World 2000"});
    Ttotal& t1 = totals->items[0];
    t1.description = t1.author = t1.date = "";
    t1.region = 2;

    addnames(*families, {"Default", "no weights"});
    Tfamily& f1 = families->items[0];
    f1.description = f1.author = f1.date = "";
    f1.totalset = 1;
    Tfamily& f2 = families->items[1];
    f2.description = f2.author = f2.date = "";
    f2.withoutnormalisation = 1;
    f2.equalweights = 1;
    f2.unit = 3;
    f2.locked = 1;
    f2.noyear = 1;

    addnames(*alternatives, {"steel for a car", "power"});
    Talternative& a1 = alternatives->items[0];
    a1.code = "A-1";
    a1.description = a1.author = a1.date = "";
    a1.cost = 12.5F;
    Talternative& a2 = alternatives->items[1];
    a2.code = "";
    a2.description = "kWh";
    a2.author = a2.date = "";
    a2.locked = 1;
    a2.active = 0;

    Tprocessdata& pd = *processdata;
    entry(pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, 1, 1, 1);
    entry(pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, 1, 2, -0.25F, 1, 0.1F);
    entry(pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, 2, 1, 2, 3, 0.5F);
    entry(pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, 2, 2, 10);
    entry(pd.imatrix, pd.imatrixdistr, pd.imatrixunc, 1, 1, 3);
    entry(pd.imatrix, pd.imatrixdistr, pd.imatrixunc, 1, 2, 100, 2, 10);
    entry(pd.imatrix, pd.imatrixdistr, pd.imatrixunc, 2, 1, 0.125F);
    entry(pd.hmatrix, pd.hmatrixdistr, pd.hmatrixunc, 1, 2, -1);
    Tindustrydata& id = *industrydata;
    entry(id.hmatrix, id.hmatrixdistr, id.hmatrixunc, 1, 1, 5);
    entry(id.imatrix, id.imatrixdistr, id.imatrixunc, 1, 1, 7, 1, 0.5F);
    Tcategorydata& cd = *categorydata;
    entry(cd.cmatrix, cd.cmatrixdistr, cd.cmatrixunc, 1, 1, 1);
    entry(cd.cmatrix, cd.cmatrixdistr, cd.cmatrixunc, 2, 2, 1.5F, 4, 0.25F);
    Ttotaldata& td = *totaldata;
    entry(td.totmatrix, td.totmatrixdistr, td.totmatrixunc, 1, 1, 1000);
    entry(td.totmatrix, td.totmatrixdistr, td.totmatrixunc, 2, 1, 2.5F, 1, 0.5F);
    Tfamilydata& fd = *familydata;
    fd.categoryselect.setelement(1, 1, true);
    fd.categoryselect.setelement(1, 2, true);
    fd.categoryselect.setelement(2, 1, true);
    entry(fd.totalmatrix, fd.totalmatrixdistr, fd.totalmatrixunc, 1, 1, 100);
    entry(fd.totalmatrix, fd.totalmatrixdistr, fd.totalmatrixunc, 1, 2, 0.5F, 1, 0.125F);
    entry(fd.weightmatrix, fd.weightmatrixdistr, fd.weightmatrixunc, 1, 1, 1);
    entry(fd.weightmatrix, fd.weightmatrixdistr, fd.weightmatrixunc, 1, 2, 2, 2, 0.5F);
    fd.currentfamily = 1;
    alternativedata->fmatrix.setelement(1, 1, 1);
    alternativedata->fmatrix.setelement(2, 2, 4);
    alternativedata->ymatrix.setelement(1, 2, 2);

    Tallocationdata& ad = *allocationdata;
    ad.truncate.setelement(2, 1, 1);
    ad.equivalentflow.setelement(2, 1, 1);
    for (std::uint32_t e = 1; e <= 2; ++e)
        for (std::uint32_t p = 1; p <= 2; ++p) ad.processexchange.setelement(e, p, e == 2 && p == 1 ? 2 : 1);
    writefactor(ad.tmatrixall1, 1, 1, 1, 1);
    writefactor(ad.tmatrixall1, 2, 1, 2, 1);
    writefactor(ad.tmatrixall1, 2, 2, 1, 1);   // P2 has one function: never written
    writefactor(ad.tmatrixall2, 1, 1, 1, 0.75F);
    writefactor(ad.tmatrixall2, 1, 1, 2, 0.25F);
    writefactor(ad.imatrixall1, 1, 1, 1, 0.5F);
    writefactor(ad.imatrixall1, 1, 1, 2, 0.5F);
    writefactor(ad.imatrixall1, 2, 1, 1, 1);
    writefactor(ad.imatrixall2, 1, 1, 1, 0.25F);
    ad.descr1.setelement(1, "by mass");

    projectdata->solutionmethod = 2;
    projectdata->blockA11 = true;
    projectdata->blockA12 = true;
    projectdata->blockA21 = false;
    projectdata->blockA22 = false;
    projectdata->inversionmethod = 1;
    projectdata->pseudoinversionmethod = 2;
    projectdata->inversionprecision = 0;
    projectdata->rescaling = 1;
    projectdata->completeness = true;
    projectdata->skipempty = 2;
    projectdata->automaticcutoff = true;
    projectdata->financialeconomicflows = true;
    projectdata->financialenvironmentalflows = false;
    projectdata->financialalternatives = true;
    programsettings->includelabels = false;
    digits = 3;
    sessionsettings->montecarloruns = 100;
}

// A golden file as the model can write it: without source ids the data-set numbers of G2, E2
// and P2 (17, 5, 3) read 0.
std::string goldenbytes(const fs::path& name)
{
    std::string bytes = slurp(golden / name);
    if constexpr (!hassourceid<Teconomicflow>) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\r\nE1\r\n17\r\n", "\r\nE1\r\n0\r\n"},
                                       {"\r\nlead\r\n\r\n5\r\n", "\r\nlead\r\n\r\n0\r\n"},
                                       {"\r\nP-2\r\n3\r\n", "\r\nP-2\r\n0\r\n"}}) {
            const std::size_t at = bytes.find(from);
            if (at != std::string::npos) bytes.replace(at, from.size(), to);
        }
    }
    return bytes;
}

// The lines of a file written with CR LF.
std::vector<std::string> filelines(const fs::path& file)
{
    std::vector<std::string> lines;
    const std::string bytes = slurp(file);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

}  // namespace

TEST(writeproject, WritesTheGoldenFileOfEveryVersionGroupWhateverTheDecimalSeparator)
{
    Program program;
    buildgoldenproject();
    TempFolder folder;
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    for (const char* version : {"1.0", "2.2", "2.5", "3.0", "4.3", "5.0", "5.1"}) {
        SCOPED_TRACE(version);
        const fs::path file = folder.path / (std::string("golden-") + version + ".lca");
        ASSERT_TRUE(writeproject(file.string(), true, nullptr, version));
        EXPECT_EQ(slurp(file), goldenbytes(file.filename()));
    }
    DecimalSeparator = saved;
    EXPECT_TRUE(program.informations().empty());
}

// Open, save, reopen, save again: the first save gives the golden file back byte for byte and
// the second the first. Two things the file holds are not the project's: the settings lines of
// versions up to 3.0 are program settings, and files before 3.3 carry a default-author line
// that is not read; both are set as the golden project has them after each opening.
TEST(writeproject, SavingAnOpenedFileGivesItsBytesBackInEveryVersion)
{
    struct Case { const char* read; const char* saved; };   // saved "": the current version
    const Case cases[] = {{"1.0", "1.0"}, {"2.2", "2.2"}, {"2.5", "2.5"}, {"3.0", "3.0"}, {"4.3", "4.3"},
                          {"5.0", "5.0"}, {"5.1", "5.1"}, {"5.1", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " saved as " + (*c.saved ? c.saved : "the current version"));
        Program program;
        TempFolder folder;
        const auto open = [](const fs::path& file) {
            readproject(file.string(), false);
            programsettings->includelabels = false;
            programsettings->fulldetails = false;
            digits = 3;
            sessionsettings->montecarloruns = 100;
            projectdata->defaultauthor = "A. Author";
        };
        const fs::path first = folder.path / "first.lca", second = folder.path / "second.lca";
        const std::string name = std::string("golden-") + c.read + ".lca";
        open(golden / name);
        // A golden file from 4.2 on holds data-set numbers and lies alone: that is said, once.
        const bool numbers = std::string(c.read) >= "4.2";
        EXPECT_EQ(program.informations().size(), numbers ? 1U : 0U);
        ASSERT_TRUE(writeproject(first.string(), false, nullptr, c.saved));
        EXPECT_EQ(slurp(first), goldenbytes(name));
        EXPECT_EQ(fs::exists(metainformationfilename(first.string())), numbers);
        open(first);   // with its pair: nothing more is said
        ASSERT_TRUE(writeproject(second.string(), false, nullptr, c.saved));
        EXPECT_EQ(slurp(second), slurp(first));
        EXPECT_EQ(program.informations().size(), numbers ? 1U : 0U);
    }
}

// A backup copy and a selection are files of their own: the project keeps its name and file, so
// that the next Save writes the whole project to its own file, not over a selection.
TEST(writeproject, OnlyAFullSaveInTheCurrentVersionClearsModifiedAndOnlyASaveOfTheWholeProjectMovesIt)
{
    struct Case { const char* name; bool backupcopy; bool selection; const char* version; bool modifiedafter; };
    const Case cases[] = {{"full save", false, false, "", false},
                          {"current version named", false, false, "5.1", false},
                          {"backup copy", true, false, "", true},
                          {"selection", false, true, "", true},
                          {"older version", false, false, "4.3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        buildgoldenproject();
        TempFolder folder;
        const std::string file = (folder.path / "a.lca").string();
        projectdata->project.name = "old.lca";
        projectdata->project.filename = "/x/old.lca";
        status->modified = true;
        const Tsaveselection all{{true, true}, {true, true}, {true, true}, {true}, {true, true}, {true}};
        ASSERT_TRUE(writeproject(file, c.backupcopy, c.selection ? &all : nullptr, c.version));
        EXPECT_EQ(status->modified, c.modifiedafter);
        if (c.backupcopy || c.selection) {
            EXPECT_EQ(projectdata->project.filename, "/x/old.lca");
            EXPECT_EQ(projectdata->project.name, "old.lca");
        } else {
            EXPECT_EQ(projectdata->project.filename, file);
            EXPECT_EQ(projectdata->project.name, "a.lca");   // the title shows no folder
            EXPECT_EQ(projectdata->project.version, *c.version ? c.version : "5.1");
            EXPECT_EQ(status->backupfilename, (folder.path / "a.LC!").string());
            EXPECT_FALSE(projectdata->project.savedon.empty());
        }
    }
}

// A save is a long task like an opening: the end-of-task notices follow the program settings.
TEST(writeproject, TellsTheEndOfALongSaveAsTheSettingsAsk)
{
    static std::uint8_t flags = 0;
    static std::int32_t delay = -1;
    struct Recorder : ProgressReporter {
        ~Recorder() override
        {
            flags = noticeflags;
            delay = noticedelay;
        }
    };
    Program program;
    TempFolder folder;
    const ProgressFactory before = setprogressfactory([] { return std::make_unique<Recorder>(); });
    programsettings->noticeflags = notice::beep;
    programsettings->longtasknotice = 2;
    EXPECT_TRUE(writeproject((folder.path / "a.lca").string(), false, nullptr, ""));
    setprogressfactory(before);
    EXPECT_EQ(flags, notice::beep);
    EXPECT_EQ(delay, noticedelayforlevel(2));
}

TEST(writeproject, RefusesAnUnknownVersionAndWritesNothing)
{
    Program program;
    TempFolder folder;
    status->modified = true;
    EXPECT_FALSE(writeproject((folder.path / "a.lca").string(), false, nullptr, "5.2"));
    EXPECT_FALSE(fs::exists(folder.path / "a.lca"));
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(program.warnings().size(), 1U);
}

TEST(writeproject, KeepsTheOldFileAsBackupAndLeavesNoSafetyCopy)
{
    Program program;
    buildgoldenproject();
    TempFolder folder;
    const fs::path file = folder.path / "a.lca";
    spit(file, "old project\r\n");
    programsettings->makebackup = true;
    programsettings->savetotemp = true;
    ASSERT_TRUE(writeproject(file.string(), false, nullptr, ""));
    EXPECT_EQ(slurp(folder.path / "Backup of a.lca"), "old project\r\n");
    EXPECT_FALSE(fs::exists(folder.path / "$$$a.lca"));
    EXPECT_EQ(slurp(file), goldenbytes("golden-5.1.lca"));
}

namespace {

// Saves the golden project over an old file with `failingsave`, which makes the write fail
// and returns whether writeproject reported success, and checks that nothing of the old file
// or the project changed and that the failure was told once with its `reason` (in this process
// when `toldhere`).
void expectfailedsavekeepsoldfile(const std::function<bool(const std::string&, Program&)>& failingsave,
                                  const std::string& reason, bool toldhere = true)
{
    Program program;
    buildgoldenproject();
    TempFolder folder;
    const fs::path file = folder.path / "a.lca";
    const std::string old = "KAVLA 5.1\r\nthe old project\r\n";
    spit(file, old);
    programsettings->makebackup = true;
    status->modified = true;
    projectdata->project.filename = "/x/old.lca";
    EXPECT_FALSE(failingsave(file.string(), program));
    EXPECT_EQ(slurp(file), old);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(projectdata->project.filename, "/x/old.lca");
    for (const auto& e : fs::directory_iterator(folder.path))
        EXPECT_TRUE(e.path() == file || e.path().filename() == "Backup of a.lca") << e.path();
    if (toldhere) {
        EXPECT_EQ(program.warnings(), std::vector<std::string>{"Can not save file \"" + file.string() + "\" (" +
                                                                   reason + "). The old file is unchanged."});
    }
}

}  // namespace

TEST(writeproject, AFullDiskLeavesTheOldFileByteForByteAndSaysSo)
{
    expectfailedsavekeepsoldfile([](const std::string& file, Program&) {
        // The disk takes 200 bytes of a file and refuses the rest.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 200;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool written = writeproject(file, false, nullptr, "");
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldhandler);
        return written;
    }, std::strerror(EFBIG));
}

TEST(writeproject, AReadOnlyFolderLeavesTheOldFileAndSaysSo)
{
    expectfailedsavekeepsoldfile([](const std::string& file, Program& program) {
        const fs::path folder = fs::path(file).parent_path();
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        bool written = false;
        if (::geteuid() != 0) {
            written = writeproject(file, false, nullptr, "");
        } else {
            // Root writes anywhere: the save runs as an ordinary user in a child process.
            const pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
                const bool told = !writeproject(file, false, nullptr, "") &&
                                  program.warnings() ==
                                      std::vector<std::string>{savefailuremessage(file, std::strerror(EACCES))};
                ::_exit(told ? 0 : 1);
            }
            int result = 0;
            ::waitpid(child, &result, 0);
            EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) != 3);
            written = !(WIFEXITED(result) && WEXITSTATUS(result) == 0);
        }
        fs::permissions(folder, fs::perms::owner_all);
        return written;
    }, std::strerror(EACCES), ::geteuid() != 0);
}

TEST(writeprojectlines, AFailureShowsTheSaveMessageAndKeepsTheOldFile)
{
    Program program;
    TempFolder folder;
    const fs::path file = folder.path / "a.lca";
    spit(file, "old\r\n");
    EXPECT_FALSE(writeprojectlines(file.string(), 0, [](Ttextfile& f) {
        f.writestring("new");
        throw EFileError("Disk write error");
    }));
    EXPECT_EQ(slurp(file), "old\r\n");
    EXPECT_EQ(program.warnings(), std::vector<std::string>{savefailuremessage(file.string(), "Disk write error")});
}

// The user is sent to look for a "$$$" copy only while there is one to find.
TEST(savefailuremessage, MentionsTheSafetyCopyOnlyWhileOneIsOnDisk)
{
    TempFolder folder;
    const std::string file = (folder.path / "a.lca").string();
    const std::string refused = "Can not save file \"" + file + "\".";
    EXPECT_EQ(savefailuremessage(file), refused);
    spit(file, "old");
    EXPECT_EQ(savefailuremessage(file), refused + " The old file is unchanged.");
    spit(folder.path / "$$$a.lca", "old");
    EXPECT_EQ(savefailuremessage(file),
              refused + " Please check if your old project file is still available, with \"$$$\" in front of it.");
}

// A save that a read-only file or folder refuses makes no "$$$" copy and does not send the user
// looking for one; the old file keeps its bytes.
TEST(writeproject, AReadOnlyFileOrFolderRefusesTheSaveWithoutSendingToASafetyCopy)
{
    const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    struct Case {
        const char* name;
        fs::perms file;
        fs::perms folder;
    };
    for (const Case& c : {Case{"a read-only file", r, rx | fs::perms::owner_write},
                          Case{"a read-only folder", r | fs::perms::owner_write, rx}}) {
        SCOPED_TRACE(c.name);
        Program program;
        buildgoldenproject();
        programsettings->savetotemp = true;
        TempFolder folder;
        const fs::path dir = folder.path / "projects";
        fs::create_directory(dir);
        const std::string file = (dir / "a.lca").string();
        spit(file, "KAVLA 5.1\r\nthe old project\r\n");
        fs::permissions(file, c.file);
        testfiles::givetoordinaryuser(folder.path);
        fs::permissions(dir, c.folder);
        // The reason in the system's words, as the meta-information file's message gives it.
        const std::string told = "Can not save file \"" + file + "\" (Permission denied). The old file is unchanged.";
        const std::optional<bool> refused = testfiles::asordinaryuser([&] {
            return !writeproject(file, false, nullptr, "") && program.warnings() == std::vector<std::string>{told};
        });
        if (!refused) GTEST_SKIP() << "no ordinary user to run as here";
        EXPECT_TRUE(*refused);
        EXPECT_EQ(slurp(file), "KAVLA 5.1\r\nthe old project\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST(writeproject, ASelectionRenumbersItsItemsAndDropsReferencesToOthers)
{
    Program program;
    buildgoldenproject();
    // Three more processes: the selection keeps processes 2 and 5.
    addnames(*processes, {"p3", "p4", "p5"});
    processdata->tmatrix.setelement(1, 5, 7);
    processdata->tmatrix.setelement(1, 4, 9);   // process 4 is left out
    TempFolder folder;
    const fs::path file = folder.path / "s.lca";
    // Family 1 normalises by total set 1, which is not saved.
    const Tsaveselection chosen{{}, {false, true, false, false, true}, {false, true}, {}, {true, true}, {}};
    ASSERT_TRUE(writeproject(file.string(), true, &chosen, "5.1"));
    const auto lines = filelines(file);
    ASSERT_GT(lines.size(), 33U);
    EXPECT_EQ(lines[7], "0");    // alternatives
    EXPECT_EQ(lines[8], "2");    // processes
    EXPECT_EQ(lines[9], "2");    // economic flows: both exchanged by process 2 or 5
    EXPECT_EQ(lines[10], "2");   // environmental flows: CO2 of process 2, lead of category 2
    EXPECT_EQ(lines[12], "0");   // totals
    EXPECT_EQ(lines[13], "2");   // families
    EXPECT_EQ(lines[15], "3");   // technology entries of processes 2 and 5
    const auto at = [&](const std::string& header) {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), header) - lines.begin());
    };
    const std::size_t technology = at("[technology matrix]");
    // G1P2 (column 1), G1P5 (column 2), G2P2 (column 1).
    const std::vector<std::string> expected = {"1", "1", "-2.50000000000000E-0001", "1", " 1.00000001490116E-0001",
                                               "1", "2", "7", "0", "2", "1", "10", "0"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(technology) + 1,
                                       lines.begin() + static_cast<long>(technology) + 14),
              expected);
    // Family 1 keeps its place but its total set is not saved: written as 0, and the family's
    // block of category 2 holds what the set gives it now, 1.5 x 2.5 (lead's factor times its
    // total), not the 0.5 once typed, without a spread.
    const std::size_t family = at("Default");
    EXPECT_EQ(lines[family + 6], "0");
    const std::size_t toxicity = at("toxicity");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(toxicity) + 8,
                                       lines.begin() + static_cast<long>(toxicity) + 12),
              (std::vector<std::string>{"1", " 3.75000000000000E+0000", "0", "0"}));
    // No alternatives: the project lines follow the header at once.
    EXPECT_EQ(lines[at("[project information]") + 1], "A. Author");
}

// Each kind of chosen item keeps the flows it has entries for; a chosen industry keeps its own
// flows, or the file would hold the industry without them.
TEST(includeeconomicflow, KeepsTheFlowsThatTheChosenItemsExchange)
{
    Program program;
    buildgoldenproject();
    struct Case {
        const char* name;
        Tsaveselection chosen;
        std::vector<bool> economic;        // steel, electricity
        std::vector<bool> environmental;   // CO2, lead
    };
    const Case cases[] = {
        {"nothing", {}, {false, false}, {false, false}},
        {"alternative 2", {{false, true}, {}, {}, {}, {}, {}}, {false, true}, {false, false}},
        {"process 2", {{}, {false, true}, {}, {}, {}, {}}, {true, true}, {true, false}},
        {"industry 1", {{}, {}, {}, {}, {}, {true}}, {true, false}, {true, false}},
        {"category 2", {{}, {}, {false, true}, {}, {}, {}}, {false, false}, {false, true}},
        {"total 1", {{}, {}, {}, {true}, {}, {}}, {false, false}, {true, true}},
        {"family 1 alone keeps no flow", {{}, {}, {}, {}, {true}, {}}, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(includedeconomicflows(c.chosen), c.economic);
        EXPECT_EQ(includedenvironmentalflows(c.chosen), c.environmental);
        for (std::int32_t i = 1; i <= 2; ++i) {
            EXPECT_EQ(includeeconomicflow(c.chosen, i), c.economic[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(includeenvironmentalflow(c.chosen, i), c.environmental[static_cast<std::size_t>(i - 1)]);
        }
        EXPECT_FALSE(includeeconomicflow(c.chosen, 3));   // no such flow
    }
}

// The allocation triples of an economic flow: a pair without stored details writes the
// defaults, a detail stands at its process's place whether plain pairs come before or after
// it, and an equivalent flow that is not saved is written as 0.
TEST(writeproject, AllocationTriplesPutEachStoredDetailAtItsProcess)
{
    Program program;
    addnames(*processes, {"a", "b", "c"});
    addnames(*economicflows, {"x", "y"});
    processdata->tmatrix.setelement(1, 2, 1);
    processdata->tmatrix.setelement(1, 3, 1);
    Tallocationdata& ad = *allocationdata;
    ad.truncate.setelement(1, 3, 1);
    ad.equivalentflow.setelement(1, 2, 2);
    ad.processexchange.setelement(1, 2, 3);
    ad.equivalentflow.setelement(2, 2, 1);
    ad.processexchange.setelement(2, 2, 0.5F);
    TempFolder folder;
    const auto triples = [&](const Tsaveselection* selection, std::size_t flows, std::size_t pairs) {
        const fs::path file = folder.path / "a.lca";
        EXPECT_TRUE(writeproject(file.string(), true, selection, "5.1"));
        const auto lines = filelines(file);
        std::vector<std::string> found;
        auto at = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "[economic flows]") - lines.begin()) + 1;
        for (std::size_t k = 0; k < flows; ++k) {
            at += 10;   // name .. cut-off
            for (std::size_t n = 0; n < 3 * pairs; ++n) found.push_back(lines.at(at++));
        }
        return found;
    };
    EXPECT_EQ(triples(nullptr, 2, 3), (std::vector<std::string>{"0", "0", "1", "0", "2", "3", "1", "0", "1",   //
                                                                "0", "0", "1", "0", "1", " 5.00000000000000E-0001",
                                                                "0", "0", "1"}));
    // Processes b and c exchange only x: y is not saved, so x in b has no equivalent flow.
    const Tsaveselection chosen{{}, {false, true, true}, {}, {}, {}, {}};
    EXPECT_EQ(triples(&chosen, 1, 2), (std::vector<std::string>{"0", "0", "3", "1", "0", "1"}));
}

// The writer makes the real form of a number itself: every value must give the very line of
// the text file's own writenum, through ties, carries into a new digit and every magnitude of
// a single. Values in one column of the technology matrix come out in row order.
// The writer makes its lines in blocks of a mebibyte: texts longer than a block, and one that
// straddles a block's end, come out whole and in their place.
TEST(writeproject, TextsLongerThanTheWritersBlockAreWrittenWhole)
{
    Program program;
    TempFolder folder;
    std::string longest(5'000'000, 'x');
    for (std::size_t k = 0; k < longest.size(); k += 997) longest[k] = static_cast<char>('a' + k % 26);
    processes->setcapacity(3);
    for (std::int32_t k = 1; k <= 3; ++k) processes->insertitem(k);
    processes->items[0].description = longest;
    processes->items[1].description = longest.substr(0, 1'500'000);
    processes->items[2].description = "after";
    const fs::path file = folder.path / "long.lca";
    ASSERT_TRUE(writeproject(file.string(), false, nullptr, "5.1"));

    const std::string text = slurp(file);
    EXPECT_NE(text.find("\r\n" + longest + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n" + longest.substr(0, 1'500'000) + "\r\n"), std::string::npos);
    readproject(file.string(), false);
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->items[0].description, longest);
    EXPECT_EQ(processes->items[1].description, longest.substr(0, 1'500'000));
    EXPECT_EQ(processes->items[2].description, "after");
}

TEST(writeproject, NumbersAreWrittenAsTheTextFileWritesThem)
{
    Program program;
    TempFolder folder;
    std::vector<float> values = {0.1F, -0.1F, 1.5F, 2.5e-45F, -3.4028235e38F, 1.17549435e-38F, 0.999999940F, 99999.9922F,
                                 9.99999997e-7F, 123456.789F, -0.0625F, 1e-10F, 3.14159274F, 0.33333334F, 6.02214076e23F};
    std::uint32_t bits = 20261214;
    while (values.size() < 3000) {   // random bit patterns: every exponent, every digit string
        bits = bits * 1664525U + 1013904223U;
        float x = 0;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x) && x != std::trunc(x)) values.push_back(x);
    }
    economicflows->setcapacity(static_cast<std::int32_t>(values.size()));
    for (std::size_t k = 1; k <= values.size(); ++k) economicflows->insertitem(static_cast<std::int32_t>(k));
    processes->insertitem(1);
    for (std::size_t k = 1; k <= values.size(); ++k) processdata->tmatrix.setelement(static_cast<std::uint32_t>(k), 1, values[k - 1]);
    const fs::path file = folder.path / "numbers.lca";
    ASSERT_TRUE(writeproject(file.string(), false, nullptr, "5.1"));

    const fs::path expected = folder.path / "expected.txt";
    Ttextfile lines = Ttextfile::createwriter(expected.string());
    for (const float x : values) lines.writenum(x);
    lines.close();
    std::string want;
    for (const std::string& line : [&] {
             std::vector<std::string> v;
             std::istringstream in(slurp(expected));
             for (std::string l; std::getline(in, l);) v.push_back(l);
             return v;
         }())
        want += line + "\n";

    // Each entry: row, column, value, kind 0.
    const std::string text = slurp(file);
    std::istringstream in(text.substr(text.find("[technology matrix]")));
    std::string line, got;
    std::getline(in, line);
    for (std::size_t k = 0; k < values.size() && std::getline(in, line); ++k) {
        std::getline(in, line);
        std::getline(in, line);
        got += line + "\n";
        std::getline(in, line);
    }
    EXPECT_EQ(got, want);
}

// A save of gigabytes takes minutes: Cancel in its progress window stops it, and the file it
// would have replaced keeps its bytes, as after a failure; the project stays as it was.
TEST(writeproject, CancelInTheProgressWindowLeavesTheOldFileAndTheProjectAsTheyWere)
{
    for (const std::uint32_t step : {2U, 12U}) {
        SCOPED_TRACE(step);
        Program program;
        buildgoldenproject();
        TempFolder folder;
        const std::string file = (folder.path / "a.lca").string();
        spit(file, "KAVLA 2.5\r\nthe old project\r\n");
        projectdata->project.filename = "/x/old.lca";
        status->modified = true;
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory,
                                                     [step] { return std::make_unique<CancelAt>(step); });
        EXPECT_FALSE(writeproject(file, false, nullptr, ""));
        EXPECT_EQ(slurp(file), "KAVLA 2.5\r\nthe old project\r\n");
        EXPECT_EQ(program.informations(),
                  std::vector<std::string>{"Saving was cancelled: \"" + file + "\" is as it was."});
        EXPECT_EQ(projectdata->project.filename, "/x/old.lca");
        EXPECT_TRUE(status->modified);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
    }
}

namespace {

// A combined heat and power plant [P1] makes 2 kWh electricity [G1] and 1 MJ heat [G2] from
// 5 MJ gas [G3], with 1.8 kg CO2 [E1]; partitioning1 on the economic basis. At 0.2 EUR for
// both outputs the shares are 0.4 : 0.2, 2/3 and 1/3: 1.8 x 2/3 / 2 = 0.6 kg CO2 per kWh and
// 1.8 x 1/3 / 1 = 0.6 per MJ. Electricity at 0.1 EUR gives 0.2 : 0.2, half each: 0.45 per kWh
// and 0.9 per MJ. A file before 5.0 has no line for the basis and reads the process back with
// the flexible one, on the factors it holds.
struct EconomicChp {
    std::int32_t chp = 1, electricity = 1, heat = 2, gas = 3, co2 = 1;

    EconomicChp()
    {
        addnames(*units, {"kWh", "MJ", "kg"});
        addnames(*economicflows, {"electricity", "heat", "gas"});
        const std::int32_t unitof[] = {2, 3, 3};
        const float priceof[] = {0.2F, 0.2F, 0};
        for (std::size_t e = 0; e < 3; ++e) {
            economicflows->items[e].unit = unitof[e];
            economicflows->items[e].price = priceof[e];
        }
        addnames(*environmentalflows, {"CO2"});
        environmentalflows->items[0].unit = 4;
        addnames(*processes, {"heat and power plant"});
        processdata->tmatrix.setelement(1, 1, 2);
        processdata->tmatrix.setelement(2, 1, 1);
        processdata->tmatrix.setelement(3, 1, -5);
        processdata->imatrix.setelement(1, 1, 1.8F);
        processes->items[0].allocationmethod = allocationpartitioning1;
        processes->items[0].basis1 = basiseconomic;
    }

    // Kilograms of CO2 per unit of electricity and of heat by the factors the project holds (of the
    // first partitioning, or of the second).
    std::pair<double, double> co2perunit(bool second = false) const
    {
        const auto factor = [&](std::int32_t k) {
            return double{readfactor(second ? allocationdata->imatrixall2 : allocationdata->imatrixall1, co2, chp, k)};
        };
        return {1.8 * factor(1) / 2, 1.8 * factor(2) / 1};
    }
};

}  // namespace

// A save in a version before 5.0 writes the factors the basis gives now, as a calculation and
// Allocate processes share the process out by: after a price change with no calculation since,
// not the factors stored before it; in a project whose factors no basis ever computed, not
// nothing. The project keeps its own factors, and counts as modified as before.
TEST(writeproject, AnOlderVersionHoldsTheFactorsTheBasisGivesNow)
{
    struct Case {
        const char* name;
        bool computedbefore;   // a calculation computed the factors at the first prices
        float price;           // the price of electricity when saved
        double perkwh, permj;  // kg CO2, worked out by hand above
    };
    const Case cases[] = {{"after a price change", true, 0.1F, 0.45, 0.9},
                          {"without computed factors", false, 0.2F, 0.6, 0.6}};
    for (const Case& c : cases) {
        for (const char* version : {"4.3", "3.0"}) {
            SCOPED_TRACE(std::string(c.name) + ", version " + version);
            Program program;
            const EconomicChp chp;
            if (c.computedbefore) allocationdata->applybasis(chp.chp, 1);
            economicflows->items[0].price = c.price;
            status->modified = true;
            const std::pair<double, double> held = chp.co2perunit();
            const std::string heldtext = allocationdata->descr1.length >= 1 ? allocationdata->descr1.getelement(1) : "";
            TempFolder folder;
            const std::string file = (folder.path / "chp.lca").string();
            ASSERT_TRUE(writeproject(file, false, nullptr, version));
            EXPECT_EQ(chp.co2perunit(), held);
            EXPECT_EQ(allocationdata->descr1.length >= 1 ? allocationdata->descr1.getelement(1) : "", heldtext);
            EXPECT_TRUE(status->modified);

            projectdata->newproject();
            ASSERT_TRUE(readproject(file, false));
            ASSERT_EQ(processes->count, 1);
            EXPECT_EQ(processes->items[0].basis1, basisflexible);
            const auto [perkwh, permj] = chp.co2perunit();
            EXPECT_NEAR(perkwh, c.perkwh, 1e-6);
            EXPECT_NEAR(permj, c.permj, 1e-6);
            // The gas the plant burns is shared out alike: 5 MJ by the same shares.
            const float gasshare = readfactor(allocationdata->tmatrixall1, chp.gas, chp.chp, 1);
            EXPECT_NEAR(gasshare, perkwh * 2 / 1.8, 1e-6);
            EXPECT_TRUE(program.informations().empty());
        }
    }
}

// Regression: a process calculated by the second partitioning, saved in a version without it,
// kept its method 5 and none of its factors: read back it made nothing, and no alternative solved.
// The plant under the second partitioning on the economic basis (0.6 kg CO2 per kWh and per MJ,
// above), with typed factors of the first kept for later (0.9 and 0.1 of the CO2): the file holds
// the second's factors in force as the first partitioning and reads back with the results it had;
// the project keeps its own. 4.3 holds the second partitioning as such.
TEST(writeproject, ASecondPartitioningIsHeldAsTheFirstWhereTheVersionHasNoPlaceForIt)
{
    for (const char* version : {"4.3", "4.2", "3.0", "2.0", "1.0"}) {
        SCOPED_TRACE(version);
        Program program;
        const EconomicChp chp;
        Tprocess& plant = processes->items[0];
        plant.allocationmethod = allocationpartitioning2;
        plant.basis1 = basisflexible;
        plant.basis2 = basiseconomic;
        for (const auto& [e, slot, f] : {std::tuple{1, 1, 1.0F}, {2, 2, 1.0F}, {3, 1, 0.9F}, {3, 2, 0.1F}})
            writefactor(allocationdata->tmatrixall1, e, 1, slot, f);
        writefactor(allocationdata->imatrixall1, 1, 1, 1, 0.9F);
        writefactor(allocationdata->imatrixall1, 1, 1, 2, 0.1F);
        const std::pair<double, double> kept = chp.co2perunit();
        TempFolder folder;
        const std::string file = (folder.path / "chp.lca").string();
        ASSERT_TRUE(writeproject(file, false, nullptr, version));
        EXPECT_EQ(processes->items[0].allocationmethod, allocationpartitioning2);
        EXPECT_EQ(chp.co2perunit(), kept);

        projectdata->newproject();
        ASSERT_TRUE(readproject(file, false));
        const bool holdssecond = std::string(version) == "4.3";
        EXPECT_EQ(processes->items[0].allocationmethod, holdssecond ? allocationpartitioning2 : allocationpartitioning1);
        const auto [perkwh, permj] = chp.co2perunit(holdssecond);
        EXPECT_NEAR(perkwh, 0.6, 1e-6);
        EXPECT_NEAR(permj, 0.6, 1e-6);
        EXPECT_NEAR(readfactor(holdssecond ? allocationdata->tmatrixall2 : allocationdata->tmatrixall1, chp.gas,
                               chp.chp, 1),
                    2.0 / 3, 1e-6);
        EXPECT_TRUE(program.informations().empty());
        EXPECT_TRUE(program.user.texts(ScriptedUiServices::Shown::warning).empty());
    }
}

// A save in an older version that fails or is cancelled leaves the old file, says why, and
// leaves the project's factors as they were.
TEST(writeproject, AnOlderVersionThatFailsOrIsCancelledLeavesFileAndFactorsAsTheyWere)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "a full disk");
        Program program;
        const EconomicChp chp;
        allocationdata->applybasis(chp.chp, 1);
        economicflows->items[0].price = 0.1F;
        const std::pair<double, double> held = chp.co2perunit();
        TempFolder folder;
        const std::string file = (folder.path / "chp.lca").string();
        const std::string old(100000, 'x');   // more than the disk below takes
        spit(file, old);
        bool written = true;
        if (cancel) {
            const ScopedHook<ProgressFactory> cancelling(setprogressfactory,
                                                         [] { return std::make_unique<CancelAt>(12); });
            written = writeproject(file, false, nullptr, "4.3");
        } else {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            const auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 200;
            ::setrlimit(RLIMIT_FSIZE, &small);
            written = writeproject(file, false, nullptr, "4.3");
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldhandler);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(slurp(file), old);
        EXPECT_EQ(chp.co2perunit(), held);
        EXPECT_EQ(cancel ? program.informations() : program.warnings(),
                  std::vector<std::string>{cancel ? "Saving was cancelled: \"" + file + "\" is as it was."
                                                  : savefailuremessage(file, std::strerror(EFBIG))});
    }
}

// The estimate before a big save: the three lines of each flow and process pair make a 5.1 file
// of n flows and n processes some 9 n^2 bytes, where 2.5 has one triple per flow.
TEST(estimateprojectfilesize, GrowsWithFlowsTimesProcessesFromVersion26AndComesCloseToTheFile)
{
    Program program;
    constexpr std::int32_t n = 300;
    for (std::int32_t k = 1; k <= n; ++k) {
        economicflows->insertitem(k);
        processes->insertitem(k);
        economicflows->items[static_cast<std::size_t>(k - 1)].name = "flow " + std::to_string(k);
        processes->items[static_cast<std::size_t>(k - 1)].name = "process " + std::to_string(k);
    }
    for (std::int32_t k = 1; k <= n; ++k) {
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k), 1);
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(k % n + 1), static_cast<std::uint32_t>(k), -0.3F);
    }
    TempFolder folder;
    for (const char* version : {"5.1", "2.5"}) {
        SCOPED_TRACE(version);
        const fs::path file = folder.path / (std::string(version) + ".lca");
        ASSERT_TRUE(writeproject(file.string(), true, nullptr, version));
        const auto written = static_cast<double>(fs::file_size(file));
        const auto estimate = static_cast<double>(estimateprojectfilesize(nullptr, version));
        EXPECT_NEAR(estimate / written, 1.0, 0.15) << written << " " << estimate;
    }
    EXPECT_GT(estimateprojectfilesize(nullptr, "5.1"), 9U * n * n);
    EXPECT_LT(estimateprojectfilesize(nullptr, "2.5"), 100'000U);
    EXPECT_EQ(estimateprojectfilesize(nullptr, "9.9"), 0U);
}

// What an older version cannot hold is named, each only where the project has it: the golden
// project has costs, a cost unit, prices, regions, industries, attributes and the rest.
TEST(versionlosses, NamesWhatTheVersionCannotHoldOfWhatTheProjectHas)
{
    Program program;
    buildgoldenproject();
    EXPECT_EQ(versionlosses(nullptr, "5.1"), std::vector<std::string>{});
    EXPECT_EQ(versionlosses(nullptr, "5.0"),
              (std::vector<std::string>{"the attributes and the attribute values of the flows",
                                        "the choice of financial information to include",
                                        "the prices of 1 environmental flow", "the codes of 1 alternative",
                                        "that 1 alternative is left out of the calculation",
                                        "the lock on industries"}));
    const std::vector<std::string> old = versionlosses(nullptr, "3.0");
    for (const char* lost : {"the costs of 1 alternative", "the cost unit \"EUR\"",
                             "the project password and the edit permissions", "the region of 5 items",
                             "the list of regions", "the prices of 1 economic flow",
                             "the inversion method, pseudo-inversion method and inversion precision",
                             "the factors of the partitioning that 1 process keeps without using it",
                             "1 industry with their tables and the industry amounts of alternatives",
                             "the attributes and the attribute values of the flows",
                             "the default author \"A. Author\""})
        EXPECT_NE(std::find(old.begin(), old.end(), lost), old.end()) << lost;
    // The default author's line is read from 3.3 on, where the header holds the permissions.
    const auto names = [](const std::vector<std::string>& lines, const std::string& what) {
        return std::find(lines.begin(), lines.end(), what) != lines.end();
    };
    EXPECT_TRUE(names(versionlosses(nullptr, "3.2"), "the default author \"A. Author\""));
    EXPECT_FALSE(names(versionlosses(nullptr, "3.3"), "the default author \"A. Author\""));
    // Under the second partitioning, the first's factors are those kept for later; the file holds
    // the second's as the first.
    processes->items[0].allocationmethod = allocationpartitioning2;
    const std::vector<std::string> second = versionlosses(nullptr, "4.2");
    for (const char* lost : {"that 1 process uses the second partitioning: the file holds the factors in force as the "
                             "first partitioning, so that the results stay",
                             "the factors of the partitioning that 1 process keeps without using it"})
        EXPECT_NE(std::find(second.begin(), second.end(), lost), second.end()) << lost;
    processes->items[0].allocationmethod = allocationpartitioning1;
    // A selection without the alternative of 12.5 loses no cost.
    const Tsaveselection without{{false, true}, {true, true}, {true, true}, {true}, {true, true}, {true}};
    const std::vector<std::string> selected = versionlosses(&without, "3.0");
    EXPECT_EQ(std::find(selected.begin(), selected.end(), "the costs of 1 alternative"), selected.end());
}
