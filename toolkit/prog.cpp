/*
 * Holds the process-wide state of the program in one global object and answers questions about the
 * machine from /proc, /sys and libc. Construction turns the process identity into a program name,
 * derives file paths from it and only then builds the two settings stores. Settings calls pick a
 * store by storemode, or queue their writes while a SettingsBatch is open. Long computations reach
 * the installed cancel hook through the callbacks registered at the end of the code, and what
 * needs a window goes through hooks or ui(). The desktop functions write their files atomically.
 */
#include "toolkit/prog.h"

#include "numerics/cancel.h"
#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <linux/cdrom.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Handed to posix_spawnp so that a started program inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::int64_t clocknow_ns(clockid_t clock)
{
    // Zeroed first, so a clock that cannot be read gives 0 instead of garbage.
    timespec ts{};
    ::clock_gettime(clock, &ts);
    // The seconds are widened before the multiplication, which would overflow where time_t has 32
    // bits. 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A missing file and an empty one both give an empty text, and a longer file is cut at the limit
// without notice. It reads until the data ends instead of asking for the size, because files under
// /proc report a size of 0.
std::string readwhole(const std::string& path, std::size_t limit = 1 << 20)
{
    // Read in blocks: a buffer of the whole limit made ready first cost every open and save of a
    // project as much as reading a megabyte-sized file, whatever the file's real size.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    std::array<char, 65536> block;
    while (text.size() < limit) {
        // The last request shrinks to what the limit still allows: with a limit of 100000 the
        // blocks are 65536 and 34464 bytes.
        in.read(block.data(), static_cast<std::streamsize>(std::min(block.size(), limit - text.size())));
        const auto got = static_cast<std::size_t>(in.gcount());
        text.append(block.data(), got);
        // Tested after the append, because a short final read sets the stream's fail state
        // although its bytes are valid.
        if (got == 0 || !in) break;
    }
    return text;
}

// Drops the newline that ends a /sys attribute, so that callers can compare with plain words such
// as "Mains" or "1".
std::string firstline(const std::string& path)
{
    std::string text = readwhole(path, 4096);
    const auto end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

// The value of the first line "<key><blanks>:<blanks>value" of a /proc file.
std::string procfield(const std::string& text, std::string_view key)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        const auto colon = line.find(':');
        // Only blanks may stand between key and colon. With the key "cpu" the line "cpu MHz :
        // 2400" is passed over, since the first non-blank after the key is the M and not the
        // colon.
        if (colon == std::string::npos || line.find_first_not_of(" \t", key.size()) != colon)
            continue;
        const auto start = line.find_first_not_of(" \t", colon + 1);
        // The first matching line decides even when its value is empty; later lines with the same
        // key are not looked at.
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

// Gives 0 when the field is missing or is not a number, which callers take as the sign to use
// their fallback. Parsing stops at the blank before the unit: "16384 kB" gives 16384 x 1024 =
// 16777216.
std::uint64_t meminfobytes(std::string_view key)
{
    const std::string value = procfield(readwhole("/proc/meminfo"), key);
    std::uint64_t kib = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kib);
    if (error != std::errc() || end == value.data()) return 0;
    return kib * 1024;
}

std::string absolutefolder(const char* variable, const std::string& home, const char* below)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;   // a relative value is to be ignored
    // Without a home folder the result is empty, and callers test for that before they build paths
    // from it.
    return home.empty() ? std::string() : home + below;
}

std::string asciilowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The cast to unsigned matters: where char is signed, the bytes of UTF-8 letters are negative and
// would count as control characters.
bool hascontrol(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// Both kinds of quote are replaced as well, which makes the result usable inside attribute values.
std::string xmlescaped(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// A text value of a desktop entry: the backslash is its escape character.
std::string desktopstring(std::string_view s)
{
    std::string out;
    for (const char c : s) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string guidtext()
{
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string text;
    for (int i = 0; i < 32; ++i) {
        // The dashes go in before digits 8, 12, 16 and 20, giving groups of 8, 4, 4, 4 and 12. All
        // 32 digits are random; no version bits are set.
        if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
        text += "0123456789ABCDEF"[nibble(device)];
    }
    return text;
}

// Runs a program with its arguments (no shell, no command string) and waits for it; a
// program that is missing or fails changes nothing for the caller.
void runquietly(const std::vector<std::string>& arguments)
{
    // The pointers borrow the characters of the arguments, which must stay unchanged until the
    // spawn call returns. The const_cast only satisfies the C signature.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    // The null pointer marks the end of the argument list for the spawned program.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawnp returns its error number directly and looks a name without a slash up in PATH.
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; stopping early would leave the
        // finished child as a zombie.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

void cdcommand(unsigned long request)
{
    // O_NONBLOCK lets the drive be opened with no disc in it or with the tray out, which is when
    // the tray command is needed.
    const int fd = ::open("/dev/cdrom", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    ::ioctl(fd, request, 0);
    ::close(fd);
}

// The order here is the order of the lines in sysinfolines; a name absent from the version
// resource gives no line.
const char* const versionstrings[] = {"CompanyName",     "FileDescription", "FileVersion",
                                      "InternalName",    "LegalCopyright",  "LegalTradeMarks",
                                      "ProductName",     "ProductVersion",  "Comments",
                                      "Author"};

// Returns a pointer into the resource, valid only while the resource stays unchanged. Null means
// the name is absent, which showsplash and sysinfolines treat differently from an empty value.
const std::string* versionstring(const VersionResource& resource, std::string_view name)
{
    for (const auto& [key, value] : resource)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- cancel hooks

void nevercancel(bool& cancel) { cancel = false; }

// Without a progress window the answer is false. Unlike progressstepcancelled, this counts no
// step.
void progresscancelled(bool& cancel) { cancel = progressform && progressform->cancelled(); }

void progressstepcancelled(bool& cancel)
{
    if (!progressform) {
        cancel = false;
        return;
    }
    progressform->step();   // lets the events run: one pump per poll is enough
    cancel = progressform->cancelflag();
}

// ---------------------------------------------------------------- identity

ProgIdentity ProgIdentity::fromsystem()
{
    ProgIdentity identity;
    // The kernel separates the arguments with zero bytes, so the text before the first one is
    // argv[0]. If there is none, find gives npos and the whole text is taken.
    const std::string cmdline = readwhole("/proc/self/cmdline", 4096);
    identity.argv0 = cmdline.substr(0, cmdline.find('\0'));
    std::error_code ec;
    // With the error code a failure gives an empty path instead of an exception, and the
    // constructor then falls back on argv[0].
    identity.exename = fs::read_symlink("/proc/self/exe", ec).string();
    std::string home;
    // A HOME that is unset or relative is passed over in favour of the password database.
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    identity.configfolder = absolutefolder("XDG_CONFIG_HOME", home, "/.config");
    identity.datafolder = absolutefolder("XDG_DATA_HOME", home, "/.local/share");
    return identity;
}

VersionResource buildversionresource() { return {{"FileVersion", KAVLA_VERSION}, {"ProductVersion", KAVLA_VERSION}}; }

// The version resource is set only on this path; an object built from a given identity keeps the
// member's default.
TProg::TProg() : TProg(ProgIdentity::fromsystem()) { versionresource = buildversionresource(); }

TProg::TProg(const ProgIdentity& identity)
    : m_identity(identity), m_registry("", ""), m_inifile("", "")
{
    // The zero point for cpuseconds, taken before the rest of the set-up so that its cost is
    // counted.
    m_cpustart_ns = clocknow_ns(CLOCK_PROCESS_CPUTIME_ID);
    exename = identity.exename.empty() ? identity.argv0 : identity.exename;
    // The name comes from argv[0] before the real executable, so a program started through a link
    // takes the link's name, and its settings files with it.
    std::string base = fs::path(identity.argv0.empty() ? exename : identity.argv0).filename();
    // Only the last extension goes: "tool.x86" becomes "tool" and "a.b.c" becomes "a.b". A name
    // such as ".x" becomes empty and gets the default on the next line.
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    programname = base.empty() ? "KAVLA" : base;
    // The bitmap and the INI file are expected beside the executable, not in the current folder.
    const fs::path folder = fs::path(exename).parent_path();
    splashbitmap = (folder / (programname + ".bmp")).string();
    inifilename = (folder / (programname + ".INI")).string();
    if (!identity.configfolder.empty())
        iniregname = (fs::path(identity.configfolder) / "ZEF" / (programname + ".conf")).string();
    inisection = programname;
    namever = programname;
    // On x86 this measures for 10 ms, which every construction of the object therefore costs.
    freq = tickspersecond();
    // The lambda holds this object's address, so it may only be called while the object lives at
    // the same place.
    const auto report = [this](const std::string& message) { reportproblem(message); };
    // The stores were built with empty names in the initialiser list because the path and section
    // are known only here. Changing those members later does not by itself point a store at
    // another file.
    m_registry = SettingsStore(iniregname, inisection, report);
    m_inifile = SettingsStore(inifilename, inisection, report);
}

void TProg::reportproblem(const std::string& message) const { showwarning(message); }

// ---------------------------------------------------------------- settings

SettingsStore* TProg::settingsstore()
{
    // Mode 0 selects the first store and 1 the INI file. Any other mode gives null: reads then
    // return their fallback and writes are dropped.
    return storemode == 0 ? &m_registry : storemode == 1 ? &m_inifile : nullptr;
}

const SettingsStore* TProg::settingsstore() const
{
    // Reuses the choice above; the call changes nothing and its result becomes const again.
    return const_cast<TProg*>(this)->settingsstore();
}

std::string TProg::readstring(std::string_view key, const std::string& fallback) const
{
    // Reads go to the store even while a batch is open, so a value queued in the batch is not seen
    // until it is committed.
    const SettingsStore* store = settingsstore();
    return store ? store->readstring(key, fallback) : fallback;
}

std::int32_t TProg::readinteger(std::string_view key, std::int32_t fallback) const
{
    const SettingsStore* store = settingsstore();
    return store ? store->readinteger(key, fallback) : fallback;
}

bool TProg::readboolean(std::string_view key, bool fallback) const
{
    const SettingsStore* store = settingsstore();
    return store ? store->readboolean(key, fallback) : fallback;
}

void TProg::writestring(std::string_view key, std::string_view value)
{
    SettingsStore* store = settingsstore();
    if (!store) return;
    if (!m_pending) {
        store->writestring(key, value);
        return;
    }
    // Checked when the write is queued, so that a bad key or value shows up at the call that made
    // it and not at the commit.
    settingsdetail::checkkey(key);
    settingsdetail::checkvalue(value);
    // The queue owns copies, because the views may refer to temporaries, such as the number text
    // made in writeinteger.
    m_pending->emplace_back(std::string(key), std::string(value));
}

void TProg::writeinteger(std::string_view key, std::int32_t value)
{
    writestring(key, settingsdetail::integertext(value));
}

// Goes through writestring and so joins an open batch like any other write.
void TProg::writeboolean(std::string_view key, bool value) { writestring(key, value ? "1" : "0"); }

bool TProg::trysettings()
{
    SettingsStore* store = settingsstore();
    // Goes straight to the store, past any open batch. The text is new at each call, so it will
    // hardly equal what an earlier try left behind.
    return store && store->trywrite("tryini", guidtext());
}

TProg::SettingsBatch::SettingsBatch(TProg& owner) : m_owner(owner)
{
    // There is one queue per owner, so batches cannot be nested. While it exists, writes made
    // through the owner anywhere join it.
    if (m_owner.m_pending) throw EInvalidArgument("A settings batch is open already");
    m_owner.m_pending.emplace();
}

// Leaving the scope without commit, for instance by an exception, discards the queued writes.
TProg::SettingsBatch::~SettingsBatch() { m_owner.m_pending.reset(); }

void TProg::SettingsBatch::commit()
{
    // A second commit finds no queue and does nothing.
    if (!m_owner.m_pending) return;
    auto writes = std::move(*m_owner.m_pending);
    // The queue is closed before anything is written, so if the store throws, later writes are not
    // caught in a dead batch.
    m_owner.m_pending.reset();
    // The stamp tells which store is newer: it must describe settings that are all there.
    std::stable_partition(writes.begin(), writes.end(), [](const auto& w) {
        // Stamp writes move to the end and the rest keep their order, so the last write to a
        // repeated key stays last: stamp, a, b becomes a, b, stamp. Lowering one side only works
        // while settingsstampkey itself is in lower case.
        return asciilowered(w.first) != settingsstampkey;
    });
    // The store is chosen at commit: changing storemode during the batch redirects all its writes.
    SettingsStore* store = m_owner.settingsstore();
    if (!store) return;
    SettingsStore::Batch batch(*store);
    for (const auto& [key, value] : writes) batch.writestring(key, value);
    batch.commit();
}

// ---------------------------------------------------------------- cancel hook

void TProg::setcancelhook(CancelHook hook)
{
    // Null is replaced, so that the hook stored here can be called without a test.
    cancelhook = hook ? hook : nevercancel;
    cancelled = false;
}

bool TProg::pollcancel(CancelHook hook)
{
    // Starts as false, so a hook that leaves its argument untouched means "go on".
    bool answer = false;
    (hook ? hook : nevercancel)(answer);
    // Each poll overwrites the flag: a true answer is lost if a later poll says false, so callers
    // must stop at the first true one.
    cancelled = answer;
    return answer;
}

bool TProg::endcancelhook()
{
    // Keeps the last answer, so that the caller can still ask whether the work was cancelled;
    // resetcancelhook clears it too.
    cancelhook = nevercancel;
    return cancelled;
}

void TProg::resetcancelhook()
{
    cancelhook = nevercancel;
    cancelled = false;
}

// ---------------------------------------------------------------- splash, about, reports

void TProg::showsplash(const std::string& linktext)
{
    // No resource gives version "0"; a resource without a ProductVersion gives an empty version,
    // and then namever is the bare program name without a trailing blank.
    if (!versionresource) {
        version = "0";
    } else {
        const std::string* product = versionstring(*versionresource, "ProductVersion");
        version = product ? *product : std::string();
    }
    namever = version.empty() ? programname : programname + " " + version;
    link = linktext;
    // Taken before the hook runs, so the time spent showing the splash counts towards its minimum
    // display time.
    m_splashshown = std::chrono::steady_clock::now();
    if (hooks.showsplash) hooks.showsplash(*this);
}

void TProg::closesplash()
{
    if (!m_splashshown) return;
    // "More than" half a second: a millisecond past it.
    const auto until = *m_splashshown + std::chrono::milliseconds(501);
    // Waits only for the remainder, blocking the calling thread: 200 ms after the splash 301 ms
    // are left, and after a second there is no wait.
    std::this_thread::sleep_until(until);
    // Cleared before the hook, so that a call made from inside the hook returns at once.
    m_splashshown.reset();
    if (hooks.closesplash) hooks.closesplash();
}

void TProg::showabout()
{
    try {
        if (hooks.showabout) hooks.showabout(*this);
    } catch (...) {
        // The about box is a courtesy: whatever goes wrong in it must not reach the caller.
    }
}

std::vector<std::string> TProg::sysinfolines() const
{
    std::vector<std::string> lines = {
        "exename = " + exename,
        "OS version = " + osversion(),
        "OS language = " + oslanguage(),
        "power status = " + powerstatus(),
        "cputype = " + cputype(),
        "cputime = " + numtostr(static_cast<float>(cpuseconds())) + " s",
        "freq = " + std::to_string(freq) + " Hz",
        "total memory = " + std::to_string(totalmemory()) + " bytes",
        "free memory = " + std::to_string(freememory()) + " bytes",
        "username = " + username(),
        "computername = " + computername(),
        "IP address = " + std::to_string(static_cast<std::int32_t>(ipaddress())),
        std::string("online = ") + (online() ? "TRUE" : "FALSE"),
        "servername = " + logonserver(),
        "namever = " + namever,
        "link = " + link,
        "iniregname = " + iniregname,
        "inifilename = " + inifilename,
        "inisection = " + inisection,
        "numtype = 1",
        "inttype = 3",
        "counttype = 3",
        "sparsetype = 3",
        "digits = " + std::to_string(digits),
    };
    if (versionresource)
        for (const char* name : versionstrings)
            if (const std::string* value = versionstring(*versionresource, name))
                lines.push_back(std::string(name) + " = " + *value);
    return lines;
}

void TProg::sysinfo() { ui().showtext("Sysinfo", sysinfolines()); }

void TProg::startprogress(const std::string& message)
{
    progresswindow = makeprogress();
    // The message is set before the window is presented, so that it does not first appear without
    // its text.
    progresswindow->setmessage(message);
    progresswindow->present();
}

void TProg::stopprogress() { progresswindow.reset(); }

// ---------------------------------------------------------------- clock and system queries

std::uint64_t TProg::cputicks()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    // Nanoseconds here, matching the fixed rate that tickspersecond returns in this build.
    return static_cast<std::uint64_t>(clocknow_ns(CLOCK_MONOTONIC_RAW));
#endif
}

std::int64_t TProg::tickspersecond()
{
#if defined(__x86_64__) || defined(__i386__)
    // Against the kernel's clock over a short interval: two clocks of nanosecond resolution
    // agree to better than a part in ten thousand after 10 ms, and start-up stays quick.
    const std::int64_t c0 = clocknow_ns(CLOCK_MONOTONIC_RAW);
    // The clock readings enclose the tick readings, so the measured time includes the small cost
    // of the calls and the rate comes out slightly low rather than high.
    const std::uint64_t t0 = cputicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::uint64_t t1 = cputicks();
    const std::int64_t c1 = clocknow_ns(CLOCK_MONOTONIC_RAW);
    // If the clock could not be read or did not advance, this avoids a division by zero.
    if (c1 <= c0) return 1'000'000'000;
    // The product is formed in floating point because 64 bits overflow beyond about 18 thousand
    // million ticks. 30000000 ticks in 10000000 ns give 3000000000 per second.
    return static_cast<std::int64_t>(static_cast<long double>(t1 - t0) * 1e9L /
                                     static_cast<long double>(c1 - c0));
#else
    return 1'000'000'000;   // the ticks are nanoseconds of the kernel's clock
#endif
}

double TProg::cpuseconds() const
{
    // Processor time of all threads of the process since construction, not elapsed time: it stands
    // still while the program sleeps.
    return static_cast<double>(clocknow_ns(CLOCK_PROCESS_CPUTIME_ID) - m_cpustart_ns) / 1e9;
}

std::string TProg::cputype()
{
    const std::string cpuinfo = readwhole("/proc/cpuinfo");
    // The field name depends on the processor architecture, so the names are tried in turn and the
    // first non-empty value wins.
    for (const char* key : {"model name", "Hardware", "Processor", "cpu model", "cpu"}) {
        std::string value = procfield(cpuinfo, key);
        if (!value.empty()) return value;
    }
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::string TProg::osversion()
{
    std::string release = readwhole("/etc/os-release", 65536);
    if (release.empty()) release = readwhole("/usr/lib/os-release", 65536);
    std::string pretty;
    std::istringstream lines(release);
    for (std::string line; std::getline(lines, line);) {
        for (const char* key : {"PRETTY_NAME=", "NAME="}) {
            if (pretty.empty() && line.rfind(key, 0) == 0) pretty = line.substr(std::strlen(key));
        }
    }
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\'') &&
        pretty.back() == pretty.front())
        pretty = pretty.substr(1, pretty.size() - 2);
    utsname names{};
    const bool known = ::uname(&names) == 0;
    if (pretty.empty()) pretty = known ? names.sysname : "Linux";
    return pretty + " (version " + (known ? std::string(names.sysname) + " " + names.release : "") +
           ")";
}

std::string TProg::oslanguage()
{
    std::string name = "C";
    // The order in which the C library looks for the message language; a variable set to nothing
    // counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (name.size() > 50) name.resize(50);
    return name;
}

std::string TProg::powerstatus()
{
    bool mains = false;
    std::string battery;
    std::error_code ec;
    // With the error code a missing folder gives an empty loop, and the result is then "AC".
    for (const auto& supply : fs::directory_iterator("/sys/class/power_supply", ec)) {
        const std::string folder = supply.path().string();
        const std::string type = firstline(folder + "/type");
        if (type == "Mains" && firstline(folder + "/online") == "1") mains = true;
        // The first battery with a readable charge is reported; one that gives no text leaves the
        // place to the next.
        if (type == "Battery" && battery.empty()) battery = firstline(folder + "/capacity");
    }
    if (mains || battery.empty()) return "AC";   // a machine without battery runs on mains
    return "battery (" + battery + "% left)";
}

std::uint64_t TProg::totalmemory()
{
    if (const std::uint64_t bytes = meminfobytes("MemTotal")) return bytes;
    // The word struct is required: in this class the plain name sysinfo means the member function.
    struct sysinfo info {};
    // The kernel counts in units of mem_unit bytes; the cast widens the product where long has 32
    // bits.
    return ::sysinfo(&info) == 0 ? std::uint64_t(info.totalram) * info.mem_unit : 0;
}

std::uint64_t TProg::freememory()
{
    // MemAvailable includes cache the kernel can reclaim. The fallback counts only unused memory
    // and so tends to be lower.
    if (const std::uint64_t bytes = meminfobytes("MemAvailable")) return bytes;
    struct sysinfo info {};
    return ::sysinfo(&info) == 0 ? std::uint64_t(info.freeram) * info.mem_unit : 0;
}

std::string TProg::username()
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // The name found points into the local buffer, so it must be copied into the returned string
    // before the function ends.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string TProg::computername()
{
    char name[256] = {};
    // One byte of the zeroed array is held back, so that even a name cut short stays terminated.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::uint32_t TProg::ipaddress()
{
    constexpr std::uint32_t loopback = 0x7F000001;
    const std::string host = computername();
    if (host.empty()) return loopback;
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return loopback;
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // Read before the list is freed, and turned into host byte order to match the loopback
    // constant. Only the first address found is used.
    const std::uint32_t result = ntohl(address->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return result;
}

bool TProg::online()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface without an address has a null pointer here, which must be tested before the
        // family is read.
        const bool family = i->ifa_addr &&
                            (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        // Asks for one running interface other than loopback; whether anything can be reached
        // through it is not tried.
        up = family && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) &&
             !(i->ifa_flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return up;
}

std::string TProg::logonserver() { return {}; }

char TProg::firstcddrive() { return '\0'; }

void TProg::monitoron()
{
    if (hooks.monitoron) hooks.monitoron();
}

void TProg::opencddoor() { cdcommand(CDROMEJECT); }

void TProg::closecddoor() { cdcommand(CDROMCLOSETRAY); }

// ---------------------------------------------------------------- shell

void TProg::associatefiletype(const std::string& extension, const std::string& tname,
                              const std::string& description)
{
    // The name becomes a file name and part of a MIME type, so dots, slashes and blanks are
    // refused. An extension with a second dot, such as ".tar.gz", fails as well.
    const auto plain = [](const std::string& s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    };
    // Every check first: a refused call writes nothing.
    if (extension.size() < 2 || extension[0] != '.' || !plain(extension.substr(1)) ||
        !plain(tname) || hascontrol(description) || hascontrol(exename) ||
        m_identity.datafolder.empty() || m_identity.configfolder.empty())
        throw ERegistryError();
    // The lowered name ties the pieces together: "Sheet" gives application/x-sheet, sheet.xml and
    // sheet.desktop.
    const std::string lower = asciilowered(tname);
    const std::string mimetype = "application/x-" + lower;
    const fs::path data(m_identity.datafolder);
    const fs::path mimefolder = data / "mime";
    const fs::path appfolder = data / "applications";
    std::error_code ec;
    // The error code is not examined, since a folder that exists already is fine too; the
    // directory test decides.
    for (const fs::path& folder : {mimefolder / "packages", appfolder, fs::path(m_identity.configfolder)}) {
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder)) throw ERegistryError();
    }

    // The program path is quoted as a desktop entry asks: inside double quotes the characters
    // " ` $ \ take a backslash, a literal % is %%, and then the whole value is a string in
    // which every backslash is doubled again. A blank or quote in the path cannot split it.
    std::string quoted = "\"";
    // For the path /a$b this loop yields /a\$b inside the quotes, and desktopstring later makes it
    // /a\\$b in the entry. A folder named 50% becomes 50%%.
    for (const char c : exename) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += "\"";

    // The %f is appended outside the quoted path and after the escaping, because it must remain a
    // field code that the desktop replaces with the opened file.
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + desktopstring(tname) +
                        "\nComment=" + desktopstring(description) +
                        "\nExec=" + desktopstring(quoted) + " %f\nMimeType=" + mimetype +
                        ";\nNoDisplay=true\nTerminal=false\n";
    // For /opt/tool this is /opt/tool.ico; the Icon line is written only if that file exists.
    const fs::path icon = fs::path(exename).replace_extension(".ico");
    if (fs::exists(icon, ec)) entry += "Icon=" + desktopstring(icon.string()) + "\n";

    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + mimetype + "\">\n"
        "    <comment>" + xmlescaped(description) + "</comment>\n"
        "    <glob pattern=\"*" + asciilowered(extension) + "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    // The default association comes last, so a failure earlier on does not leave it naming a
    // desktop entry that was never written. Files already written stay when a later step fails.
    try {
        write_file_atomically((mimefolder / "packages" / (lower + ".xml")).string(), package);
        write_file_atomically((appfolder / (lower + ".desktop")).string(), entry);
        SettingsStore defaults((fs::path(m_identity.configfolder) / "mimeapps.list").string(),
                               "Default Applications");
        defaults.writestring(mimetype, lower + ".desktop");
    } catch (const KavlaError&) {
        throw ERegistryError();
    }
    // Tell the desktop that the associations changed.
    runquietly({"update-mime-database", mimefolder.string()});
    runquietly({"update-desktop-database", appfolder.string()});
}

void TProg::addrecentdocument(const std::string& filename)
{
    try {
        if (!recentdocuments || m_identity.datafolder.empty() || filename.empty()) return;
        // Made absolute and freed of "." and ".." so that one file gives one entry however it was
        // named; symbolic links are not resolved.
        const std::string path = fs::absolute(filename).lexically_normal().string();
        std::string uri = "file://";
        for (const char c : path) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
                uri += c;
            } else {
                // Room for the percent sign, two digits and the terminator. The unsigned byte
                // keeps it to two digits: a blank gives %20, and the first UTF-8 byte of an
                // accented e gives %C3.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", u);
                uri += hex;
            }
        }
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        ::gmtime_r(&now, &utc);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);

        const std::string list = (fs::path(m_identity.datafolder) / "recently-used.xbel").string();
        // A list above 16 MiB arrives cut off, normally without its closing tag, and is then left
        // alone by the check below.
        std::string xbel = readwhole(list, 16 << 20);
        if (xbel.empty()) {
            xbel = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<xbel version=\"1.0\"\n"
                   "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                   "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
                   "</xbel>\n";
        }
        // The list belongs to the whole desktop: one that does not look like one is left alone.
        const auto end = xbel.rfind("</xbel>");
        if (end == std::string::npos) return;
        // An older entry of the same file goes, so that the file moves to the top.
        const auto old = xbel.find("<bookmark href=\"" + uri + "\"");
        // The closing quote in the searched text keeps /a/x.tx from matching /a/x.txt. The
        // percent-encoded address needs no XML escaping, so plain text search is enough.
        if (old != std::string::npos) {
            const auto close = xbel.find("</bookmark>", old);
            // An entry that is never closed cannot be removed cleanly; nothing has been written
            // yet, so the list stays as it was.
            if (close == std::string::npos) return;
            auto stop = close + std::strlen("</bookmark>");
            if (stop < xbel.size() && xbel[stop] == '\n') ++stop;
            auto start = old;
            while (start > 0 && (xbel[start - 1] == ' ' || xbel[start - 1] == '\t')) --start;
            // The range takes in the indentation before the entry and the newline after it, so
            // repeated saves do not pile up blank lines.
            xbel.erase(start, stop - start);
        }
        const std::string exec = "'" + exename + " %u'";
        const std::string bookmark =
            "  <bookmark href=\"" + uri + "\" added=\"" + stamp + "\" modified=\"" + stamp +
            "\" visited=\"" + stamp + "\">\n"
            "    <info>\n"
            "      <metadata owner=\"http://freedesktop.org\">\n"
            "        <mime:mime-type type=\"application/x-" + asciilowered(programname) + "\"/>\n"
            "        <bookmark:applications>\n"
            "          <bookmark:application name=\"" + xmlescaped(programname) + "\" exec=\"" +
            xmlescaped(exec) + "\" modified=\"" + stamp + "\" count=\"1\"/>\n"
            "        </bookmark:applications>\n"
            "      </metadata>\n"
            "    </info>\n"
            "  </bookmark>\n";
        // The closing tag is looked up again because the erase may have moved it; the position
        // found earlier is then out of date.
        xbel.insert(xbel.rfind("</xbel>"), bookmark);
        fs::create_directories(m_identity.datafolder);
        write_file_atomically(list, xbel);
    } catch (...) {
        // A recent-documents list that cannot be updated is no reason to fail a save.
    }
}

// ---------------------------------------------------------------- build check

void TProg::checktypes(std::uint8_t first, std::uint8_t second)
{
    // The first argument may be 0 or 1 and the second anything but 0: (1, 3) passes, while (2, 3)
    // and (1, 0) throw.
    if (first > 1 || second == 0) throw ERecompile();
}

// ---------------------------------------------------------------- the global object

TProg prog;

namespace {
// The numerics cannot see `prog`; they poll through this, which asks the installed hook.
const bool poll_installed = [] {
    // Within one source file globals are initialised in order of definition, so this must stay
    // below prog. The hook is read at each poll, so setcancelhook takes effect at once.
    numerics::setcancelpoll([] { return prog.pollcancel(prog.cancelhook); });
    // What a pass between two polls reads: the Cancel of the progress window whose steps the
    // installed hook counts, the events let run so that a click is seen; no step counted.
    numerics::setstopquery([] {
        // With any other hook installed the answer is false, even if a progress window is open and
        // its Cancel was pressed.
        return prog.cancelhook == progressstepcancelled && progressform != nullptr && progressform->cancelled();
    });
    return true;
}();
}  // namespace
