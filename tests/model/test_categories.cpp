/*
 * Checks that the lists of families, total sets and categories keep the project consistent when
 * items are inserted, moved, deleted or purged. Other data refer to these items by number, counted
 * from 1 with 0 for none, or by matrix row and column, so a change to a list has to renumber those
 * references and shift the tables along. The tests fill the lists, make one change and read the
 * references back. Names, lookup and the metadata record of a category are covered too.
 */
#include "model/categories.h"

#include "mainlistfixture.h"

namespace {

using Categories = MainListFixture;

// Gives the total set number of the families in list order, so one comparison shows the effect of
// a change on all of them.
std::vector<std::int32_t> totalsets()
{
    std::vector<std::int32_t> sets;
    for (std::int32_t k = 1; k <= families->count; ++k) sets.push_back(families->items[k - 1].totalset);
    return sets;
}

}  // namespace

TEST_F(Categories, FamiliesKeepNormalisingByTheSameTotalSet)
{
    add(*totals, 3);
    add(*families, 4);
    const std::int32_t start[] = {1, 2, 3, 0};
    for (std::int32_t k = 0; k < 4; ++k) families->items[k].totalset = start[k];

    // Moving 1 to 3 pulls sets 2 and 3 down by one. The last family has 0, no total set, and must
    // not be renumbered.
    totals->moveitem(1, 3);   // sets 1, 2, 3 are now 3, 1, 2
    EXPECT_EQ(totalsets(), (std::vector<std::int32_t>{3, 1, 2, 0}));
    // The new set takes number 2, so references from 2 upwards rise by one: 3 becomes 4, 2 becomes
    // 3, and 1 stays.
    totals->insertitem(2);
    EXPECT_EQ(totalsets(), (std::vector<std::int32_t>{4, 1, 3, 0}));
    // The reference to the deleted set becomes 0 and the higher one closes the gap, 4 to 3.
    totals->deleteitem(3);   // the family on it normalises by its own values again
    EXPECT_EQ(totalsets(), (std::vector<std::int32_t>{3, 1, 0, 0}));
    // A family's total set is not a use of it: only totals with entries are kept.
    totals->purgeunused();
    EXPECT_EQ(totals->count, 0);
    EXPECT_EQ(totalsets(), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

// The current family is stored as a number, so it has to follow its family through list changes.
// The rows of the weights and of the category selection must move with it.
TEST_F(Categories, TheCurrentFamilyAndTheFamilyRowsFollowTheFamilyList)
{
    add(*categories, 2);
    add(*families, 4);
    EXPECT_EQ(familydata->weightmatrix.usedrows, 4u);
    EXPECT_EQ(familydata->weightmatrix.usedcolumns, 2u);
    // Giving row f the weight f makes a shifted row recognisable: after family 2 is deleted, row 2
    // must hold the 3 of the old third family.
    for (std::uint32_t f = 1; f <= 4; ++f) familydata->weightmatrix.setelement(f, 2, static_cast<float>(f));
    familydata->categoryselect.setelement(3, 1, true);
    familydata->currentfamily = 4;
    families->deleteitem(2);
    EXPECT_EQ(familydata->currentfamily, 3);
    EXPECT_EQ(names(*families), (std::vector<std::string>{"x1", "x3", "x4"}));
    EXPECT_EQ(at(familydata->weightmatrix, 2, 2), 3.0F);
    // The row has both a weight and a selected category, yet this counts as one use.
    EXPECT_EQ(families->countuses(2), 1);
    EXPECT_EQ(familydata->selectedcategorycount(2), 1);

    struct Step { std::int32_t current; char what; std::int32_t from, to, expected; };
    // With family 2 current, deleting it leaves none current (0), moving 1 to 3 pulls it down to
    // 1, and inserting at 2 pushes it up to 3.
    const Step steps[] = {{2, 'd', 2, 0, 0}, {2, 'm', 1, 3, 1}, {2, 'i', 2, 0, 3}};
    // The list is filled up to three families before a step, because the deletion leaves two and
    // the move needs a third position.
    for (const Step& s : steps) {
        while (families->count < 3) families->insertitem(families->count + 1);
        familydata->currentfamily = s.current;
        if (s.what == 'd') families->deleteitem(s.from);
        if (s.what == 'm') families->moveitem(s.from, s.to);
        if (s.what == 'i') families->insertitem(s.from);
        EXPECT_EQ(familydata->currentfamily, s.expected) << s.what;
    }
}

TEST_F(Categories, FindOrAddAndDisplayNames)
{
    EXPECT_EQ(families->findoradd("method A"), 1);
    families->items[0].totalset = 0;
    EXPECT_EQ(families->findoradd("method A"), 1);
    EXPECT_EQ(families->findoradd("method B"), 2);
    EXPECT_EQ(families->count, 2);
    EXPECT_EQ(families->items[1].unit, 1);
    EXPECT_EQ(families->getdisplayname(2), "[F2] method B");

    nameitems(*regions, 2);
    // The default region has to be set before the items are added, since they take their region
    // code from it when created.
    project.defaultregion = 2;
    add(*categories, 1, "acidification ");
    add(*totals, 1, "Europe ");
    EXPECT_EQ(categories->getdisplayname(1), "[C1] acidification 1[a]");
    EXPECT_EQ(totals->getdisplayname(1), "[T1] Europe 1");
    EXPECT_EQ(totals->getfullname(1), "Europe 1[a]");
    // The name exists, but under the code [a], so a search with another code finds nothing and
    // gives 0.
    EXPECT_EQ(categories->findbynameandcode("acidification 1", ""), 0);
}

// A category is a row in one table and a column in others, so adding or moving one has to change
// both directions alike.
TEST_F(Categories, CategoriesAreRowsOfTheFactorsAndColumnsOfTheFamilyTables)
{
    add(*environmentalflows, 6);
    add(*families, 2);
    add(*categories, 1);
    EXPECT_EQ(categorydata->cmatrix.usedrows, 1u);
    EXPECT_EQ(categorydata->cmatrix.usedcolumns, 6u);
    EXPECT_EQ(familydata->totalmatrix.usedcolumns, 1u);
    add(*categories, 2);
    categorydata->cmatrix.setelement(3, 2, -1);
    familydata->categoryselect.setelement(2, 3, true);
    // The factor -1 must go from row 3 to row 1, and the selection of family 2 from column 3 to
    // column 1.
    categories->moveitem(3, 1);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 2), -1.0F);
    EXPECT_TRUE(familydata->categoryselect.getelement(2, 1));
    EXPECT_EQ(categories->countuses(1), 1);
    // The two categories without entries go, and the family tables lose their columns with them.
    categories->purgeunused();
    EXPECT_EQ(categories->count, 1);
    EXPECT_EQ(familydata->totalmatrix.usedcolumns, 1u);
    project.checkmemory(false);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::text).empty());
}

TEST_F(Categories, MetaInformationOfACategoryIsEcoSpoldOnly)
{
    nameitems(*units, 2);
    units->items[1].name = "kg CO2-eq";
    add(*categories, 2, "climate change ");
    Tcategory& category = categories->items[1];
    category.unit = 2;
    category.description = "100 years";
    category.date = "2021-03-04";
    EXPECT_EQ(categories->getsourceid(2), "");

    categories->newmetainformation(2, metaformat_ecospold);
    categories->fillmetainformation(2);
    ASSERT_TRUE(category.metainformation1);
    // The reference points into the record the category holds, so it must not be used after
    // `disposemetainformation`.
    TCategoryMetaInformation1& record = *category.metainformation1;
    EXPECT_EQ(record.number, 2);   // the category has no number of its own
    EXPECT_EQ(record.name, "climate change 2");
    EXPECT_EQ(record.unit, "kg CO2-eq");
    EXPECT_EQ(record.generalComment, "100 years");
    EXPECT_EQ(record.location, "-");
    EXPECT_EQ(record.datasetinformation.type, 4);
    EXPECT_EQ(record.datasetinformation.timestamp, "2021-03-04");
    category.number = 31;
    // A second fill updates the same record, and a number of the category's own now replaces its
    // list position 2.
    categories->fillmetainformation(2);
    EXPECT_EQ(record.number, 31);

    categories->disposemetainformation(2);
    EXPECT_EQ(category.metaformat, metaformat_none);
    EXPECT_FALSE(category.metainformation1);
    // There is no ELCD record of a category: the format is set and nothing else.
    categories->newmetainformation(2, metaformat_elcd);
    categories->fillmetainformation(2);
    EXPECT_EQ(category.metaformat, metaformat_elcd);
    EXPECT_FALSE(category.metainformation1);
    // A format number outside the known ones is refused with an exception instead of being stored.
    EXPECT_THROW(categories->newmetainformation(2, 3), ERangeError);
}
