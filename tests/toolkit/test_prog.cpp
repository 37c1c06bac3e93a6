/*
 * Checks TProg from the outside: each test builds one over a temporary folder, calls it, then
 * compares its fields, the files it left, or what scripted user services and hooks recorded. The
 * program's name and folder determine its settings files, and storemode picks the one that reads
 * and writes go to. The cancel tests use the global prog instead, because the numerics poll that
 * object, so the hook and the flag they set are shared state that outlives a test. Settings,
 * splash and desktop registration depend on call order, which the tests pin down by looking at the
 * state between calls.
 */
#include "toolkit/prog.h"

#include "numerics/cancel.h"
#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/scripteduiservices.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

using testfiles::slurp;
using testfiles::spit;
using testfiles::TempFolder;

namespace {
// A program installed in <dir>/bin with its per-user folders in <dir>/config and <dir>/data.
ProgIdentity installed(const fs::path& dir, const std::string& file = "KAVLA")
{
    // Just bin is made. The config and data folders are left for TProg to create, so a test can
    // tell from their absence that nothing was written.
    fs::create_directories(dir / "bin");
    // The order is argv0, exename, configuration folder, data folder. The first two are equal
    // here, so the name and the folder of the program agree.
    return {(dir / "bin" / file).string(), (dir / "bin" / file).string(),
            (dir / "config").string(), (dir / "data").string()};
}
}  // namespace

TEST(TProg, ProgramFileNamesSectionIniFileAndSplashPicture)
{
    struct Case { const char* argv0; const char* exename; const char* name; };
    // The name comes from argv0 without folder or extension, while the folder comes from exename.
    // The last row therefore expects /opt/zef/GREBE.INI although the file that runs is kavla-bin.
    const Case cases[] = {
        {"/opt/zef/GREBE.exe", "/opt/zef/GREBE.exe", "GREBE"},
        {"KAVLA", "/usr/lib/kavla/KAVLA", "KAVLA"},        // started through the search path
        {"/opt/zef/grebe", "/opt/zef/grebe", "grebe"},     // case-sensitive: not the client edition
        {"/opt/zef/GREBE", "/opt/zef/kavla-bin", "GREBE"}  // a link named GREBE to the program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv0);
        const TProg p({c.argv0, c.exename, "/home/u/.config", "/home/u/.local/share"});
        // Taken from exename because argv0 may hold no folder at all: the bare "KAVLA" must still
        // lead to /usr/lib/kavla/KAVLA.INI.
        const std::string folder = fs::path(c.exename).parent_path().string() + "/";
        EXPECT_EQ(p.programname, c.name);
        EXPECT_EQ(p.inisection, c.name);
        EXPECT_EQ(p.namever, c.name);
        EXPECT_EQ(p.inifilename, folder + c.name + ".INI");
        EXPECT_EQ(p.splashbitmap, folder + c.name + ".bmp");
        EXPECT_EQ(p.iniregname, std::string("/home/u/.config/ZEF/") + c.name + ".conf");
        EXPECT_EQ(p.storemode, 0);
        EXPECT_EQ(p.cancelhook, &nevercancel);
        EXPECT_FALSE(p.cancelled);
    }
}

TEST(TProg, EachModeReadsAndWritesItsOwnStore)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    p.writeinteger("digits", 5);                 // mode 0: the per-user file
    p.storemode = 1;
    EXPECT_EQ(p.readinteger("digits", 3), 3);    // the INI file knows nothing of it
    p.writeboolean("fullsize", true);
    p.writestring("inputtext", "input of ");
    // Keys stand in the order they were written, true is stored as 1, and the blank at the end of
    // "input of " must survive.
    EXPECT_EQ(slurp(dir.path / "bin" / "KAVLA.INI"), "[KAVLA]\nfullsize=1\ninputtext=input of \n");
    EXPECT_EQ(slurp(dir.path / "config" / "ZEF" / "KAVLA.conf"), "[KAVLA]\ndigits=5\n");

    p.storemode = 2;   // none: defaults whatever is stored, and nothing is written
    EXPECT_EQ(p.readinteger("digits", 3), 3);
    EXPECT_EQ(p.readstring("inputtext", "x"), "x");
    EXPECT_TRUE(p.readboolean("notifywastes", true));
    // Dropped without an error. The 5 read back in mode 0 below shows that this 7 did not reach
    // the per-user file either.
    p.writeinteger("digits", 7);
    EXPECT_FALSE(p.trysettings());
    p.storemode = 0;
    EXPECT_EQ(p.readinteger("digits", 3), 5);
}

TEST(TProg, TrySettingsAnswersWhetherTheStoreCanBeWrittenAndLeavesItAsItWas)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    EXPECT_TRUE(p.trysettings());
    EXPECT_FALSE(fs::exists(p.iniregname));   // no file was there, none is left
    p.storemode = 1;
    // Mixed content that a parse and rewrite would probably alter: a comment, a foreign section,
    // CR LF line ends and an unfinished last line. The comparison after the trial is byte for
    // byte.
    const std::string hand = "; mine\r\n[Other]\r\nx=1";   // not even a final line end
    spit(p.inifilename, hand);
    EXPECT_TRUE(p.trysettings());
    EXPECT_EQ(slurp(p.inifilename), hand);

    // A configuration folder that cannot be made (its parent is a file) stops even root.
    spit(dir.path / "file", "x");
    ProgIdentity blocked = installed(dir.path);
    // The ZEF folder would have to be made below a regular file, which fails for any user,
    // whatever the permissions.
    blocked.configfolder = (dir.path / "file").string();
    EXPECT_FALSE(TProg(blocked).trysettings());
    // Root ignores permission bits, so taking away write permission would prove nothing there and
    // the expectation would fail.
    if (::geteuid() != 0) {
        fs::permissions(dir.path / "bin", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(p.trysettings());
        // Files cannot be removed from a folder without write permission, so it is given back
        // before the temporary folder goes.
        fs::permissions(dir.path / "bin", fs::perms::owner_all);
    }
}

// A batch holds writes back until commit. Leaving its scope without a commit, as an exception
// does, drops them, so the file keeps either the old settings with the old stamp or the new ones
// with the new stamp.
TEST(TProg, SettingsBatchNeverLeavesANewStampOverOldSettings)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    p.storemode = 1;
    const std::string old = "[KAVLA]\nsaved=old\ndigits=3\n";
    spit(p.inifilename, old);
    try {
        TProg::SettingsBatch batch(p);
        p.writestring("saved", "new");     // the stamp comes first, as the settings writer has it
        p.writeinteger("digits", 5);
        // Reads go to the file and not to the pending writes, so code inside a batch must not
        // expect to read back what it has just set.
        EXPECT_EQ(p.readstring("saved", ""), "old");   // nothing reaches the file before commit
        // A line break in a value would split the entry over two lines of the file, so it is
        // refused with EInvalidArgument. That skips the commit below and unwinds the batch.
        p.writestring("lastproject", "/tmp/a\nb");     // raises: the caller's write fails
        batch.commit();
    } catch (const EInvalidArgument&) {
    }
    EXPECT_EQ(slurp(p.inifilename), old);

    {
        // This also shows that the abandoned batch released the program: had it stayed registered,
        // this constructor would throw as the next one does.
        TProg::SettingsBatch batch(p);
        // One batch at a time per TProg. The refused second one must leave the first intact, since
        // that one still commits its three writes below.
        EXPECT_THROW(TProg::SettingsBatch second(p), EInvalidArgument);
        p.writestring("saved", "new");
        p.writeinteger("digits", 5);
        p.writestring("wastes1", "waste");
        batch.commit();
    }
    // an existing key keeps its line; a new file gets the stamp after everything else
    EXPECT_EQ(slurp(p.inifilename), "[KAVLA]\nsaved=new\ndigits=5\nwastes1=waste\n");
    p.storemode = 0;
    {
        TProg::SettingsBatch batch(p);
        // Written first and with a capital S, yet expected last in the new file: the stamp is
        // recognised regardless of case and moved behind digits.
        p.writestring("Saved", "new");
        p.writeinteger("digits", 5);
        batch.commit();
    }
    EXPECT_EQ(slurp(p.iniregname), "[KAVLA]\ndigits=5\nSaved=new\n");
    p.storemode = 1;
    p.writeinteger("digits", 6);   // after the batch, writes go straight to the file again
    EXPECT_EQ(p.readinteger("digits", 3), 6);
}

TEST(TProg, DamagedSettingsFileGivesDefaultsAndOneMessage)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    p.storemode = 1;
    fs::create_directory(p.inifilename);   // a folder where the file should be
    EXPECT_EQ(p.readinteger("digits", 3), 3);
    EXPECT_EQ(p.readstring("path", "/home"), "/home");
    EXPECT_FALSE(p.readboolean("fullsize", false));
    // Three reads of different types fail on the same file, but the user is warned once, not once
    // per setting.
    const auto said = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(p.inifilename), std::string::npos);
    EXPECT_FALSE(p.trysettings());
}

TEST(TProg, CancelHookReachesTheNumericsAndKeepsTheLastAnswer)
{
    // Static so that the lambda can use it without a capture; a lambda without captures converts
    // to a plain function pointer.
    static bool answer = false;
    const CancelHook user = [](bool& cancel) { cancel = answer; };
    prog.setcancelhook(user);
    EXPECT_FALSE(numerics::pollcancel());
    answer = true;
    EXPECT_TRUE(numerics::pollcancel());   // the numerics ask `prog` through the installed poll
    EXPECT_TRUE(prog.cancelled);
    // Returns the last answer given and puts nevercancel back, so a caller can end the hook and
    // learn in one call whether the task was cancelled.
    EXPECT_TRUE(prog.endcancelhook());
    EXPECT_EQ(prog.cancelhook, &nevercancel);
    EXPECT_TRUE(prog.cancelled);            // the flag survives endcancelhook ...
    EXPECT_FALSE(numerics::pollcancel());   // ... but nothing cancels any more
    // Installing a hook clears the flag. No poll runs between here and the check, so the false
    // seen there comes from this call and not from the new answer.
    prog.setcancelhook(user);
    answer = false;
    EXPECT_FALSE(prog.cancelled);           // the next task starts clean

    prog.resetcancelhook();
    EXPECT_FALSE(prog.cancelled);
}

TEST(TProg, ProgressHooksAskTheRunningTasksDialog)
{
    {
        ProgressTask task("Inverting");
        task->showcancel();
        task->startsteps(10);
        // This hook counts a step and then asks the dialog. The poll before the request and the
        // one after it make the two steps expected below.
        prog.setcancelhook(progressstepcancelled);
        EXPECT_FALSE(numerics::pollcancel());
        task->requestcancel();
        EXPECT_TRUE(numerics::pollcancel());
        EXPECT_EQ(task->stepsdone(), 2u);   // one step counted per poll, before the answer
        // This hook asks without counting, so the step count stays at 2 after another poll.
        prog.setcancelhook(progresscancelled);
        EXPECT_TRUE(numerics::pollcancel());
        EXPECT_EQ(task->stepsdone(), 2u);
        EXPECT_TRUE(prog.endcancelhook());
    }
    // No long task running: nobody can have cancelled.
    EXPECT_FALSE(prog.pollcancel(progressstepcancelled));
    // With the task gone there is no reporter to ask, and both hooks must answer false instead of
    // reaching for one.
    EXPECT_FALSE(prog.pollcancel(progresscancelled));
}

TEST(TProg, ShortProgressWindowShowsItsMessageUntilStopped)
{
    // Logs each event in order, its own destruction included, so one vector shows both the
    // sequence and that stopprogress frees the window.
    struct Window : ProgressReporter {
        std::vector<std::string>* log;
        explicit Window(std::vector<std::string>* l) : log(l) {}
        ~Window() override { log->push_back("freed"); }
        void present() override { log->push_back("shown"); }
        void drawmessage(const std::string& text) override { log->push_back(text); }
    };
    // Declared before the TProg because a window keeps a pointer to it and writes to it when
    // destroyed; p, declared later, is destroyed first.
    std::vector<std::string> log;
    const ScopedHook<ProgressFactory> windows(setprogressfactory, [&] { return std::make_unique<Window>(&log); });
    TempFolder dir;
    TProg p(installed(dir.path));
    p.startprogress("Sorting table");
    EXPECT_NE(p.progresswindow, nullptr);
    p.stopprogress();
    EXPECT_EQ(p.progresswindow, nullptr);
    // The message is drawn before the window is presented, so the window does not come up empty.
    EXPECT_EQ(log, (std::vector<std::string>{"Sorting table", "shown", "freed"}));
}

TEST(TProg, ChecktypesRefusesMismatchedElementTypes)
{
    // Of the pairs tried, those whose first number is below the second pass, and an equal or a
    // falling pair raises.
    EXPECT_NO_THROW(TProg::checktypes(1, 2));
    EXPECT_NO_THROW(TProg::checktypes(0, 1));
    EXPECT_THROW(TProg::checktypes(2, 2), ERecompile);
    EXPECT_THROW(TProg::checktypes(1, 0), ERecompile);
    // EXPECT_THROW does not look at the message, so the call is made again to read it. Without the
    // check above, this block would pass silently if nothing were thrown.
    try {
        TProg::checktypes(1, 0);
    } catch (const ERecompile& e) {
        EXPECT_STREQ(e.what(), "Recompile with other settings of num, int, count or sparse");
    }
}

TEST(TProg, SplashSetsNameAndVersionAndShowsForHalfASecond)
{
    TempFolder dir;
    // Three different states: no resource gives version 0, a resource without ProductVersion gives
    // the bare name, and one with it gives "KAVLA 5.1".
    struct Case { std::optional<VersionResource> resource; const char* namever; };
    const Case cases[] = {{std::nullopt, "KAVLA 0"},   // no version resource at all
                          {VersionResource{{"CompanyName", "ZEF"}}, "KAVLA"},
                          {VersionResource{{"ProductVersion", "5.1"}}, "KAVLA 5.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.namever);
        TProg p(installed(dir.path));
        // Must be set before showsplash, which builds namever from it.
        p.versionresource = c.resource;
        std::string shown;
        bool closed = false;
        // The hook copies what it sees at the moment of the call, which proves that namever and
        // link are filled in before the window is shown.
        p.hooks.showsplash = [&](const TProg& q) { shown = q.namever + " " + q.link; };
        p.hooks.closesplash = [&] { closed = true; };
        // Started before the splash appears. closesplash waits out the rest of the half second, so
        // each case takes longer than 500 ms.
        const auto start = std::chrono::steady_clock::now();
        p.showsplash("http://home.page");
        EXPECT_EQ(p.namever, c.namever);
        EXPECT_EQ(shown, std::string(c.namever) + " http://home.page");
        p.closesplash();
        EXPECT_TRUE(closed);
        EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
    TProg p(installed(dir.path));
    // A window that cannot be shown is not worth stopping the program for: the exception from the
    // hook must end inside showabout.
    p.hooks.showabout = [](const TProg&) { throw std::runtime_error("no display"); };
    EXPECT_NO_THROW(p.showabout());
    bool closed = false;
    p.hooks.closesplash = [&] { closed = true; };
    p.closesplash();   // no splash shown: nothing to wait for or close
    EXPECT_FALSE(closed);
}

TEST(TProg, SysinfoReportHasItsLabelsInOrderAndPlausibleValues)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    p.versionresource = VersionResource{{"ProductVersion", "5.1"}, {"CompanyName", "ZEF"}};
    // Called first because it sets the namever and link that the report prints. No splash hook is
    // installed, so it must also work without a window.
    p.showsplash("http://home.page");
    const auto lines = p.sysinfolines();
    // The resource fields close the list in alphabetical order, CompanyName before ProductVersion,
    // although they were given the other way round.
    const char* labels[] = {"exename = ", "OS version = ", "OS language = ", "power status = ",
                            "cputype = ", "cputime = ", "freq = ", "total memory = ",
                            "free memory = ", "username = ", "computername = ", "IP address = ",
                            "online = ", "servername = ", "namever = ", "link = ",
                            "iniregname = ", "inifilename = ", "inisection = ", "numtype = 1",
                            "inttype = 3", "counttype = 3", "sparsetype = 3", "digits = 3",
                            "CompanyName = ZEF", "ProductVersion = 5.1"};
    // An assertion that stops the test, because the loop and the fixed indexes below would
    // otherwise run past the end of a shorter list.
    ASSERT_EQ(lines.size(), std::size(labels));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[14], "namever = KAVLA 5.1");
    EXPECT_EQ(lines[16], "iniregname = " + (dir.path / "config" / "ZEF" / "KAVLA.conf").string());
    EXPECT_TRUE(lines[5].ends_with(" s"));
    EXPECT_TRUE(lines[12] == "online = TRUE" || lines[12] == "online = FALSE");

    // Memory in 64 bits: the figure equals the page count times the page size, which no
    // longer fits 32 bits on any machine with more than 4 GiB.
    const auto pages = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES));
    const auto pagesize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(TProg::totalmemory(), pages * pagesize);
    EXPECT_EQ(lines[7], "total memory = " + std::to_string(pages * pagesize) + " bytes");
    EXPECT_GT(TProg::freememory(), 0u);
    EXPECT_LT(TProg::freememory(), TProg::totalmemory());

    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    p.sysinfo();
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].kind, ScriptedUiServices::Shown::text);
    EXPECT_EQ(user.shown[0].text, "Sysinfo");
    EXPECT_EQ(user.shown[0].lines.size(), lines.size());
}

TEST(TProg, SystemQueriesGivePlausibleAnswers)
{
    // The counter runs at the measured rate: over a pause it agrees with the system clock.
    EXPECT_GT(prog.freq, 10'000'000);
    // The two clocks are read one after the other, so their spans differ slightly. The 5%
    // tolerance allows about 2.5 ms on a pause of 50 ms.
    const auto t0 = TProg::cputicks();
    const auto c0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t1 = TProg::cputicks();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - c0;
    EXPECT_NEAR(static_cast<double>(t1 - t0) / static_cast<double>(prog.freq), wall.count(),
                0.05 * wall.count());
    EXPECT_GE(prog.cpuseconds(), 0.0);

    // Looked up by the effective user id, so the expected name does not depend on environment
    // variables.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(TProg::username(), me->pw_name);
    // Zero-filled and passed one byte short, so the name stays terminated even where gethostname
    // cuts it off without a final zero.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(TProg::computername(), host);
    EXPECT_FALSE(TProg::cputype().empty());
    EXPECT_NE(TProg::osversion().find(" (version "), std::string::npos);
    EXPECT_FALSE(TProg::oslanguage().empty());
    EXPECT_LE(TProg::oslanguage().size(), 50u);
    const std::string power = TProg::powerstatus();
    EXPECT_TRUE(power == "AC" || (power.starts_with("battery (") && power.ends_with("% left)")))
        << power;
    EXPECT_NE(TProg::ipaddress(), 0u);
    EXPECT_EQ(TProg::firstcddrive(), '\0');
}

TEST(TProg, AssociateFileTypeQuotesTheProgramPathInTheDesktopEntry)
{
    TempFolder dir;
    ProgIdentity identity = installed(dir.path);
    // Escaping happens in two layers, so the single backslash ends up as four in the file: doubled
    // once for the quotes and once more for the entry's string value.
    identity.exename = "/opt/my apps/ka\"v$la%\\.exe";   // a blank, a quote, $, % and a backslash
    TProg p(identity);
    p.associatefiletype(".lca", "KAVLA", "KAVLA project file");
    // The type name is put in lower case for the file names and the MIME type: KAVLA gives
    // kavla.desktop, kavla.xml and application/x-kavla.
    const std::string entry = slurp(dir.path / "data" / "applications" / "kavla.desktop");
    // Quoted: \" \$ \\ inside the quotes, %% for the percent; then every backslash doubled.
    EXPECT_NE(entry.find("\nExec=\"/opt/my apps/ka\\\\\"v\\\\$la%%\\\\\\\\.exe\" %f\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-kavla;\n"), std::string::npos);
    const std::string mime = slurp(dir.path / "data" / "mime" / "packages" / "kavla.xml");
    EXPECT_NE(mime.find("<comment>KAVLA project file</comment>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.lca\"/>"), std::string::npos);
    // The default program goes to the configuration folder, not the data folder. The list has
    // sections and key=value lines, so SettingsStore can read it.
    EXPECT_EQ(SettingsStore((dir.path / "config" / "mimeapps.list").string(), "Default Applications")
                  .readstring("application/x-kavla", ""),
              "kavla.desktop");
}

TEST(TProg, AssociateFileTypeRefusesBeforeWritingAnything)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    struct Case { const char* extension; const char* tname; const char* description; };
    // Each row breaks one rule: no leading dot, a slash in the extension, a path in the type name,
    // an empty type name, a line break in the description.
    const Case cases[] = {{"lca", "KAVLA", "x"},           {".l/ca", "KAVLA", "x"},
                          {".lca", "../KAVLA", "x"},       {".lca", "", "x"},
                          {".lca", "KAVLA", "two\nlines"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_THROW(p.associatefiletype(c.extension, c.tname, c.description), ERegistryError);
    }
    // installed() does not make this folder, so its absence shows that the arguments were checked
    // before the first folder was created.
    EXPECT_FALSE(fs::exists(dir.path / "data"));
    spit(dir.path / "file", "x");
    ProgIdentity blocked = installed(dir.path);
    // Valid arguments this time, but share cannot be made below a regular file. The file system's
    // failure must surface as the same ERegistryError.
    blocked.datafolder = (dir.path / "file" / "share").string();
    EXPECT_THROW(TProg(blocked).associatefiletype(".grb", "GREBE", "GREBE project file"),
                 ERegistryError);
}

TEST(TProg, RecentDocumentsListGetsOneEntryPerFile)
{
    TempFolder dir;
    TProg p(installed(dir.path));
    p.addrecentdocument("/home/u/my project #1.lca");
    p.addrecentdocument("/home/u/my project #1.lca");
    p.addrecentdocument("/home/u/other.lca");
    const fs::path list = dir.path / "data" / "recently-used.xbel";
    const std::string xbel = slurp(list);
    // The blank becomes %20 and the # becomes %23; a bare # would begin a fragment and cut the
    // file name short.
    const std::string href = "href=\"file:///home/u/my%20project%20%231.lca\"";
    // Has to stop the test on failure: with no match, find and rfind both return npos and the
    // comparison below would pass.
    ASSERT_NE(xbel.find(href), std::string::npos) << xbel;
    // The first and the last occurrence coincide, so adding the same document twice left one
    // entry.
    EXPECT_EQ(xbel.find(href), xbel.rfind(href));
    EXPECT_LT(xbel.find(href), xbel.find("other.lca"));   // the older entry went, not the new
    EXPECT_TRUE(xbel.ends_with("</xbel>\n"));

    spit(list, "not a bookmark list");   // someone else's damaged file is left alone
    p.addrecentdocument("/home/u/other.lca");
    EXPECT_EQ(slurp(list), "not a bookmark list");

    // Removed so that any write by the next call would show as a newly made file.
    fs::remove(list);
    p.recentdocuments = false;   // a run that is not the user's work
    p.addrecentdocument("/home/u/other.lca");
    EXPECT_FALSE(fs::exists(list));
}
