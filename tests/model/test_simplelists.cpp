/*
 * Checks the simple lists (units, stages, classes, compartments, regions and attributes) and what
 * their changes do to whatever refers to them. References are item numbers counted from 1, while
 * the items array counts from 0. A typical test names some items, fills Tthings lists whose fields
 * hold such numbers, then inserts, moves, deletes or purges in a simple list and compares the
 * fields afterwards. Each list passes its change on through the project's reference table, so the
 * users are adjusted, redirected or deleted without the test calling them.
 */
#include "model/simplelists.h"

#include "userlists.h"

#include <gtest/gtest.h>

namespace {

using Refs = std::vector<std::int32_t>;
using Shown = ScriptedUiServices::Shown;

// The users of the simple lists as the main lists will hold them: flows first (units,
// classes, regions), then processes (stages, regions), then categories (units, compartments).
struct Users : ProjectFixture {
    // The base fixture is built before these members and destroyed after them, so the project's
    // reference table exists for as long as they do.
    Tthings flows{project.references(), Referrer::economicflows};
    Tthings processes{project.references(), Referrer::processes};
    Tthings categories{project.references(), Referrer::categories};
};

// What every simple list says about itself, checked for each list the same way.
template <class List>
void checknouns(List& list, const char* noun, const char* label3, ScriptedUiServices& user)
{
    SCOPED_TRACE(noun);
    const std::string word(noun);
    // Gives the items "-", "a" and "b", so item 3 is "b" in the checks below.
    nameitems(list, 3);
    EXPECT_EQ(list.getdisplayname(0), "new " + word);
    EXPECT_EQ(list.getdisplayname(3), std::string(label3) + " b");   // labels are on by default
    programsettings->includelabels = false;
    EXPECT_EQ(list.getdisplayname(3), "b");
    EXPECT_EQ(list.getdisplayname(0), "new " + word);
    // Turned on again because the same settings serve the next list, whose labels are checked
    // first.
    programsettings->includelabels = true;

    // Drops earlier messages, so the comparison below proves that each failed lookup shows exactly
    // one, in order of the calls.
    user.shown.clear();
    EXPECT_EQ(list.getname(7), "?");
    EXPECT_EQ(list.getdisplayname(-1), "?");   // every name getter, not only getname
    EXPECT_EQ(user.texts(Shown::information),
              (std::vector<std::string>{"Cannot find " + word + " 7", "Cannot find " + word + " -1"}));

    // The answer has to be queued before edititem asks for it; the prompt then names the item by
    // its label, not by its current name.
    user.answertext("renamed");
    EXPECT_TRUE(list.edititem(3));
    EXPECT_EQ(user.shown.back().text, "Edit " + word + " " + label3);
    EXPECT_EQ(list.getname(3), "renamed");
}

}  // namespace

TEST(Tunits, FreshListsHoldTheNoneItemAndTheAttributesNothing)
{
    ProjectFixture f;
    struct State { std::int32_t count, capacity; std::string first; };
    const auto state = [](const auto& list) {
        // The lists differ in type, so this reduces each to plain values. The first name is read
        // only when there is an item, since items[0] of an empty list does not exist.
        return State{list.count, list.capacity, list.count > 0 ? list.items[0].name : ""};
    };
    for (const State& s : {state(*units), state(*stages), state(*klasses), state(*compartments), state(*regions)}) {
        EXPECT_EQ(s.count, 1);
        EXPECT_EQ(s.capacity, 1);
        EXPECT_EQ(s.first, "-");
    }
    EXPECT_EQ(attributes->count, 0);
    EXPECT_EQ(units->findoradd("-"), 1);
    EXPECT_EQ(units->count, 1);
}

TEST(Tunits, EachListNamesItselfInLabelsMessagesAndPrompts)
{
    ProjectFixture f;
    checknouns(*units, "unit", "[U3]", f.user);
    checknouns(*stages, "stage", "[S3]", f.user);
    checknouns(*klasses, "class", "[K3]", f.user);
    checknouns(*compartments, "compartment", "[M3]", f.user);
    checknouns(*regions, "region", "[R3]", f.user);
    // One answer was queued per list, so nothing left over means that each edit asked exactly
    // once.
    EXPECT_EQ(f.user.pending(), 0U);
}

TEST(Tunits, FindOrAddTakesTheLastExactMatchElseAppendsGrowingByOne)
{
    ProjectFixture f;
    EXPECT_EQ(units->findoradd("kg"), 2);
    EXPECT_EQ(units->capacity, 2);
    EXPECT_EQ(units->findoradd("MJ"), 3);
    EXPECT_EQ(units->findoradd("kg"), 2);
    // Index 2 is item 3, until now "MJ", so items 2 and 3 both read "kg" from here on.
    units->items[2].name = "kg";
    EXPECT_EQ(units->findoradd("kg"), 3);   // two share the name: the higher number
    EXPECT_EQ(units->findoradd("KG"), 4);   // letter case counts
    EXPECT_EQ(units->capacity, 4);
    EXPECT_EQ(status->modified, false);     // the lists leave marking to their callers
}

TEST(Tunits, EditItemWithCancelChangesNothing)
{
    ProjectFixture f;
    nameitems(*units, 2);
    f.user.answercancel();
    EXPECT_FALSE(units->edititem(2));
    EXPECT_EQ(units->getname(2), "a");
    EXPECT_FALSE(status->modified);
    f.user.answertext("kg");
    EXPECT_TRUE(units->edititem(2));
    EXPECT_TRUE(status->modified);
    EXPECT_FALSE(status->backedup);
    // An edit outside the list raises an error, unlike the name getters, which show a message and
    // return "?".
    EXPECT_THROW(units->edititem(3), ERangeError);
}

TEST(Tunits, DeletingAUnitDeletesOrRedirectsEveryUserInOrder)
{
    Users f;
    nameitems(*units, 6);
    // The units are "-", a, b, c, d, e. Deleting unit 2 removes flows 1 and 3, and the others drop
    // by one: 5, 5, 3 become 4, 4, 2.
    f.flows.fill({2, 5, 2, 5, 3}, &Tthing::unit);
    f.categories.fill({5, 2}, &Tthing::unit);
    for (std::int32_t u : {2, 5}) {
        attributes->insertitem(attributes->count + 1);
        attributes->items[attributes->count - 1].unit = u;
    }
    units->deleteitem(2, 0);
    EXPECT_EQ(f.flows.column(&Tthing::unit), (Refs{4, 4, 2}));   // a flow after a deleted one too
    EXPECT_EQ(f.categories.column(&Tthing::unit), (Refs{4}));
    ASSERT_EQ(attributes->count, 1);
    // The attribute on unit 2 went with it. The other still names "d", which has moved from number
    // 5 to 4.
    EXPECT_EQ(attributes->getunitname(1), "d");

    units->deleteitem(4, 2);   // "d" goes, its users take "b" (item 2)
    EXPECT_EQ(f.flows.column(&Tthing::unit), (Refs{2, 2, 2}));
    EXPECT_EQ(attributes->getunitname(1), "b");
    // Three flows, one category and one attribute: uses are added up over all kinds of user.
    EXPECT_EQ(units->countuses(2), 5);
}

TEST(Tstages, InsertingAStageKeepsProcessesOnTheirStages)
{
    Users f;
    nameitems(*stages, 4);
    f.processes.fill({1, 2, 3, 4}, &Tthing::stage);
    stages->insertitem(2);
    EXPECT_EQ(f.processes.column(&Tthing::stage), (Refs{1, 3, 4, 5}));
    // Stage 3 is the former stage 2, moved up by the insertion, so it is thing 2 that goes and the
    // stages 4 and 5 become 3 and 4.
    stages->deleteitem(3, 0);
    EXPECT_EQ(f.processes.column(&Tthing::stage), (Refs{1, 3, 4}));
    EXPECT_EQ(f.processes.names(), (std::vector<std::string>{"thing 1", "thing 3", "thing 4"}));
}

TEST(Tklasses, MovingAClassKeepsFlowsOnTheirClass)
{
    Users f;
    nameitems(*klasses, 5);
    f.flows.fill({2, 3, 4, 5}, &Tthing::klass);
    // The moved class goes from 2 to 4, and those it passes each step down: 3 to 2 and 4 to 3.
    // Class 5 lies outside the range and keeps its number.
    klasses->moveitem(2, 4);
    EXPECT_EQ(f.flows.column(&Tthing::klass), (Refs{4, 2, 3, 5}));
    klasses->moveitem(4, 2);
    EXPECT_EQ(f.flows.column(&Tthing::klass), (Refs{2, 3, 4, 5}));
    klasses->deleteitem(5, 0);
    EXPECT_EQ(f.flows.count, 3);
}

TEST(Tcompartments, DeletingACompartmentDeletesItsFlowsOnly)
{
    Users f;
    nameitems(*compartments, 4);
    f.categories.fill({1, 3, 4, 3}, &Tthing::compartment);
    compartments->deleteitem(3, 0);
    // The 3 left here is the former compartment 4; both things that used the deleted compartment
    // are gone.
    EXPECT_EQ(f.categories.column(&Tthing::compartment), (Refs{1, 3}));
    EXPECT_EQ(f.categories.names(), (std::vector<std::string>{"thing 1", "thing 3"}));
}

TEST(Tregions, DeletingARegionRedirectsUsersAndTheDefaultRegion)
{
    Users f;
    nameitems(*regions, 7);
    f.flows.fill({3, 7, 5}, &Tthing::region);
    f.processes.fill({3, 1}, &Tthing::region);
    // The default region is a single number in the project, yet it follows changes and counts as a
    // use just as a field of a list does.
    projectdata->defaultregion = 7;
    regions->deleteitem(3, 5);   // the users of 3 land on 4, the same region as 5 before
    EXPECT_EQ(f.flows.column(&Tthing::region), (Refs{4, 6, 4}));
    EXPECT_EQ(f.processes.column(&Tthing::region), (Refs{4, 1}));
    EXPECT_EQ(projectdata->defaultregion, 6);
    EXPECT_EQ(regions->countuses(6), 2);   // one flow and the default region

    // The flow on region 6 is deleted with it, but the default region has no item to delete and so
    // needs a number to fall back on.
    regions->deleteitem(6, 0);   // the default region goes: it falls back to region 1
    EXPECT_EQ(projectdata->defaultregion, 1);
    EXPECT_EQ(f.flows.column(&Tthing::region), (Refs{4, 4}));

    regions->insertitem(2);
    EXPECT_EQ(f.flows.column(&Tthing::region), (Refs{5, 5}));
    regions->moveitem(5, 2);
    EXPECT_EQ(f.flows.column(&Tthing::region), (Refs{2, 2}));
    EXPECT_EQ(projectdata->defaultregion, 1);
}

TEST(Tregions, PurgeKeepsTheDefaultRegionAndItemOne)
{
    Users f;
    nameitems(*regions, 5);
    f.flows.fill({3}, &Tthing::region);
    projectdata->defaultregion = 5;
    // Only "a" and "c" go: item 1 always stays, "b" has a flow and "d" is the default. The
    // remaining numbers close up, 3 to 2 and 5 to 3.
    regions->purgeunused();
    ASSERT_EQ(regions->count, 3);
    EXPECT_EQ(regions->getname(2), "b");
    EXPECT_EQ(regions->getname(3), "d");
    EXPECT_EQ(f.flows.column(&Tthing::region), (Refs{2}));
    EXPECT_EQ(projectdata->defaultregion, 3);
    EXPECT_TRUE(status->modified);
    regions->clear();
    EXPECT_EQ(projectdata->defaultregion, 1);
}

TEST(Tattributes, StartEmptyNameThemselvesAndTakeTheirUnitFromTheDialog)
{
    ProjectFixture f;
    nameitems(*units, 3);
    EXPECT_EQ(attributes->findoradd("density"), 1);
    EXPECT_EQ(attributes->item(1).unit, 1);
    EXPECT_EQ(attributes->getdisplayname(1), "[B1] density");
    EXPECT_EQ(attributes->getdisplayname(0), "new attribute");
    EXPECT_EQ(attributes->getunitname(1), "-");

    std::string caption;
    // Takes the place of the dialog. Its unit position counts from 0 while unit numbers count from
    // 1, so unit 1 arrives as 0 and the answer 2 stands for unit 3, "b".
    seteditattributedialog([&](const std::string& c, std::string& name, std::int32_t& unitposition) {
        caption = c;
        EXPECT_EQ(unitposition, 0);
        name = "mass";
        unitposition = 2;
        return true;
    });
    EXPECT_TRUE(attributes->edititem(1));
    // The handler refers to the local caption, so it must be removed before this test returns.
    seteditattributedialog({});
    EXPECT_EQ(caption, "Edit attribute [B1]");
    EXPECT_EQ(attributes->getname(1), "mass");
    EXPECT_EQ(attributes->getunitname(1), "b");
    EXPECT_TRUE(status->modified);

    f.user.shown.clear();
    EXPECT_EQ(attributes->getunitname(2), "?");
    EXPECT_EQ(f.user.texts(Shown::information), (std::vector<std::string>{"Cannot find attribute 2"}));

    attributes->clear();
    EXPECT_EQ(attributes->count, 0);
}

namespace {
void setvalues(Tthings& flows, std::int32_t k, const std::vector<float>& values)
{
    // Element numbers start at 1, hence j + 1: the first value belongs to attribute 1.
    for (std::size_t j = 0; j < values.size(); ++j)
        flows.item(k).attributevalues.setelement(static_cast<std::uint32_t>(j + 1), values[j]);
}
using Values = std::vector<float>;
}  // namespace

TEST(Tattributes, EveryFlowValueStaysWithItsAttribute)
{
    Users f;
    for (const char* name : {"a", "b", "c"}) attributes->findoradd(name);
    f.flows.fill({1, 1, 1}, &Tthing::unit);
    setvalues(f.flows, 1, {1, 2, 0});
    setvalues(f.flows, 2, {0, 5, 7});
    setvalues(f.flows, 3, {0, 0, 9});

    attributes->insertitem(2);   // a full vector grows by one to take the new value 0
    EXPECT_EQ(f.flows.values(1), (Values{1, 0, 2, 0}));
    EXPECT_EQ(f.flows.values(3), (Values{0, 0, 0, 9}));
    attributes->moveitem(2, 4);
    EXPECT_EQ(f.flows.values(2), (Values{0, 5, 7, 0}));
    // Attribute 4 is the one inserted above, and every flow holds 0 for it. A value of 0 is not a
    // use, so deleting it without a replacement costs no flow.
    attributes->deleteitem(4, 0);   // nobody uses it: no flow goes
    EXPECT_EQ(f.flows.count, 3);
    EXPECT_EQ(f.flows.values(1), (Values{1, 2, 0}));

    // Attribute 2 of three goes with replacement 3: its values replace those of 3, which
    // becomes attribute 2.
    attributes->deleteitem(2, 3);
    EXPECT_EQ(f.flows.values(1), (Values{1, 2}));
    EXPECT_EQ(f.flows.values(2), (Values{0, 5}));
    // Flow 3 had 0 for the deleted attribute, and a 0 does not overwrite: it keeps its 9. In flow
    // 2 the 5 did replace the 7.
    EXPECT_EQ(f.flows.values(3), (Values{0, 9}));
    EXPECT_EQ(attributes->getname(2), "c");
    EXPECT_EQ(attributes->countuses(1), 1);
    EXPECT_EQ(attributes->countuses(2), 3);

    attributes->deleteitem(1, 0);   // without a replacement its flows go
    EXPECT_EQ(f.flows.names(), (std::vector<std::string>{"thing 2", "thing 3"}));
    EXPECT_EQ(f.flows.values(1), (Values{5}));

    attributes->findoradd("unused");
    attributes->insertitem(1);
    // The list is now "new attribute", "c" and "unused". The last has no values and goes, while
    // "c" is kept by the 5 and the 9.
    attributes->purgeunused();      // item 1 stays, in the attribute list too
    EXPECT_EQ(attributes->count, 2);
    EXPECT_EQ(attributes->getname(1), "new attribute");
}

TEST(Tattributes, DeletingAUnitCascadesThroughItsAttributesToTheirFlows)
{
    Users f;
    nameitems(*units, 3);
    attributes->findoradd("x");
    attributes->findoradd("y");
    attributes->item(1).unit = 2;
    attributes->item(2).unit = 3;
    f.flows.fill({1, 3, 1}, &Tthing::unit);
    // Flow 1 has a value only for "y" and flow 2 only for "x"; flow 3 is given none.
    setvalues(f.flows, 1, {0, 4});
    setvalues(f.flows, 2, {3, 0});
    units->deleteitem(2, 0);
    ASSERT_EQ(attributes->count, 1);
    EXPECT_EQ(attributes->getname(1), "y");
    EXPECT_EQ(attributes->item(1).unit, 2);
    // Flow 2 is on unit 3, not the deleted one. It goes because unit 2 takes "x" along, and "x"
    // takes the flow that has a value for it.
    EXPECT_EQ(f.flows.names(), (std::vector<std::string>{"thing 1", "thing 3"}));
    EXPECT_EQ(f.flows.values(1), (Values{4}));
    EXPECT_EQ(f.flows.values(2), (Values{0}));
}
