// Manage project without its window: the printout of each page, the password prompts and the
// permissions they guard, the analysis method, and the memory tidying.
#include "shell/manageproject.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

namespace {

using Shown = ScriptedUiServices::Shown;
using Lines = std::vector<std::string>;

// The fields get values that differ from each other, so a line printed from the wrong field shows
// up in the comparison. Coded settings are checked by their words: backup frequency 2 prints as
// "Every 10 minutes" and solution method 3 as "Try both".
TEST(manageprojectlines, WriteEachPageFromTheProjectAndNeverThePassword)
{
    InstalledProject p;
    // With labels on, the default region would print with its label in front, as in "[R1] -", and
    // not as the bare name.
    programsettings->includelabels = false;
    Tprojectdata& d = p.project;
    // The values stand in the order of the struct's fields, which is not the order of the
    // printout: the file name comes fifth here but second on the page.
    d.project = {"shower.lca", "Hot water", "A. Author", "2026-01-01", "/data/shower.lca", "2026-02-03 10:00", "5.1"};
    d.defaultauthor = "anonymous";
    regions->insertitem(2);
    // items counts from 0 while region numbers count from 1, so items[1] is the region that
    // defaultregion = 2 refers to.
    regions->items[1].name = "NL";
    d.defaultregion = 2;
    d.financialalternatives = true;
    d.costunit = "EUR";
    protection.editindustries = false;
    protection.password = "secret";
    programsettings->backupfreq = 2;
    d.solutionmethod = 3;
    d.completeness = true;
    d.inversionprecision = 0;
    EXPECT_EQ(manageprojectlines(ManagePage::name),
              (Lines{"Project = shower.lca", "Filename = /data/shower.lca", "Description = Hot water",
                     "Author = A. Author", "Date = 2026-01-01", "Saved on = 2026-02-03 10:00", "Version = 5.1"}));
    EXPECT_EQ(manageprojectlines(ManagePage::settings),
              (Lines{"Analysis method = process analysis", "Default author = anonymous", "Default region = NL",
                     "Include financial information for alternatives", "Currency = EUR"}));
    EXPECT_EQ(manageprojectlines(ManagePage::protection),
              (Lines{"Edit alternatives = yes", "Edit processes = yes", "Edit industries = no", "Edit categories = yes",
                     "Edit families = yes", "Edit totals = yes", "Password protected = yes",
                     "Backup frequency = Every 10 minutes"}));
    EXPECT_EQ(manageprojectlines(ManagePage::advanced),
              (Lines{"Solution method = Try both", "Skip empty rows/columns = Never",
                     "Completeness = Full (matrix inversion)", "Inversion = LU factorisation",
                     "Pseudo-inversion = Singular value decomposition", "Inversion precision = Default (single)",
                     "Rescaling = Standardize each column"}));
    // Goes over every page by number, so a page added within managepagecount is searched for the
    // password too.
    for (std::size_t k = 0; k < managepagecount; ++k)
        for (const std::string& line : manageprojectlines(static_cast<ManagePage>(k)))
            EXPECT_EQ(line.find("secret"), std::string::npos);
    protection.clearpassword();
}

// Each case: the password before, the answers to the prompts ("" Cancel), what was prompted
// and told, and the password after.
TEST(setprojectpassword, AsksTheOldPasswordAndTheNewOneTwice)
{
    struct Case {
        const char* name;
        const char* before;
        std::vector<const char*> answers;
        Lines prompts;
        Lines told;
        const char* after;
    };
    // Without a password there are two prompts, with one there are three, the old password coming
    // first. A wrong old password ends it after one prompt, and a mistyped repeat leaves the
    // password as it was.
    const Case cases[] = {
        {"a first password", "", {"lock", "lock"}, {"Type password", "Retype password"}, {}, "lock"},
        {"mistyped", "", {"lock", "lokc"}, {"Type password", "Retype password"},
         {"Two instances of password do not match"}, ""},
        {"cancelled at once", "", {""}, {"Type password"}, {}, ""},
        {"a wrong old one", "lock", {"key"}, {"Type old password"}, {"Old password incorrect"}, "lock"},
        {"changed", "lock", {"lock", "key", "key"}, {"Type old password", "Type new password", "Retype password"}, {},
         "key"},
        {"a new one mistyped", "lock", {"lock", "key", "kye"},
         {"Type old password", "Type new password", "Retype password"},
         {"Two instances of new password do not match"}, "lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProject p;
        protection.password = c.before;
        // An empty string has the terminating zero as its first character, so *a is false and a
        // Cancel is queued instead of a text.
        for (const char* a : c.answers) *a ? p.user.answertext(a) : p.user.answercancel();
        const bool changed = setprojectpassword();
        EXPECT_EQ(p.user.texts(Shown::prompt), c.prompts);
        EXPECT_EQ(p.user.texts(Shown::information), c.told);
        EXPECT_EQ(protection.password, c.after);
        // The function must report a change exactly when the password differs afterwards, and the
        // project counts as modified in just those cases.
        EXPECT_EQ(changed, std::string(c.before) != c.after);
        EXPECT_EQ(status->modified, changed);
    }
}

TEST(togglepermission, FlipsWithoutAPasswordAndWithOneOnlyWhenItIsTypedRight)
{
    // The answer has three states: a null pointer means no prompt is expected, an empty string a
    // Cancel, and other text is typed in.
    struct Case {
        const char* name;
        const char* password;
        const char* answer;   // nullptr: nothing asked; "" Cancel
        bool flipped;
        Lines told;
    };
    const Case cases[] = {{"no password", "", nullptr, true, {}},
                          {"typed right", "lock", "lock", true, {}},
                          {"typed wrong", "lock", "key", false, {"Invalid password"}},
                          {"cancelled", "lock", "", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProject p;
        protection.password = c.password;
        if (c.answer != nullptr) *c.answer ? p.user.answertext(c.answer) : p.user.answercancel();
        EXPECT_EQ(togglepermission(protection.editprocesses), c.flipped);
        // The permission starts as true in a new project, so after a flip it is false, the
        // opposite of c.flipped.
        EXPECT_EQ(protection.editprocesses, !c.flipped);
        EXPECT_EQ(p.user.texts(Shown::prompt).size(), c.answer != nullptr ? 1U : 0U);
        EXPECT_EQ(p.user.texts(Shown::information), c.told);
        EXPECT_EQ(status->modified, c.flipped);
    }
}

// One project is used for all three calls. The password must outlast the wrong answer and the
// Cancel, or the last call would not be a test of the right one.
TEST(clearprojectpassword, ClearsOnlyForTheRightPassword)
{
    InstalledProject p;
    protection.password = "lock";
    p.user.answertext("key");
    EXPECT_FALSE(clearprojectpassword());
    EXPECT_EQ(p.user.texts(Shown::information), Lines{"Invalid password"});
    p.user.answercancel();
    EXPECT_FALSE(clearprojectpassword());
    p.user.answertext("lock");
    EXPECT_TRUE(clearprojectpassword());
    EXPECT_TRUE(protection.password.empty());
}

TEST(analysismethodname, NamesThePatternOfTheBlocksAsTheyStandAndStartsTheCalculationAgain)
{
    InstalledProject p;
    demo::builddemoproject();
    // A solution has to exist first, so that the toggle below has something to discard.
    results->solve(1);
    ASSERT_NE(results->solved, 0);
    EXPECT_EQ(analysismethodname(), "process analysis");
    // Changing a block changes what goes into the calculation, so both the dimensioned matrices
    // and the solution are dropped, and the pattern left over has no name.
    toggleanalysisblock(p.project.blockA11);
    EXPECT_FALSE(trans->dimensioned);
    EXPECT_EQ(results->solved, 0);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(analysismethodname(), "undefined");
    EXPECT_FALSE(analysismethoddefined());
    // Each pattern is set as a whole, so a case does not depend on the blocks left by the one
    // before. The first and last block together make a tiered analysis, while the second alone is
    // undefined.
    struct Case { std::array<bool, 4> blocks; const char* name; };
    const Case cases[] = {{{false, false, false, true}, "IO analysis"},
                          {{true, true, true, true}, "hybrid analysis"},
                          {{true, false, false, true}, "tiered analysis"},
                          {{false, true, false, false}, "undefined"}};
    for (const Case& c : cases) {
        setanalysisblocks(c.blocks[0], c.blocks[1], c.blocks[2], c.blocks[3]);
        EXPECT_EQ(analysismethodname(), c.name);
    }
    // A block that is off shows "0" on its button whatever its text; one that is on shows the
    // text.
    EXPECT_EQ(blockbuttontext(false, "A12"), "0");
    EXPECT_EQ(blockbuttontext(true, "I-A22"), "I-A22");
}

TEST(choosedefaultregion, TheLastEntryAddsARegionThatBecomesTheDefaultEvenUnnamed)
{
    InstalledProject p;
    programsettings->includelabels = true;
    // Entries count from 0 and regions from 1. With a single region, entry 0 is region 1 and entry
    // 1 is the one that adds a region.
    EXPECT_EQ(defaultregiontexts(), (Lines{"[R1] -", "new region ..."}));
    p.user.answercancel();   // the name prompt of the new region
    // The region is inserted although its name prompt was cancelled, and as region 2 it becomes
    // the default.
    EXPECT_TRUE(choosedefaultregion(1));
    EXPECT_EQ(regions->count, 2);
    EXPECT_EQ(p.project.defaultregion, 2);
    EXPECT_TRUE(status->modified);
    // The same index now means something else: entry 1 is region 2, the present default, so
    // nothing changes and no third region is added.
    EXPECT_FALSE(choosedefaultregion(1));   // chosen already
    EXPECT_TRUE(choosedefaultregion(0));
    EXPECT_EQ(p.project.defaultregion, 1);
}

TEST(setsparsematrices, ChangesTheCalculationsStorageButNotTheProject)
{
    InstalledProject p;
    // The choice reaches the matrices of the calculation at once: storage form 1 without sparse
    // matrices, 2 with them. One matrix is looked at in each direction.
    setsparsematrices(false);
    EXPECT_FALSE(p.project.sparsematrices);
    EXPECT_EQ(trans->technologymatrix.storageform, 1);
    setsparsematrices(true);
    EXPECT_EQ(trans->characterisationmatrix.storageform, 2);
    // The setting is stored in the project's data, yet switching it must not mark the project as
    // modified.
    EXPECT_FALSE(status->modified);
}

TEST(minimizeprojectdata, ReportsTheRecordSlotsEachListGaveBack)
{
    InstalledProject p;
    // A project without spare records has nothing to give back.
    minimizeprojectdata();
    EXPECT_EQ(minimizeprojectdata(), Lines{"no items added or removed"});
    economicflows->setcapacity(10);
    for (std::int32_t k = 1; k <= 4; ++k) economicflows->insertitem(k);
    processes->setcapacity(3);
    processes->insertitem(1);
    // Each line gives the capacity minus the items in use: 10 slots with 4 flows release 6, and 3
    // slots with 1 process release 2.
    EXPECT_EQ(minimizeprojectdata(), (Lines{"6 economic flows released", "2 processes released"}));
    EXPECT_EQ(economicflows->capacity, 4);
    EXPECT_EQ(p.user.shown.back().text, "Changes in memory allocation");
    EXPECT_EQ(minimizereportlines({}, {}), Lines{"no items added or removed"});
}

TEST(cleanupunuseditems, DropsWhatNothingUsesAndReportsTheChanges)
{
    InstalledProject p;
    demo::builddemoproject();
    // Counted before the extra flow goes in, so the test does not depend on how many flows the
    // demo project has.
    const std::int32_t flows = economicflows->count;
    economicflows->insertitem(flows + 1);   // used by nothing
    // Cleared here because building the project and inserting the flow may have set it; the check
    // below then speaks for the clean-up alone.
    status->modified = false;
    cleanupunuseditems();
    EXPECT_EQ(economicflows->count, flows);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(p.user.shown.back().text, "Changes in data");
    const Lines& report = p.user.shown.back().lines;
    // The report may hold lines for other lists too, so this one is searched for and the whole is
    // not compared.
    EXPECT_NE(std::find(report.begin(), report.end(), "1 economic flows removed"), report.end());
}

}  // namespace
