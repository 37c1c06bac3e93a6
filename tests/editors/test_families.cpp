/*
 * Checks the operations behind a form that edits families, meaning sets of selected categories
 * with a normalisation total and a weight for each category. Most tests build a FamiliesProject,
 * which supplies the global families, familydata and status as well as a scripted user, and then
 * call the form's functions without opening it. Answers to questions have to be queued before the
 * call that asks them. The checks then look at the return value, the stored matrices, the recorded
 * messages and the modified flag.
 */
#include "editors/families.h"

#include "editors/valueeditor.h"
#include "tests/editors/familiesproject.h"
#include "tests/shell/recordingsink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Shown = ScriptedUiServices::Shown;

// Both helpers take the family first and the category second, and narrow the stored value to float
// so that it can be compared with float literals.
float weight(std::int32_t f, std::int32_t c) { return static_cast<float>(familydata->weightmatrix.getelement(f, c)); }
float total(std::int32_t f, std::int32_t c) { return static_cast<float>(familydata->totalmatrix.getelement(f, c)); }

TEST(TFamiliesForm, PagesThatCannotShowTheFamilyMoveTheUserOn)
{
    struct Case {
        const char* name;
        std::int32_t family;
        FamilyPage wanted;
        // The change is stored as a function because the table is built before any project exists.
        // It runs once the loop has created one.
        std::function<void()> setup;
        FamilyPage shown;
        const char* message;   // "" none
    };
    // Family 2 has no selected category, which turns a request for totals into the selection page.
    // A flag that makes a page pointless sends the user to the name page instead.
    const Case cases[] = {
        {"selection", 2, FamilyPage::selection, {}, FamilyPage::selection, ""},
        {"totals without selection", 2, FamilyPage::totals, {}, FamilyPage::selection, "No categories defined or selected"},
        {"without normalisation", 1, FamilyPage::totals, [] { families->item(1).withoutnormalisation = 1; },
         FamilyPage::name, "Family without normalisation"},
        {"without weighting", 1, FamilyPage::weights, [] { families->item(1).withoutweighting = 1; }, FamilyPage::name,
         "Family without weighting"},
        {"equal weights", 1, FamilyPage::weights, [] { families->item(1).equalweights = 1; }, FamilyPage::name,
         "Family with equal weights"},
        {"weights", 1, FamilyPage::weights, {}, FamilyPage::weights, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new project, so that flags and recorded messages do not carry over to
        // the next one.
        FamiliesProject project;
        if (c.setup) c.setup();
        EXPECT_EQ(familypage(c.family, c.wanted), c.shown);
        const std::vector<std::string> shown = project.user.texts(Shown::information);
        EXPECT_EQ(shown.empty() ? "" : shown.back(), c.message);
        EXPECT_FALSE(status->modified);   // a refusal changes nothing
    }
}

TEST(TFamiliesForm, AddToOneAndAHundredScaleTheSelectedWeightsWithTheirSpread)
{
    FamiliesProject project;
    // Categories 1 and 2 are already selected. With the third, the weights 2, 3 and 5 sum to 10,
    // which keeps the expected results easy to follow.
    familydata->categoryselect.setelement(1, 3, true);
    familydata->weightmatrix.setelement(1, 1, 2);
    familydata->weightmatrix.setelement(1, 2, 3);
    familydata->weightmatrix.setelement(1, 3, 5);
    familydata->weightmatrixdistr.setelement(1, 1, 1);   // normal, sigma 0.4
    familydata->weightmatrixunc.setelement(1, 1, 0.4F);
    familydata->weightmatrixdistr.setelement(1, 2, 4);   // lognormal: relative, kept
    familydata->weightmatrixunc.setelement(1, 2, 0.5F);
    familydata->categoryselect.setelement(2, 1, true);
    familydata->weightmatrix.setelement(2, 1, 7);        // another family's weight stays
    // The factor is 1 / 10, so the weights become 0.2, 0.3 and 0.5. The normal sigma is in the
    // weight's own scale and shrinks along, from 0.4 to 0.04, while the lognormal 0.5 is relative
    // and must stay.
    scaleweights(1, 1);
    EXPECT_FLOAT_EQ(weight(1, 1), 0.2F);
    EXPECT_FLOAT_EQ(weight(1, 2), 0.3F);
    EXPECT_FLOAT_EQ(weight(1, 3), 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(familydata->weightmatrixunc.getelement(1, 1)), 0.04F);
    EXPECT_EQ(static_cast<float>(familydata->weightmatrixunc.getelement(1, 2)), 0.5F);
    EXPECT_EQ(weight(2, 1), 7.0F);
    // The sum is now 1, so the factor is 100.
    scaleweights(1, 100);
    EXPECT_FLOAT_EQ(weight(1, 1), 20);
    EXPECT_FLOAT_EQ(weight(1, 2), 30);
    EXPECT_FLOAT_EQ(weight(1, 3), 50);
    EXPECT_TRUE(status->modified);
    // An unselected category keeps its weight, and without a sum nothing may be scaled.
    familydata->categoryselect.setelement(1, 3, false);
    familydata->weightmatrix.setelement(1, 3, 7);
    // Categories 1 and 2 are the ones still selected, so the sum is 0 although category 3 holds 7.
    // There is no factor to divide by, and a call made anyway has to leave the weights alone.
    for (const std::int32_t c : {1, 2}) familydata->weightmatrix.setelement(1, c, 0);
    EXPECT_FALSE(familyenables(1, 1).addto);
    scaleweights(1, 1);
    EXPECT_EQ(weight(1, 3), 7.0F);
}

// The unit combo choosing the unit the family has (a slow click on the entry shown) is no edit.
TEST(TFamiliesForm, TheUnitInForceChosenAgainMarksNothing)
{
    FamiliesProject project;
    setfamilyunit(1, families->item(1).unit);
    EXPECT_FALSE(status->modified);
    setfamilyunit(1, families->item(1).unit + 1);
    EXPECT_TRUE(status->modified);
}

TEST(TFamiliesForm, TheFlagsAskBeforeTheyOverwriteEveryCategory)
{
    FamiliesProject project;
    project.user.answerbutton(DialogButton::cancel);
    // A cancel returns false and must leave both the flag and the totals as they were, so the
    // question has to come before the first write.
    EXPECT_FALSE(setwithoutnormalisation(1, true));
    EXPECT_EQ(families->item(1).withoutnormalisation, 0);
    EXPECT_EQ(total(1, 1), 4.0F);
    project.user.answerbutton(DialogButton::ok);
    EXPECT_TRUE(setwithoutnormalisation(1, true));
    for (const std::int32_t c : {1, 2, 3}) EXPECT_EQ(total(1, c), 1.0F);   // selected or not
    EXPECT_TRUE(setwithoutnormalisation(1, false));
    // Clearing the flag does not bring the old total of 4 back: the 1 written when the flag was
    // set stays.
    EXPECT_EQ(total(1, 1), 1.0F);
    // Weights already all 0: nothing to lose, nothing asked.
    const std::size_t questions = project.user.texts(Shown::question).size();
    EXPECT_TRUE(setwithoutweighting(2, true));
    EXPECT_EQ(project.user.texts(Shown::question).size(), questions);
    EXPECT_FALSE(familyenables(2, 1).weightsoptions);
}

TEST(TFamiliesForm, TheTotalsTableShowsUndefinedAndTheSetsValues)
{
    FamiliesProject project;
    const GridData own = categorytotalstable(1);
    // A family with its own totals gets a fifth column, here "-". One that takes them from a set
    // has four.
    EXPECT_EQ(own.ColCount(), 5);
    EXPECT_EQ(editortest::row(own, 1), (editortest::Cells{"[C1]", "climate change", "4", "kg CO2 eq/yr", "-"}));
    // Cells takes the column first, so this is the total of category 2.
    EXPECT_EQ(own.Cells[2][2], "undefined");
    // This says whether a total can still be made undefined. Category 1 has the value 4 to remove,
    // and category 2 has nothing left to remove.
    EXPECT_TRUE(familyenables(1, 1).totalundefined);
    EXPECT_FALSE(familyenables(1, 2).totalundefined);
    // Gamma: climate change by Europe 2000, 5e12 kg carbon dioxide x 1.
    const GridData set = categorytotalstable(3);
    EXPECT_EQ(set.ColCount(), 4);
    EXPECT_EQ(set.Cells[2][1], "5E12");
    // Values that come from a set can be neither edited nor removed in the family.
    EXPECT_FALSE(familyenables(3, 1).totaledit);
    EXPECT_FALSE(familyenables(3, 1).totalundefined);
}

TEST(TFamiliesForm, ATotalSetAsksBeforeTheFamilysOwnTotalsGo)
{
    FamiliesProject project;
    project.user.answerbutton(DialogButton::cancel);
    EXPECT_FALSE(settotalset(1, 1));
    EXPECT_EQ(project.user.texts(Shown::question).back(), "Loose original category totals?");
    EXPECT_EQ(total(1, 1), 4.0F);
    // From a set back to none asks nothing and keeps what the set gave.
    familydata->computenormalisationvalues(3);
    EXPECT_TRUE(settotalset(3, 0));
    EXPECT_EQ(total(3, 1), 5e12F);
    // The one question counted is the one from the cancelled call above.
    EXPECT_EQ(project.user.texts(Shown::question).size(), 1U);
}

TEST(TFamiliesForm, EditAndUndefinedStoreNoDistributionForZero)
{
    FamiliesProject project;
    ValueEditorFields fields = familyvaluefields(1, FamilyValue::weight, 2);
    EXPECT_EQ(fields.flowtext, "resource depletion");
    EXPECT_EQ(fields.value, 3.0F);
    // A zero value is stored together with a normal distribution and a spread. The store has to
    // drop the distribution, because a zero stands for undefined and has no spread.
    fields.value = 0;
    fields.distribution = 1;
    fields.parameter = 0.3F;
    storefamilyvalue(1, FamilyValue::weight, 2, fields);
    EXPECT_EQ(familydata->weightmatrixdistr.getelement(1, 2), 0U);
    project.user.answerbutton(DialogButton::ok);
    EXPECT_TRUE(undefinefamilyvalue(1, FamilyValue::total, 1));
    EXPECT_EQ(project.user.texts(Shown::question).back(), "Remove total for climate change?");
    EXPECT_EQ(total(1, 1), 0.0F);
}

TEST(TFamiliesForm, DeleteAsksForAFamilyInUseAndShowsTheNextOne)
{
    FamiliesProject project;
    project.user.answerbutton(DialogButton::cancel);
    // The result is the family to show next, or -1 when the user refuses, in which case the list
    // keeps its three families.
    EXPECT_EQ(deletefamily(3), -1);
    EXPECT_EQ(project.user.texts(Shown::question).back(), "Family [F3] is in use. Delete anyhow?");
    EXPECT_EQ(families->count, 3);
    EXPECT_EQ(deletefamily(2), 2);   // no selected category: no question; Gamma moves up
    EXPECT_EQ(project.user.texts(Shown::question).size(), 1U);
    // Gamma is number 2 by now and has a selected category, so this deletion asks again.
    project.user.answerbutton(DialogButton::ok);
    EXPECT_EQ(deletefamily(2), 1);   // the last of the list: back to the first
    project.user.answerbutton(DialogButton::ok);
    // With the last family gone there is nothing to show, and the result is 0.
    EXPECT_EQ(deletefamily(1), 0);
    EXPECT_TRUE(status->modified);
    // Family 0 stands for an empty list: creating a family must stay possible while the commands
    // that need one are off.
    const FamilyEnables none = familyenables(0, 1);
    EXPECT_TRUE(none.newfamily);
    EXPECT_FALSE(none.copy || none.remove || none.locked || none.print || none.familylist);
}

TEST(TFamiliesForm, ACopyKeepsWithoutWeightingButNotTheLock)
{
    FamiliesProject project;
    families->item(1).withoutweighting = 1;
    families->item(1).locked = 1;
    const std::int32_t copy = copyfamily(1, {"Copy of Alpha", true, true});
    // Three families exist, so a copy is appended as number 4.
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(families->item(copy).name, "Copy of Alpha");
    EXPECT_EQ(families->item(copy).withoutweighting, 1);
    EXPECT_EQ(families->item(copy).locked, 0);
    EXPECT_EQ(weight(copy, 2), 3.0F);
    // The selection travels with the values. The next test copies without them and finds nothing
    // selected.
    EXPECT_EQ(familydata->selectedcategorycount(copy), 2);
}

// Regression: a copy without its values took the flags but kept weights of 0 (undefined) under
// "equal weights", and totals of 0 under "without normalisation".
TEST(TFamiliesForm, ACopyWithoutValuesHoldsWhatItsFlagsGive)
{
    FamiliesProject project;
    // The flags are set directly rather than through the functions that overwrite the values, so
    // the original still holds its own numbers. The ones found in the copy must therefore come
    // from the flags, and for unselected categories too.
    families->item(1).withoutnormalisation = 1;
    families->item(1).equalweights = 1;
    const std::int32_t copy = copyfamily(1, {"Copy of Alpha", true, false});
    EXPECT_EQ(families->item(copy).equalweights, 1);
    EXPECT_EQ(familydata->selectedcategorycount(copy), 0);
    for (const std::int32_t c : {1, 2, 3}) {
        EXPECT_EQ(total(copy, c), 1.0F);
        EXPECT_EQ(weight(copy, c), 1.0F);
    }
    // Without the flags nothing is made up.
    families->item(1).withoutnormalisation = 0;
    families->item(1).equalweights = 0;
    // The same copy with the flags off keeps 0, which stands for undefined.
    const std::int32_t plain = copyfamily(1, {"Plain copy", true, false});
    EXPECT_EQ(total(plain, 1), 0.0F);
    EXPECT_EQ(weight(plain, 1), 0.0F);
}

TEST(TFamiliesForm, ALockedFamilyOffersOnlyItsLockAndTheFamilyCommands)
{
    FamiliesProject project;
    families->item(1).locked = 1;
    const FamilyEnables on = familyenables(1, 1);
    // The conditions are joined by "or", so a single command left enabled fails the check.
    EXPECT_FALSE(on.edits || on.remove || on.flags || on.selectfamily || on.selection || on.totaledit ||
                 on.weightedit || on.addto || on.today);
    EXPECT_TRUE(on.locked && on.lockedchecked && on.newfamily);
    // Turns off family editing for the whole project until the end of the test, when the old value
    // returns.
    const ScopedValue lock(protection.editfamilies, false);
    // The family's own lock is cleared, so the refusals below come from the project setting alone.
    // The lock box still shows checked, although this family is not locked.
    families->item(1).locked = 0;
    const FamilyEnables projectlock = familyenables(1, 1);
    EXPECT_FALSE(projectlock.locked || projectlock.newfamily || projectlock.totalset || projectlock.edits);
    EXPECT_TRUE(projectlock.lockedchecked);
}

TEST(TFamiliesForm, TypingALetterShowsTheNextFamilyWithThatInitial)
{
    FamiliesProject project;
    EXPECT_EQ(nextfamilybyinitial(1, 'G'), 3);
    // The search does not wrap around: Alpha is family 1, before the current one, so the answer
    // stays at 3.
    EXPECT_EQ(nextfamilybyinitial(3, 'A'), 3);
}

TEST(TFamiliesForm, TheOutputLeavesOutTheSectionsAFlagRemoves)
{
    FamiliesProject project;
    families->item(1).withoutweighting = 1;
    RecordingSink sink;
    familyoutput(sink, 1, true);
    // Takes the first five lines as the heading block. The date is read from the family itself, so
    // the test does not depend on the day it runs.
    const std::vector<std::string> head(sink.lines.begin(), sink.lines.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"Family = Alpha", "Description = ", "Author = anonymous",
                                              "Date = " + families->item(1).date, "<end>"}));
    EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), "climate change\tyes"), sink.lines.end());
    // A category that is not selected is printed with its bare name, without the tab and "yes" of
    // a selected one.
    EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), "acidification"), sink.lines.end());
    EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), "Category totals"), sink.lines.end());
    EXPECT_EQ(std::find(sink.lines.begin(), sink.lines.end(), "Category weights"), sink.lines.end());
    families->item(1).withoutnormalisation = 1;
    families->item(1).withoutweighting = 0;
    RecordingSink other;
    familyoutput(other, 1, true);
    EXPECT_EQ(std::find(other.lines.begin(), other.lines.end(), "Category totals"), other.lines.end());
    // The weights now close the output. The last line is the weight 3 of category 2, with dashes
    // in the two columns after it.
    EXPECT_EQ(other.lines.back(), "[C2]\tresource depletion\t3\t-\t-");
}

}  // namespace
