// toolkit/prog.h: the one application object `prog`: who the program is, where its settings live
// (per-user configuration file, INI file beside the program, or none), the cancel hook that the
// long numerical loops poll, system information, the clock, file association, and the reach into
// the splash window, the about box and the short progress window, which the UI layer supplies.
#pragma once

#include "toolkit/progress.h"
#include "toolkit/settingsstore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TProg;

// A cancel hook answers through its out-parameter whether the running loop should stop.
using CancelHook = void (*)(bool& cancel);
void nevercancel(bool& cancel);
// Lets the pending events of the running task's progress dialog (`progressform`) run, then
// answers its Cancel flag; false when no long task is running.
void progresscancelled(bool& cancel);
// Counts one step of `progressform` first (which lets the events run), then answers its
// Cancel flag.
void progressstepcancelled(bool& cancel);

// The windows the application object shows belong to the UI layer, which fills these in at
// start-up; each default does nothing, so the object works with no display (tests, tools).
// Messages and the "Sysinfo" memo go through `ui()`, the short progress window through
// `makeprogress()`.
struct ProgHooks {
    // Create and show the splash window without waiting: picture `splashbitmap` when that file
    // exists, else the program name at (200, 200); hide the mouse cursor.
    std::function<void(const TProg&)> showsplash;
    // Free the splash window and restore the cursor (the 0.5 s wait is already done).
    std::function<void()> closesplash;
    // The modal about box: picture as for the splash, name label `namever` with the executable's
    // path as hint, link `link`.
    std::function<void(const TProg&)> showabout;
    // Switches the monitor on (end-of-task notice).
    std::function<void()> monitoron;
};

// Where the program file and the per-user folders are. The default reads them from the running
// process (/proc/self, the XDG variables); tests pass folders of their own.
struct ProgIdentity {
    std::string argv0;          // as the program was started: its base name is the program name
    std::string exename;        // full path of the executable
    std::string configfolder;   // $XDG_CONFIG_HOME, else ~/.config
    std::string datafolder;     // $XDG_DATA_HOME, else ~/.local/share
    static ProgIdentity fromsystem();
};

// The Linux stand-in for the executable's version resource: the strings the build records
// (name, value). Unset: no resource.
using VersionResource = std::vector<std::pair<std::string, std::string>>;
// The resource of this build: its product and file version are the project's version.
VersionResource buildversionresource();

class TProg {
public:
    // The running program, with the version resource of its build.
    TProg();
    // A program installed as `identity` says, with no version resource.
    explicit TProg(const ProgIdentity& identity);
    TProg(const TProg&) = delete;
    TProg& operator=(const TProg&) = delete;

    // Identity.
    std::string exename;        // full path of the executable
    std::string splashbitmap;   // the executable's folder + program name + ".bmp"
    std::string inisection;     // the program name
    std::string iniregname;     // the per-user settings file: <config>/ZEF/<program>.conf
    std::string inifilename;    // <program>.INI beside the executable
    std::string programname;    // base name of argv[0] without extension ("GREBE" for GREBE.exe)
    std::string version;        // from the version resource; empty until the splash is shown
    std::string namever;        // program name, + " " + version once a version is known
    std::string link;           // the program's home page, given to showsplash
    std::optional<VersionResource> versionresource;

    // Cancel hook.
    CancelHook cancelhook = nevercancel;
    bool cancelled = false;

    // Clock: time-stamp-counter ticks per second, measured at creation.
    std::int64_t freq = 0;
    std::int32_t sheetcount = 0;   // sheets the output dialog added to its workbook this run
    // The short progress window between startprogress and stopprogress.
    std::unique_ptr<ProgressReporter> progresswindow;

    // Settings store: 0 per-user file ("registry"), 1 INI file, anything else none.
    std::uint8_t storemode = 0;

    ProgHooks hooks;

    // Settings. In mode "none" reads give the default and writes do nothing. Reads never raise
    // and a damaged file is reported once; writes raise EFileError when the store cannot be
    // written, EInvalidArgument for a key or value the file cannot hold.
    std::string readstring(std::string_view key, const std::string& fallback) const;
    std::int32_t readinteger(std::string_view key, std::int32_t fallback) const;
    bool readboolean(std::string_view key, bool fallback) const;
    void writestring(std::string_view key, std::string_view value);
    void writeinteger(std::string_view key, std::int32_t value);
    void writeboolean(std::string_view key, bool value);
    // Whether the store of the current mode can be written; leaves the file as it was.
    bool trysettings();
    // The store of the current mode, or nullptr in mode "none".
    SettingsStore* settingsstore();
    const SettingsStore* settingsstore() const;

    // While a batch is open, the writes above collect in memory; commit() then writes them
    // all to the store of the mode in force in one atomic rewrite, the time stamp "saved" last.
    // A failure (or a batch left without commit) leaves the store exactly as it was, so it
    // can never carry a new stamp over old settings. One batch at a time.
    class SettingsBatch {
    public:
        explicit SettingsBatch(TProg& owner);
        ~SettingsBatch();
        SettingsBatch(const SettingsBatch&) = delete;
        SettingsBatch& operator=(const SettingsBatch&) = delete;
        void commit();

    private:
        TProg& m_owner;
    };

    // Cancel hook.
    void setcancelhook(CancelHook hook);   // installs it and clears `cancelled`
    bool pollcancel(CancelHook hook);      // calls it, keeps the answer in `cancelled`
    bool endcancelhook();                  // `cancelled`; nevercancel again, flag kept
    void resetcancelhook();                // nevercancel again, flag cleared

    // Splash, about box, reports, short progress window.
    void showsplash(const std::string& linktext);
    // Waits (without processing events) until the splash has shown for 0.5 s, then closes it.
    void closesplash();
    void showabout();   // swallows every exception of the box
    std::vector<std::string> sysinfolines() const;
    void sysinfo();   // the lines above in a memo window captioned "Sysinfo"
    // A progress window with a message and no steps or Cancel, around short tasks.
    void startprogress(const std::string& message);
    void stopprogress();

    // Clock and system queries: each answers from the system at the call and raises nothing.
    static std::uint64_t cputicks();
    static std::int64_t tickspersecond();
    double cpuseconds() const;   // processor time of this process since creation
    static std::string cputype();
    static std::string osversion();
    static std::string oslanguage();
    static std::string powerstatus();
    static std::uint64_t totalmemory();
    static std::uint64_t freememory();
    static std::string username();
    static std::string computername();
    static std::uint32_t ipaddress();   // host byte order; 127.0.0.1 when the name does not resolve
    static bool online();
    static std::string logonserver();   // no such thing here: empty
    static char firstcddrive();         // no drive letters here: the character 0
    void monitoron();
    static void opencddoor();
    static void closecddoor();

    // Shell. Registers `extension` (".lca") as MIME type application/x-<type name> with the
    // description as its comment, and a desktop entry that opens such files with this program;
    // raises ERegistryError before anything is written when an argument cannot be used or the
    // folders cannot be made.
    void associatefiletype(const std::string& extension, const std::string& tname,
                           const std::string& description);
    // Adds the file to the desktop's list of recently used files; raises nothing. Nothing at
    // all while `recentdocuments` is false: runs that open files that are not the user's work
    // (the fuzz targets open thousands a second) leave the user's list alone.
    void addrecentdocument(const std::string& filename);
    bool recentdocuments = true;

    // Raises ERecompile when first > 1 or second = 0.
    static void checktypes(std::uint8_t first, std::uint8_t second);

private:
    void reportproblem(const std::string& message) const;

    ProgIdentity m_identity;
    SettingsStore m_registry;
    SettingsStore m_inifile;
    std::optional<std::vector<std::pair<std::string, std::string>>> m_pending;
    std::int64_t m_cpustart_ns = 0;
    std::optional<std::chrono::steady_clock::time_point> m_splashshown;
};

extern TProg prog;

// The key of the settings' time stamp, written last by a batch.
inline constexpr const char* settingsstampkey = "saved";
