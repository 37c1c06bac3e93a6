/*
 * Checks the flags of a Tstatus and the report of how item counts changed. The first two tests
 * work on plain values; the last goes through the global lists that a Tprojectdata sets up, and
 * reads the resulting window back from a scripted user.
 */
#include "model/status.h"

#include "model/projectdata.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

TEST(Tstatus, MarkModifiedClearsTheBackup)
{
    Tstatus s;
    EXPECT_FALSE(s.modified || s.backedup || s.outputappend);
    s.backedup = true;
    s.markmodified();
    EXPECT_TRUE(s.modified);
    EXPECT_FALSE(s.backedup);
}

TEST(changesreportlines, OneLinePerChangedKindAttributesLeftOut)
{
    Titemcounts before;
    before.processes = 4;
    before.regions = 3;
    before.attributes = 2;
    Titemcounts now = before;
    EXPECT_EQ(changesreportlines(before, now), std::vector<std::string>{"no items added or removed"});

    now.attributes = 5;   // counted, not reported
    EXPECT_EQ(changesreportlines(before, now), std::vector<std::string>{"no items added or removed"});

    // Processes go from 4 to 6, hence "2 processes added"; regions from 3 to 2, hence "1 regions
    // removed". The report fixes the order of the lines, not these assignments.
    now.processes = 6;
    now.regions = 2;
    now.alternatives = 1;
    now.economicflows = 12;
    now.classes = 1;
    EXPECT_EQ(changesreportlines(before, now),
              (std::vector<std::string>{"1 alternatives added", "2 processes added", "12 economic flows added",
                                        "1 classes added", "1 regions removed"}));
}

TEST(Tstatus, ChangesReportCountsTheListsAndShowsTheWindow)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    Tprojectdata project;
    Titemcounts before;
    status->countitems(before);
    EXPECT_EQ(before.units, 1);   // the item "-"
    EXPECT_EQ(before.attributes, 0);
    units->findoradd("kg");
    units->findoradd("MJ");
    // The item "-" is in both counts, so units going from 1 to 3 are reported as 2.
    status->changesreport(before);
    ASSERT_EQ(user.shown.size(), 1U);
    EXPECT_EQ(user.shown[0].kind, ScriptedUiServices::Shown::text);
    EXPECT_EQ(user.shown[0].text, "Changes in data");
    EXPECT_EQ(user.shown[0].lines, std::vector<std::string>{"2 units added"});
}
