// The program options without their window: the first-run question, the waste keywords, the
// notice bits and the view of the two settings stores.
#include "shell/programoptions.h"

#include "model/status.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(firstrundecision, AsksOnlyAWritableStoreWithoutASkillAndKeepsAReadOnlyStoresSkill)
{
    struct Case {
        bool client;
        bool writable;
        const char* stored;
        FirstRun decision;
    };
    const Case cases[] = {
        {false, true, "", FirstRun::ask},
        {false, true, "scientist", FirstRun::nothing},
        {false, false, "", FirstRun::student},           // no store, or one without a skill
        {false, false, "scientist", FirstRun::nothing},  // read-only, but the skill was read
        {false, false, "expert", FirstRun::student},     // not a skill this program knows
        {true, true, "", FirstRun::nothing},
        {true, false, "", FirstRun::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(firstrundecision(c.client, c.writable, c.stored), c.decision);
    }
}

TEST(firstrun, OnTheStoresAsTheyAre)
{
    {   // Nothing saved anywhere: the defaults, no store, a student for this run.
        InstalledProject p;
        EXPECT_EQ(firstrun(), FirstRun::student);
        EXPECT_EQ(programsettings->viewmode, 0);
        EXPECT_EQ(p.app.storemode, 2);
    }
    {   // Saved settings without a skill: asked once; the answer is stored and not asked again.
        InstalledProgram p;
        p.inifile().writestring("saved", "2026-01-01 10:00:00.000");
        Tprojectdata project;
        project.newproject();
        EXPECT_EQ(firstrun(), FirstRun::ask);
        EXPECT_EQ(p.app.storemode, 1);
        storefirstrunskill(1);
        EXPECT_EQ(p.inifile().readstring("viewmode", ""), "standard");
        project.newproject();
        EXPECT_EQ(firstrun(), FirstRun::nothing);
    }
    if (::geteuid() != 0) {   // root writes anywhere
        // A store that cannot be written keeps the skill it holds.
        InstalledProgram p;
        p.inifile().writestring("saved", "2026-01-01 10:00:00.000");
        p.inifile().writestring("viewmode", "scientist");
        ::chmod((p.dir.path / "bin").c_str(), 0555);
        ::chmod(p.app.inifilename.c_str(), 0444);
        Tprojectdata project;
        project.newproject();
        EXPECT_EQ(firstrun(), FirstRun::nothing);
        EXPECT_EQ(programsettings->viewmode, 2);
    }
}

TEST(welcomelines, TellTheThreeLevelsAndHowToChangeLater)
{
    ASSERT_EQ(welcomelines().size(), 6U);
    EXPECT_EQ(welcomelines().front(), "Please select the user interface:");
    EXPECT_EQ(welcomelines().back(), "selecting View - Program options, or by pressing F11.");
}

TEST(wastes, TheFirstKeywordStaysAndAnEditLeavesTheProjectUnchanged)
{
    InstalledProject p;
    EXPECT_EQ(wasteheading(), "String (1)");
    EXPECT_FALSE(wasteeditable(1));
    EXPECT_FALSE(setwaste(1, "rest"));
    EXPECT_FALSE(deletewaste(1));
    EXPECT_EQ(addwaste(), 2);
    EXPECT_EQ(programsettings->wastes.getelement(2), "new waste");
    EXPECT_EQ(wasteheading(), "String (2)");
    EXPECT_FALSE(setwaste(2, ""));
    EXPECT_TRUE(setwaste(2, "scrap"));
    EXPECT_EQ(programsettings->wastes.getelement(2), "scrap");
    EXPECT_FALSE(status->modified);
    EXPECT_FALSE(wasteeditable(3));
    EXPECT_FALSE(deletewaste(3));
    EXPECT_TRUE(deletewaste(2));
    EXPECT_EQ(wasteheading(), "String (1)");
}

TEST(noticeboxes, SetAndClearTheirOwnBits)
{
    std::uint8_t flags = 51;   // activate, beep, balloon, monitor on
    std::uint8_t bits = 0;
    for (const NoticeBox& box : noticeboxes()) bits |= box.bit;
    EXPECT_EQ(bits, 63);
    flags = withnoticebit(flags, noticeboxes()[0].bit, false);   // Beep
    EXPECT_EQ(flags, 49);
    flags = withnoticebit(flags, noticeboxes()[2].bit, true);    // Show message
    EXPECT_EQ(flags, 57);
    EXPECT_EQ(withnoticebit(flags, noticeboxes()[5].bit, true), 57);   // Activate already set
}

TEST(decimalsign, DigitsAndLabelWidthStayInTheirRanges)
{
    InstalledProgram p;
    setdecimalsign(1);
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(decimalsignitem(), 1);
    setdecimalsign(5);
    EXPECT_EQ(DecimalSeparator, ',');
    setdecimalsign(0);
    EXPECT_EQ(decimalsignitem(), 0);
    EXPECT_EQ(clampdigits(9), 7);
    EXPECT_EQ(clampdigits(0), 1);
    EXPECT_EQ(clamplabelwidth(5), 10);
    EXPECT_EQ(clamplabelwidth(120), 100);
}

TEST(storageview, ReadsBothStampsWithoutSwitchingTheStoreAndNamesTheStoreLoaded)
{
    InstalledProgram p;
    p.registry().writestring("saved", "2026-02-01 08:00:00.000");
    p.inifile().writestring("saved", "2026-01-01 08:00:00.000");
    Tprojectdata project;
    project.newproject();   // the newer store: the registry
    ASSERT_EQ(p.app.storemode, 0);
    const StorageView view = storageview();
    EXPECT_EQ(p.app.storemode, 0);
    EXPECT_EQ(view.registry.label, "Saved: 2026-02-01 08:00:00.000");
    EXPECT_TRUE(view.inifile.saved);
    EXPECT_EQ(view.source, "Source: registry (Saved: 2026-02-01 08:00:00.000)");
    project.readdefaultsettings();
    EXPECT_EQ(storageview().source, "Source: defaults");

    InstalledProgram fresh;
    const StorageView none = storageview();
    EXPECT_FALSE(none.registry.saved);
    EXPECT_EQ(none.inifile.label, "Not saved");
}

}  // namespace
