/*
 * Exercises the way settings travel between memory and two text stores, using real files below a
 * temporary folder. A test builds the fixture, changes the globals programsettings and digits or
 * writes keys straight into a store, and then calls a read, a write or newproject on the project.
 * The outcome is read back from the same globals, from app.storemode and from the files. The key
 * "saved" holds the time stamp by which readrecentsettings and newproject choose a store, while
 * the direct readers ignore it, so some tests must write a stamp and others need none.
 */
#include "model/settings.h"

#include "model/projectdata.h"
#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/globals.h"
#include "toolkit/prog.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

using testfiles::slurp;
using testfiles::TempFolder;

namespace {

// A project object whose settings go to the two stores of a program installed in a private
// folder: <dir>/bin/KAVLA.INI and <dir>/config/ZEF/KAVLA.conf.
struct InstalledProject {
    // The order of these members matters. The paths in app are built from dir, lend takes the
    // address of app, and project comes last, so it is constructed after the globals and services
    // it works with and is destroyed before them.
    TempFolder dir;
    TProg app{ProgIdentity{(dir.path / "bin" / "KAVLA").string(), (dir.path / "bin" / "KAVLA").string(),
                           (dir.path / "config").string(), (dir.path / "data").string()}};
    ScopedValue<TProg*> lend{lentprog, &app};
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    // Tests assign the global digits freely. Passing its current value as the new value too means
    // that entering the fixture does not change it.
    ScopedValue<int> keptdigits{digits, digits};
    Tprojectdata project;

    InstalledProject() { fs::create_directories(dir.path / "bin"); }

    // The "registry" is a file as well: the two stores share a section name and differ in their
    // path. Each call builds a new store object, so a check does not go through an object the
    // project holds.
    SettingsStore registry() const { return SettingsStore(app.iniregname, app.inisection); }
    SettingsStore inifile() const { return SettingsStore(app.inifilename, app.inisection); }
};

std::vector<std::string> wastelist()
{
    // Keywords are numbered from 1 up to and including length. Copying them into a vector lets one
    // comparison check their number, order and text.
    std::vector<std::string> words;
    for (std::uint32_t i = 1; i <= programsettings->wastes.length; ++i)
        words.push_back(programsettings->wastes.getelement(i));
    return words;
}

}  // namespace

TEST(Tprogramsettings, ConstructorSetsOnlyWhatNothingElseSets)
{
    // Built without a project, so no store or default has been read yet. That is why labelwidth is
    // 0 and inputtext is empty here, while the next test gets 40 and "input of " after newproject.
    const Tprogramsettings s;
    EXPECT_EQ(s.noticeflags, 51);
    EXPECT_EQ(s.longtasknotice, 2);
    EXPECT_FALSE(s.makebackup);
    EXPECT_TRUE(s.savetotemp);
    EXPECT_EQ(s.wastes.length, 1U);
    EXPECT_EQ(s.wastes.getelement(1), "waste");
    EXPECT_EQ(s.labelwidth, 0);
    EXPECT_EQ(s.inputtext, "");
}

TEST(readrecentsettings, NothingStoredGivesTheDefaults)
{
    InstalledProject fixture;
    // Set before newproject, because the read takes the current value as its default; a fixed
    // default would show up as something other than 5 below.
    digits = 5;
    fixture.project.newproject();
    const Tprogramsettings& s = *programsettings;
    EXPECT_EQ(fixture.app.storemode, 2);
    // The four import folders start in the home folder.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // Only path gets a closing slash; the other three folders are the bare home folder. With HOME
    // unset, home is empty and path is expected to be "/".
    EXPECT_EQ(s.path, home + "/");
    EXPECT_EQ(s.ETH3path, home);
    EXPECT_EQ(s.Ecoinventpath, home);
    EXPECT_EQ(s.importpathELCD, home);
    EXPECT_EQ(s.lastproject, "");
    EXPECT_EQ(s.inputtext, "input of ");
    EXPECT_EQ(s.outputtext, "output of ");
    EXPECT_EQ(s.labelwidth, 40);
    EXPECT_EQ(s.viewmode, 1);
    EXPECT_EQ(s.mainscreen, 0);
    EXPECT_TRUE(s.includelabels && s.includesizes);
    EXPECT_TRUE(s.notifyallocationchanges && s.notifyallocationerrors && s.notifywastes);
    EXPECT_FALSE(s.automaticalternativenames || s.alternativedirection || s.alternativevalueunit ||
                 s.alternativelabel || s.alternativeflow);
    EXPECT_FALSE(s.includecodes || s.autowidth || s.fullsize || s.viewdetails || s.checkmemory);
    EXPECT_EQ(s.closeproject, 0);
    EXPECT_EQ(s.backupfreq, 0);
    EXPECT_EQ(digits, 5);   // the digits in force are the default
    EXPECT_EQ(wastelist(), std::vector<std::string>{"waste"});
    EXPECT_FALSE(fs::exists(fixture.app.iniregname));   // reading writes nothing
    EXPECT_FALSE(fs::exists(fixture.app.inifilename));
}

TEST(writesettings, EveryStoredSettingComesBackAndTheModeStays)
{
    InstalledProject fixture;
    // The reference is bound once and still used after both newproject calls, so the test relies
    // on the settings being reset in place and not replaced by a new object.
    Tprogramsettings& s = *programsettings;
    fixture.project.newproject();
    // Where the test above shows a default, the value chosen here differs from it, such as
    // labelwidth 120 against 40. A setting lost on the way would therefore come back as its
    // default and fail.
    s.path = "/home/a/projects/";
    s.lastproject = "/home/a/projects/steel.lca";
    s.ETH3path = "/data/eth";
    s.Ecoinventpath = "/data/ecoinvent";
    s.importpathELCD = "/data/elcd";
    s.inputtext = "treatment of ";
    s.outputtext = "production of ";
    s.includesizes = s.includelabels = false;
    s.includecodes = s.autowidth = s.separatecolumns = s.navigationpanel = s.fulldetails = true;
    s.fullname = s.fullsize = s.allowdrag = s.automaticalternativenames = true;
    s.alternativedirection = s.alternativevalueunit = s.alternativelabel = s.alternativeflow = true;
    s.viewdetails = true;
    s.notifyallocationchanges = s.notifyallocationerrors = s.notifywastes = false;
    s.labelwidth = 120;
    s.viewmode = 2;
    s.mainscreen = 1;
    s.checkmemory = true;
    s.closeproject = 2;
    s.backupfreq = 5;
    s.wastes.setelement(2, "afval");
    s.wastes.setelement(3, "Abfall");
    digits = 6;

    fixture.project.writesettingstoinifile();
    EXPECT_EQ(fixture.app.storemode, 1);
    EXPECT_FALSE(fs::exists(fixture.app.iniregname));
    EXPECT_EQ(fixture.inifile().readstring("checkmemory", ""), "1");   // written, never read

    // Neither the stored 6 nor the earlier value: since the digits in force serve as the default,
    // a key that was not read would leave 3.
    digits = 3;
    fixture.project.newproject();   // resets, then reads the only store written
    EXPECT_EQ(fixture.app.storemode, 1);
    EXPECT_EQ(s.path, "/home/a/projects/");
    EXPECT_EQ(s.lastproject, "/home/a/projects/steel.lca");
    EXPECT_EQ(s.ETH3path, "/data/eth");
    EXPECT_EQ(s.Ecoinventpath, "/data/ecoinvent");
    EXPECT_EQ(s.importpathELCD, "/data/elcd");
    EXPECT_EQ(s.inputtext, "treatment of ");
    EXPECT_EQ(s.outputtext, "production of ");
    EXPECT_FALSE(s.includesizes || s.includelabels);
    EXPECT_TRUE(s.includecodes && s.autowidth && s.separatecolumns && s.navigationpanel && s.fulldetails);
    EXPECT_TRUE(s.fullname && s.fullsize && s.allowdrag && s.automaticalternativenames);
    EXPECT_TRUE(s.alternativedirection && s.alternativevalueunit && s.alternativelabel && s.alternativeflow);
    EXPECT_TRUE(s.viewdetails);
    EXPECT_FALSE(s.notifyallocationchanges || s.notifyallocationerrors || s.notifywastes);
    EXPECT_EQ(s.labelwidth, 120);
    EXPECT_EQ(s.viewmode, 2);
    EXPECT_EQ(s.mainscreen, 1);
    // True in memory before the write and "1" in the file, so false here shows that the stored
    // value does not come back.
    EXPECT_FALSE(s.checkmemory);
    EXPECT_EQ(s.closeproject, 2);
    EXPECT_EQ(s.backupfreq, 5);
    EXPECT_EQ(digits, 6);
    EXPECT_EQ(wastelist(), (std::vector<std::string>{"waste", "afval", "Abfall"}));
}

TEST(readrecentsettings, ReadsTheStoreWithTheNewerStamp)
{
    struct Case { const char* registrystamp; const char* inistamp; const char* expected; };
    // The INI file wins only with a strictly later stamp, so 10:00:00.001 beats 10:00:00.000 but
    // equal stamps go to the registry. In the second case the date decides, although the INI file
    // has the later time of day. When both stamps count as 0 neither store is read, and the
    // default text appears.
    const Case cases[] = {
        {"2024-03-01 10:00:00.000", "2024-03-01 10:00:00.001", "from the INI file"},
        {"2024-03-02 09:00:00.000", "2024-03-01 23:59:59.999", "from the registry"},
        {"2024-03-01 10:00:00.000", "2024-03-01 10:00:00.000", "from the registry"},   // a tie
        {"", "", "input of "},                                  // nothing stored anywhere
        {"yesterday", "", "input of "},                         // a stamp that does not convert is 0
        {"2024-02-30 10:00:00.000", "2020-01-01 00:00:00.000", "from the INI file"},   // no such day
        {"", "2020-01-01 00:00:00.000", "from the INI file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.registrystamp) + " / " + c.inistamp);
        InstalledProject fixture;
        SettingsStore registry = fixture.registry();
        SettingsStore inifile = fixture.inifile();
        // Both stores always get a text of their own, whatever their stamps, so the result tells
        // which one was read, or that neither was.
        registry.writestring("inputtext", "from the registry");
        inifile.writestring("inputtext", "from the INI file");
        // An empty stamp in the table means that the key is left out altogether, not stored as an
        // empty text.
        if (*c.registrystamp != '\0') registry.writestring("saved", c.registrystamp);
        if (*c.inistamp != '\0') inifile.writestring("saved", c.inistamp);
        fixture.project.readrecentsettings();
        EXPECT_EQ(programsettings->inputtext, c.expected);
    }
}

TEST(writesettings, TheStoreWrittenLastIsReadNext)
{
    InstalledProject fixture;
    programsettings->inputtext = "older";
    fixture.project.writesettingstoregistry();
    programsettings->inputtext = "newer";
    fixture.project.writesettingstoinifile();
    // Written within the same millisecond the two stamps tie and the registry would win.
    if (fixture.registry().readstring("saved", "") == fixture.inifile().readstring("saved", ""))
        GTEST_SKIP() << "both stores stamped in the same millisecond";
    // Memory still holds "newer" from the write, so without this the last check would pass even if
    // nothing were read.
    programsettings->inputtext.clear();
    fixture.project.readrecentsettings();
    EXPECT_EQ(programsettings->inputtext, "newer");
    EXPECT_EQ(fixture.app.storemode, 1);
}

TEST(writesettings, AFailedWriteLeavesTheStoreAsItWas)
{
    InstalledProject fixture;
    // A complete, valid file is needed first, so that the failed write has contents it could
    // damage and the comparison covers every byte.
    fixture.project.writesettingstoinifile();
    const std::string before = slurp(fixture.app.inifilename);

    programsettings->inputtext = "input\nof ";   // a line break cannot be stored
    // This text could be stored by itself. If keys reached the file one at a time, it could end up
    // there beside the rejected one; the comparison below rules that out.
    programsettings->outputtext = "changed ";
    EXPECT_THROW(fixture.project.writesettingstoinifile(), EInvalidArgument);
    EXPECT_EQ(slurp(fixture.app.inifilename), before);   // neither a key nor the stamp changed
    EXPECT_EQ(programsettings->outputtext, "changed ");   // memory is not touched

    // Only the rejected text is repaired. The other change survived in memory, so the next write
    // must carry "changed " to the file.
    programsettings->inputtext = "input of ";
    fixture.project.writesettingstoinifile();   // the store takes a later write again
    EXPECT_EQ(fixture.inifile().readstring("outputtext", ""), "changed ");
}

TEST(readsettings, StoredValuesOutsideTheirRangeReadAsDefaultsOrAreCut)
{
    InstalledProject fixture;
    // No stamp is written, so readrecentsettings would pass this store over; the test calls
    // readsettingsfrominifile, which reads it regardless.
    SettingsStore inifile = fixture.inifile();
    inifile.writestring("viewmode", "expert");       // unknown word: field unchanged
    inifile.writestring("mainscreen", "VOZ-AZU");
    inifile.writeinteger("labelwidth", 300);         // low 8 bits
    inifile.writeinteger("closeproject", 3);
    inifile.writeinteger("backupfreq", -1);
    inifile.writeinteger("digits", -4);
    inifile.writeboolean("checkmemory", true);
    // Chosen to differ from the defaults 1 and 0, so that a field left alone can be told from one
    // reset to its default. The same goes for digits, where the rejected -4 must leave 4.
    programsettings->viewmode = 2;
    programsettings->mainscreen = 1;
    digits = 4;
    fixture.project.readsettingsfrominifile();
    EXPECT_EQ(programsettings->viewmode, 2);
    EXPECT_EQ(programsettings->mainscreen, 1);
    // 300 is 256 + 44, so 44 remains. The width is cut, whereas closeproject 3 and backupfreq -1
    // are not cut but read as 0.
    EXPECT_EQ(programsettings->labelwidth, 300 - 256);
    EXPECT_EQ(programsettings->closeproject, 0);
    EXPECT_EQ(programsettings->backupfreq, 0);
    EXPECT_EQ(digits, 4);
    EXPECT_FALSE(programsettings->checkmemory);
}

TEST(readsettings, WasteKeywordsFollowTheStoredCount)
{
    InstalledProject fixture;
    SettingsStore inifile = fixture.inifile();
    // Three keywords are announced but the key for the second is left out; that position then
    // reads as "waste".
    inifile.writeinteger("nwastes", 3);
    inifile.writestring("wastes1", "residue");
    inifile.writestring("wastes3", "scrap");
    // newproject picks its store by stamp, so without this line the keywords would not be read at
    // all.
    inifile.writestring("saved", "2024-01-01 00:00:00.000");
    programsettings->wastes.setelement(4, "left over");
    fixture.project.newproject();   // newproject cuts the list to one keyword before it reads
    EXPECT_EQ(wastelist(), (std::vector<std::string>{"residue", "waste", "scrap"}));

    // Only keyword 1 is read again. This reader does not shorten the list first, as newproject
    // does, so entries 2 and 3 stay in memory.
    inifile.writeinteger("nwastes", 1);
    fixture.project.readsettingsfrominifile();   // a shorter count keeps the entries beyond it
    EXPECT_EQ(wastelist(), (std::vector<std::string>{"residue", "waste", "scrap"}));

    inifile.writeinteger("nwastes", 2147483647);   // a damaged count stops at a sane bound
    fixture.project.readsettingsfrominifile();
    EXPECT_EQ(programsettings->wastes.length, 1000U);
}

TEST(readsettings, TheClientEditionForcesItsSettingsOverTheStore)
{
    InstalledProject fixture;
    SettingsStore registry = fixture.registry();
    registry.writestring("viewmode", "scientist");
    registry.writestring("mainscreen", "classicKAVLA");
    registry.writeboolean("fullsize", false);
    // The stamp makes newproject really read this store, so the forced values are shown to win
    // over stored ones, such as fullsize true over the stored false.
    registry.writestring("saved", "2024-01-01 00:00:00.000");
    // Set once before the loop, so the second round also depends on newproject leaving this flag
    // as it is.
    programsettings->clientedition = true;
    for (int round = 0; round < 2; ++round) {   // every new project forces them again
        fixture.project.newproject();
        EXPECT_EQ(programsettings->viewmode, 1);
        EXPECT_EQ(programsettings->mainscreen, 1);
        EXPECT_TRUE(programsettings->wizardnewprocess && programsettings->wizardnewalternative);
        EXPECT_TRUE(programsettings->wizardneweconomicflow && programsettings->wizardnewenvironmentalflow);
        EXPECT_TRUE(programsettings->fullsize && programsettings->autowidth);
        // The client edition reaches beyond programsettings: these two are fields of the project
        // itself.
        EXPECT_EQ(fixture.project.defaultprocessallocation, 3);
        EXPECT_FALSE(fixture.project.flowregionprocesses);
    }
}

TEST(readsettings, DefaultsIgnoreTheStoresAndKeepThatMode)
{
    InstalledProject fixture;
    fixture.inifile().writestring("inputtext", "stored ");
    fixture.project.readdefaultsettings();
    EXPECT_EQ(programsettings->inputtext, "input of ");
    EXPECT_EQ(fixture.app.storemode, 2);
    // Differs from both the default and the stored text, so a write that did happen would be
    // visible in the INI file.
    programsettings->inputtext = "typed ";
    fixture.project.writesettings('X');   // mode none: nothing is written anywhere
    EXPECT_EQ(fixture.inifile().readstring("inputtext", ""), "stored ");
    EXPECT_FALSE(fs::exists(fixture.app.iniregname));
}

TEST(settingsstampvalue, ConvertsItsOwnTextsBackInTimeOrder)
{
    const std::time_t earlier = 1700000000;
    // The two stamps lie one millisecond apart, across a change of second: 999 in one second, 0 in
    // the next. Milliseconds must therefore rank below seconds in the converted value.
    const std::string a = settingsstamptext(earlier, 999);
    const std::string b = settingsstamptext(earlier + 1, 0);
    // Ten characters for the date, one space and twelve for the time with milliseconds make 23.
    EXPECT_EQ(a.size(), 23U);
    EXPECT_GT(settingsstampvalue(a), 0);
    EXPECT_LT(settingsstampvalue(a), settingsstampvalue(b));
    EXPECT_LT(settingsstampvalue("2024-12-31 23:59:59.999"), settingsstampvalue("2025-01-01 00:00:00.000"));
    // In turn: empty, month 13, hour 24, 29 February in a common year, a T in place of the space,
    // no milliseconds, and year 0. Each gives 0, which ranks below the valid stamps tried here.
    for (const char* bad : {"", "2024-13-01 00:00:00.000", "2024-02-29 24:00:00.000",
                            "2023-02-29 10:00:00.000", "2024-01-01T00:00:00.000",
                            "2024-01-01 00:00:00", "0000-01-01 00:00:00.000"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(settingsstampvalue(bad), 0);
    }
    EXPECT_GT(settingsstampvalue("2024-02-29 23:00:00.000"), 0);   // a leap day
}

TEST(datasourcetext, NamesTheThreeKindsAndLeavesOthers)
{
    struct Case { std::uint8_t kind; const char* text; };
    for (const Case c : {Case{0, "-"}, Case{1, "EcoSpold"}, Case{2, "ELCD"}, Case{3, "unchanged"}}) {
        // The text is passed in and changed in place, so it is filled first: kind 3 has to leave
        // it alone, not empty it.
        std::string text = "unchanged";
        datasourcetext(c.kind, text);
        EXPECT_EQ(text, c.text);
    }
}
