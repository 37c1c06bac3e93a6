/*
 * Loads the user's preferences from one of two settings stores and saves them back, together with
 * a time stamp that tells which store is newer. A write puts the stamp and the preferences into
 * one batch; readrecentsettings compares the stamps of both stores and hands the newer one's
 * letter to readsettings. Both directions go through the object that settingsprog returns and
 * select the store by setting its storemode, so the mode has to be set before a key is touched.
 * They fill and read the shared programsettings object, which must exist by then, plus a few
 * values outside it such as digits.
 */
#include "model/settings.h"

#include "model/projectdata.h"
#include "toolkit/globals.h"
#include "toolkit/prog.h"

#include <charconv>
#include <chrono>
#include <cstdlib>

Tsessionsettings* sessionsettings = nullptr;
Tprogramsettings* programsettings = nullptr;
TProg* lentprog = nullptr;

namespace {

// Waste keywords read from one store; the count comes from a file the user may have edited,
// and every keyword costs one read of the file.
constexpr std::int32_t maxwastes = 1000;
// Number texts of more significant digits than this say nothing more.
constexpr std::int32_t maxdigits = 18;

// The folders of the Open and Save dialogs and of the imports start here.
std::string homefolder()
{
    // getenv returns null when HOME is not set, and a std::string must not be built from null. The
    // default of "path" is then "/" and that of the import folders is empty.
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// A code out of its range would index past the tables of the windows that show it: such a
// stored value is as unreadable as a missing one.
std::uint8_t readcode(const TProg& p, std::string_view key, std::uint8_t highest)
{
    // The range is checked on the full integer before narrowing. With highest 5, a stored 257
    // gives 0; narrowed first, it would have become 1 and passed.
    const std::int32_t value = p.readinteger(key, 0);
    return value >= 0 && value <= highest ? static_cast<std::uint8_t>(value) : 0;
}

// Reading and writing both build the key here, so they agree on it: keyword 3 is kept under
// "wastes3".
std::string wastekey(std::int32_t i) { return "wastes" + std::to_string(i); }

}  // namespace

Tprogramsettings::Tprogramsettings()
    : makebackup(false), savetotemp(true), noticeflags(51), longtasknotice(2),
      wastes(Tstrvector::createempty())
{
    // Elements count from 1. This keyword stays when the store's count is zero or negative, since
    // readsettings then sets none.
    wastes.setelement(1, "waste");
}

void datasourcetext(std::uint8_t kind, std::string& text)
{
    switch (kind) {
    case 0: text = "-"; break;
    case 1: text = "EcoSpold"; break;
    case 2: text = "ELCD"; break;
    default: break;
    }
}

// The choice is made anew at each call, so lending an object takes effect with the next read or
// write. The lent object must live until lentprog is reset.
TProg& settingsprog() { return lentprog != nullptr ? *lentprog : prog; }

std::string settingsstamptext(std::time_t seconds, int milliseconds)
{
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // The text takes 19 characters for a four-digit year, the only width settingsstampvalue
    // accepts, plus the closing null.
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    char millis[8];
    // Adding 1000 keeps the leading zeros: 7 milliseconds become "1007", and skipping the first
    // character leaves "007".
    const auto [end, ec] = std::to_chars(millis, millis + sizeof millis, 1000 + milliseconds % 1000);
    (void)ec;
    return std::string(text, length) + "." + std::string(millis + 1, end);
}

std::int64_t settingsstampvalue(std::string_view text)
{
    // "YYYY-MM-DD hh:mm:ss.mmm": fields of fixed width between fixed separators.
    static constexpr std::string_view pattern = "0000-00-00 00:00:00.000";
    // Equal lengths let the loop below index both texts with the same i.
    if (text.size() != pattern.size()) return 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '0' in the pattern stands for any digit; every other character must match itself.
        if (pattern[i] == '0' ? !digit : text[i] != pattern[i]) return 0;
    }
    // Does no checking of its own: it relies on the loop above having proved that these positions
    // hold digits.
    const auto field = [&](std::size_t at, std::size_t width) {
        std::int64_t value = 0;
        for (std::size_t i = at; i < at + width; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const std::int64_t year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const std::int64_t hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    const std::int64_t millis = field(20, 3);
    // Second 60 is let through because a leap second can be reported that way.
    if (year < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 60) return 0;
    const auto ymd = std::chrono::year{int(year)} / std::chrono::month{unsigned(month)} /
                     std::chrono::day{unsigned(day)};
    // Catches day 0 and days that the month lacks, such as 2023-02-29.
    if (!ymd.ok()) return 0;
    // The fields side by side keep the order of the times they name.
    return ((((year * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100000 +
           second * 1000 + millis;
}

// The writer stores this word and the reader finds the mode by comparing with it. A further mode
// needs a case here and a higher bound in the loop of readsettings.
std::string viewmodetext(std::uint8_t viewmode)
{
    switch (viewmode) {
    case 0: return "student";
    case 1: return "standard";
    case 2: return "scientist";
    default: return "";
    }
}

std::string mainscreentext(std::uint8_t mainscreen)
{
    switch (mainscreen) {
    case 0: return "classicKAVLA";
    case 1: return "VOZAZU";
    default: return "";
    }
}

void Tprojectdata::readsettings(char source)
{
    TProg& p = settingsprog();
    Tprogramsettings& s = *programsettings;
    // Any letter other than 'R' and 'F' selects mode 2; readdefaultsettings passes 'D'.
    p.storemode = source == 'R' ? 0 : source == 'F' ? 1 : 2;

    // The import folders start in the user's home folder: neither a drive of the old system
    // nor the program's own folder holds the user's data here.
    s.path = p.readstring("path", homefolder() + "/");
    s.ETH3path = p.readstring("ETH3path", homefolder());
    s.Ecoinventpath = p.readstring("Ecoinventpath", homefolder());
    // The key differs from the field's name; writesettings uses the same "ELCDpath", and the two
    // must stay equal.
    s.importpathELCD = p.readstring("ELCDpath", homefolder());
    s.lastproject = p.readstring("lastproject", "");
    s.inputtext = p.readstring("inputtext", "input of ");
    s.outputtext = p.readstring("outputtext", "output of ");
    s.includelabels = p.readboolean("includelabels", true);
    s.fullsize = p.readboolean("fullsize", false);
    s.allowdrag = p.readboolean("allowdrag", false);
    s.fulldetails = p.readboolean("fulldetails", false);
    s.fullname = p.readboolean("fullname", false);
    s.notifyallocationchanges = p.readboolean("notifyallocationchanges", true);
    s.notifyallocationerrors = p.readboolean("notifyallocationerrors", true);
    s.notifywastes = p.readboolean("notifywastes", true);
    s.automaticalternativenames = p.readboolean("automaticalternativenames", false);
    s.alternativedirection = p.readboolean("alternativedirection", false);
    s.alternativevalueunit = p.readboolean("alternativevalueunit", false);
    s.alternativelabel = p.readboolean("alternativelabel", false);
    s.alternativeflow = p.readboolean("alternativeflow", false);
    s.viewdetails = p.readboolean("viewdetails", false);
    const std::string viewmode = p.readstring("viewmode", "standard");
    // Searches for the mode whose word was stored. A word that matches none leaves viewmode at the
    // value it had.
    for (std::uint8_t mode = 0; mode <= 2; ++mode)
        if (viewmode == viewmodetext(mode)) s.viewmode = mode;

    s.checkmemory = false;

    s.includecodes = p.readboolean("includecodes", false);
    s.autowidth = p.readboolean("autowidth", false);
    s.labelwidth = static_cast<std::uint8_t>(p.readinteger("labelwidth", 40));
    s.separatecolumns = p.readboolean("separatecolumns", false);
    s.includesizes = p.readboolean("includesizes", true);
    const std::string mainscreen = p.readstring("mainscreen", "classicKAVLA");
    for (std::uint8_t screen = 0; screen <= 1; ++screen)
        if (mainscreen == mainscreentext(screen)) s.mainscreen = screen;
    s.navigationpanel = p.readboolean("navigationpanel", false);
    // A negative count of digits has no number text.
    if (const std::int32_t stored = p.readinteger("digits", digits); stored >= 0 && stored <= maxdigits)
        digits = stored;
    s.closeproject = readcode(p, "closeproject", 2);
    s.backupfreq = readcode(p, "backupfreq", 5);

    // A missing count is taken as 1, and a count of 5000 is cut to 1000 reads. A keyword missing
    // within the count becomes "waste".
    const std::int32_t wastecount = std::min(p.readinteger("nwastes", 1), maxwastes);
    for (std::int32_t i = 1; i <= wastecount; ++i)
        s.wastes.setelement(static_cast<std::uint32_t>(i), p.readstring(wastekey(i), "waste"));

    // Has to come after the reads above, because these fixed values replace whatever the store
    // held for the same fields. The last two assignments reach beyond the preferences object.
    if (s.clientedition) {
        s.viewmode = 1;
        s.mainscreen = 1;
        s.wizardnewprocess = s.wizardnewalternative = true;
        s.wizardneweconomicflow = s.wizardnewenvironmentalflow = true;
        s.fullsize = true;
        s.autowidth = true;
        defaultprocessallocation = 3;
        flowregionprocesses = false;
        // The edition's own icon is the window layer's to load.
    }
}

void Tprojectdata::readsettingsfromregistry() { readsettings('R'); }
void Tprojectdata::readsettingsfrominifile() { readsettings('F'); }
void Tprojectdata::readdefaultsettings() { readsettings('D'); }

void Tprojectdata::readrecentsettings()
{
    TProg& p = settingsprog();
    p.storemode = 0;
    // A missing or malformed stamp gives 0, which ranks below every valid one, so a store with a
    // valid stamp wins over one without. Equal stamps other than 0 go to the registry; two zeros
    // mean that neither store counts as written, and the defaults are used. The storemode left by
    // these two probes doesn't matter, as readsettings sets it again.
    const std::int64_t registry = settingsstampvalue(p.readstring(settingsstampkey, ""));
    p.storemode = 1;
    const std::int64_t inifile = settingsstampvalue(p.readstring(settingsstampkey, ""));
    if (registry > inifile)
        readsettings('R');
    else if (registry < inifile)
        readsettings('F');
    else
        readsettings(registry != 0 ? 'R' : 'D');
}

void Tprojectdata::writesettings(char target)
{
    TProg& p = settingsprog();
    const Tprogramsettings& s = *programsettings;
    // Another letter would leave storemode as the last read or write set it. The mode is chosen
    // before the batch is opened.
    if (target == 'R') p.storemode = 0;
    if (target == 'F') p.storemode = 1;

    // One rewrite of the store: a failure leaves every key (and the stamp) as it was, so the
    // newer-store choice never picks a half-written store.
    TProg::SettingsBatch batch(p);
    // One clock reading supplies both the seconds and the milliseconds of the stamp.
    const auto now = std::chrono::system_clock::now();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    p.writestring(settingsstampkey,
                  settingsstamptext(std::chrono::system_clock::to_time_t(now), int(millis)));
    p.writestring("path", s.path);
    p.writestring("inputtext", s.inputtext);
    p.writestring("outputtext", s.outputtext);
    p.writestring("ETH3path", s.ETH3path);
    p.writestring("Ecoinventpath", s.Ecoinventpath);
    p.writestring("ELCDpath", s.importpathELCD);
    p.writestring("lastproject", s.lastproject);
    p.writeboolean("includelabels", s.includelabels);
    p.writeboolean("fullsize", s.fullsize);
    p.writeboolean("allowdrag", s.allowdrag);
    p.writeboolean("fulldetails", s.fulldetails);
    p.writeboolean("fullname", s.fullname);
    p.writeboolean("notifyallocationchanges", s.notifyallocationchanges);
    p.writeboolean("notifyallocationerrors", s.notifyallocationerrors);
    p.writeboolean("notifywastes", s.notifywastes);
    p.writeboolean("automaticalternativenames", s.automaticalternativenames);
    p.writeboolean("alternativedirection", s.alternativedirection);
    p.writeboolean("alternativevalueunit", s.alternativevalueunit);
    p.writeboolean("alternativelabel", s.alternativelabel);
    p.writeboolean("alternativeflow", s.alternativeflow);
    p.writeboolean("viewdetails", s.viewdetails);
    // A mode without a word is not written, so no empty text is stored for it.
    if (const std::string word = viewmodetext(s.viewmode); !word.empty()) p.writestring("viewmode", word);
    p.writeboolean("checkmemory", s.checkmemory);
    p.writeboolean("includecodes", s.includecodes);
    p.writeboolean("autowidth", s.autowidth);
    p.writeinteger("labelwidth", s.labelwidth);
    p.writeboolean("separatecolumns", s.separatecolumns);
    p.writeboolean("includesizes", s.includesizes);
    if (const std::string word = mainscreentext(s.mainscreen); !word.empty()) p.writestring("mainscreen", word);
    p.writeboolean("navigationpanel", s.navigationpanel);
    p.writeinteger("digits", digits);
    p.writeinteger("closeproject", s.closeproject);
    p.writeinteger("backupfreq", s.backupfreq);
    // The count goes with keys numbered from 1 to length, the same numbering that readsettings
    // walks through.
    p.writeinteger("nwastes", static_cast<std::int32_t>(s.wastes.length));
    for (std::uint32_t i = 1; i <= s.wastes.length; ++i)
        p.writestring(wastekey(static_cast<std::int32_t>(i)), s.wastes.getelement(i));
    // A new preference has to be written before this call to belong to the same rewrite as the
    // stamp.
    batch.commit();
}

void Tprojectdata::writesettingstoregistry() { writesettings('R'); }
void Tprojectdata::writesettingstoinifile() { writesettings('F'); }
