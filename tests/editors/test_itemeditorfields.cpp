// The Name page of the item editor on the steel project: what each kind shows, what the fields
// hold, and the stores: text fields, the "new ..." entries, the lock, the costs and the
// meta-information format with its questions.
#include "editors/itemeditorfields.h"

#include "model/metainfo.h"
#include "model/status.h"
#include "tests/editors/editorproject.h"
#include "toolkit/numtext.h"

#include <gtest/gtest.h>

namespace {

using editortest::position;

// The fixture gives each test a newly built project, because GoogleTest constructs a fresh fixture
// object every time. The tests then reach the data through globals such as processes, units and
// status rather than through the member project.
struct NamePageFields : ::testing::Test {
    EditorProject project;
    // Bound to a member of project, so it has to stay declared after it: members are initialised
    // in declaration order.
    ScriptedUiServices& user = project.user;
};

TEST_F(NamePageFields, LayoutPerKindAndDetails)
{
    // Every row of the table is taken with this switch on, so the costs and value added expected
    // below say nothing about the layout without it.
    projectdata->financialeconomicflows = true;
    struct Case {
        char kind;
        bool details;
        // code, properties, stage, placement, meta-information, diagnostics, value added,
        // balance, connections, direction, reference, costs
        std::array<bool, 12> shown;
    };
    // The twelve flags are read by position. For 'I' with details the fifth is false, so
    // meta-information is hidden, and the twelfth is true, so the costs are shown. The two rows
    // for 'A' differ only in the ninth flag: the connections need the details.
    const Case cases[] = {
        {'A', true, {false, false, false, false, false, true, false, false, true, false, true, true}},
        {'A', false, {false, false, false, false, false, true, false, false, false, false, true, true}},
        {'P', true, {true, true, true, true, true, true, true, true, true, false, false, false}},
        {'P', false, {false, false, false, false, false, true, false, false, false, false, false, false}},
        {'I', true, {true, true, true, true, false, true, false, true, true, false, false, true}},
        {'C', false, {false, true, false, false, false, true, false, false, false, true, false, false}},
        {'C', true, {true, true, false, true, true, true, false, false, false, true, false, false}},
        {'T', true, {false, false, false, true, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // A mismatch in any row is reported at the same EXPECT line, so the trace names the kind
        // and the details switch.
        SCOPED_TRACE(std::string(1, c.kind) + (c.details ? " details" : ""));
        const NamePageLayout l = namepagelayout(c.kind, c.details);
        // The order must match the list at Case::shown. All members are converted to bool, so two
        // swapped entries would compile and compare the wrong parts.
        const std::array<bool, 12> shown{l.code,        l.properties, l.stage,   l.placement,
                                         l.metainformation, l.diagnostics, l.valueadded, l.balance,
                                         l.connections, l.direction,  l.reference, l.financial};
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(NamePageFields, ProcessPageHoldsItsFieldsAndDiagnostics)
{
    // Items refer to each other by indices from 1, while the page holds list positions from 0.
    // Region 2 therefore comes back as page.region 1.
    processes->items[0].region = 2;
    NamePage page = buildnamepage(position('P', 1), true);
    EXPECT_EQ(page.name, "steel making");
    // Nine units take positions 0 to 8. Position 9, where another kind could have its new-unit
    // entry, is refused by storeunit in a later test.
    EXPECT_EQ(page.units.size(), 9U);   // the time and area units, no new-unit entry
    EXPECT_EQ(page.units[8], "ha*yr");
    EXPECT_EQ(page.unit, 0);
    EXPECT_EQ(page.stages, (std::vector<std::string>{"-", "production", "use", "new stage ..."}));
    EXPECT_EQ(page.stage, 1);
    EXPECT_EQ(page.regions.back(), "new region ...");
    EXPECT_EQ(page.region, 1);
    EXPECT_EQ(page.function, "steel");
    // Costs of the entries: 2 kWh x 0.1 + 1 kg coal x 0.2 + 0.2 of the power sector x 1.
    EXPECT_EQ(page.valueadded, "-0.6");
    EXPECT_EQ(page.valueaddedunit, "EUR");
    EXPECT_EQ(page.balance, "not OK");
    EXPECT_TRUE(page.balanceview);
    // Three economic flows go in (G2, G3, G6) and two come out (G1, W4). The input from industry
    // I1 is left out until blockA22 is set, which turns 3 into 4.
    EXPECT_EQ(page.connections, "3+2");
    projectdata->blockA22 = true;   // the industry input counts as an input too
    // The first page was filled before the switch changed and keeps its old text, so a second one
    // is built to see the effect.
    EXPECT_EQ(buildnamepage(position('P', 1), true).connections, "4+2");
    EXPECT_EQ(page.metaformat, 0);
    EXPECT_FALSE(page.metaeditenabled);
    // Without details the format cannot be chosen for a process; a category in the next test keeps
    // it enabled even then.
    EXPECT_FALSE(buildnamepage(position('P', 1), false).metaformatenabled);
}

TEST_F(NamePageFields, OtherKindsHoldTheirOwnFields)
{
    // 0.08F is not exactly 0.08, so this price also checks that the page shows the short decimal
    // and not the digits of the nearest single.
    industries->items[0].price = 0.08F;
    const NamePage industry = buildnamepage(position('I', 1), true);
    // Unlike processes, industries choose from the project's own units, so their list ends with
    // the entry that adds one.
    EXPECT_EQ(industry.units.back(), "new unit ...");
    EXPECT_EQ(industry.unit, 3);   // kWh
    EXPECT_EQ(industry.costs, "0.08");
    EXPECT_EQ(industry.costsunit, "EUR/kWh");
    EXPECT_EQ(industry.function, "power sector");

    categories->items[1].number = 1234;
    const NamePage category = buildnamepage(position('C', 2), false);
    EXPECT_EQ(category.id, "1234");
    // Category 2 has entries on its resources side only. The direction follows from that, and the
    // emissions page is hidden with it.
    EXPECT_EQ(category.direction, directionchoice::resources);
    EXPECT_FALSE(category.directionenabled);   // read-only
    EXPECT_TRUE(category.metaformatenabled);   // the format stays readable
    EXPECT_EQ(category.pagevisible[at(FlowPage::emissions)], false);

    const NamePage mixed = buildnamepage(position('A', 3), true);
    EXPECT_EQ(mixed.reference, referencechoice::multipleflows);
    EXPECT_FALSE(mixed.referenceenabled);
    EXPECT_EQ(buildnamepage(position('A', 1), true).reference, referencechoice::singleoutflow);

    // With both switches on, the name comes from the alternative's flow: "steel" instead of the
    // stored "1 kg steel". A name made this way cannot be typed over, hence the disabled field.
    programsettings->automaticalternativenames = true;
    programsettings->alternativeflow = true;
    const NamePage automatic = buildnamepage(position('A', 1), true);
    EXPECT_EQ(automatic.name, "steel");
    EXPECT_FALSE(automatic.nameenabled);

    // A missing item is no error for the page builder: it returns a page with hasitems false and
    // neutral texts.
    const NamePage none = buildnamepage(position('T', 2), true);   // no total 2
    EXPECT_FALSE(none.hasitems);
    EXPECT_EQ(none.function, "-");
    EXPECT_EQ(none.name, "");
}

TEST_F(NamePageFields, TextStoresReachTheItemAndItsEcoSpoldRecord)
{
    // The record has to exist before the name is stored, since the test is about both copies of
    // the name changing together.
    processes->newmetainformation(1, metaformat_ecospold);
    ASSERT_TRUE(storetextfield(position('P', 1), TextField::name, "oxygen steel"));
    EXPECT_EQ(processes->items[0].name, "oxygen steel");
    EXPECT_EQ(processes->items[0].metainformation1->name, "oxygen steel");
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(storetextfield(position('T', 1), TextField::author, "Eurostat"));
    EXPECT_EQ(totals->items[0].author, "Eurostat");

    // The successful stores above have set the flag. It is cleared here so that the last check
    // shows that none of the three refused stores sets it again.
    status->modified = false;
    EXPECT_FALSE(storetextfield(position('T', 1), TextField::code, "X"));   // totals have no code
    EXPECT_FALSE(storetextfield(position('C', 3), TextField::name, "X"));   // no category 3
    // Indices start at 1, so 0 is refused just like an index past the end.
    EXPECT_FALSE(storetextfield(position('C', 0), TextField::name, "X"));
    EXPECT_FALSE(status->modified);
}

TEST_F(NamePageFields, TheNewEntryAddsAnItemNamedByTheUser)
{
    // Units "-", kg, MJ, kWh, kg CO2 eq: position 5 is "new unit ...".
    user.answertext("t");
    // The five units stand at positions 0 to 4, so 5 is the extra entry. The answer is queued
    // beforehand because storeunit asks for the name while it runs. The new unit becomes item 6,
    // and the category is given that index.
    ASSERT_TRUE(storeunit(position('C', 2), 5));
    EXPECT_EQ(units->count, 6);
    EXPECT_EQ(units->items[5].name, "t");
    EXPECT_EQ(categories->items[1].unit, 6);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::prompt), (std::vector<std::string>{"Edit unit [U6]"}));

    processes->newmetainformation(1, metaformat_ecospold);
    user.answertext("recycling");
    // Three stages fill positions 0 to 2, so 3 asks for a new one, which becomes item 4. The name
    // also goes into the category field of the EcoSpold record, which is why that record was made
    // first.
    ASSERT_TRUE(storestage(position('P', 1), 3));   // "-", production, use, new stage ...
    EXPECT_EQ(processes->items[0].stage, 4);
    EXPECT_EQ(processes->items[0].metainformation1->category, "recycling");

    status->modified = false;
    // Position 0 stands for region 1, which the total already has. An unchanged choice returns
    // false and leaves the project unmodified.
    EXPECT_FALSE(storeregion(position('T', 1), 0));   // the region it has: no edit
    EXPECT_FALSE(status->modified);
    ASSERT_TRUE(storeregion(position('T', 1), 1));
    EXPECT_EQ(totals->items[0].region, 2);
    EXPECT_FALSE(storeunit(position('P', 1), 9));   // no tenth process unit
    // Alternatives have no region, so the store is refused whatever the position.
    EXPECT_FALSE(storeregion(position('A', 1), 0));
    // Both queued answers were used, and the refused stores did not need one.
    EXPECT_EQ(user.pending(), 0U);
}

// A recycling sector whose only number is the spread of a purchase of 0 (normal, sd 0.3 kg):
// from kg to t the unit change asks the factor and the spread follows (0.0003 t).
TEST_F(NamePageFields, AnIndustrysUnitChangeScalesASpreadOnAnAmountOf0)
{
    // The names are added after the two industries of the project, so recycling is industry 3 and
    // items[2].
    editortest::addnames(*industries, {"recycling"});
    industries->items[2].unit = 2;   // kg
    // Only the distribution code and the spread are set for industry 3 in process 1; the amount in
    // hmatrix stays 0. A unit change that looked for nonzero amounts alone would pass this element
    // by and leave 0.3 standing for tonnes.
    processdata->hmatrixdistr.setelement(3, 1, 1);
    processdata->hmatrixunc.setelement(3, 1, 0.3F);
    // The change unit dialog, answered 1 kg = 0.001 t.
    struct Answered {
        std::vector<std::string> asked;
        // The handler keeps a pointer to this object, so it is installed and removed with the
        // object's lifetime. A failed ASSERT returns early from the test, and the destructor still
        // takes the handler away.
        Answered()
        {
            setchangeunitdialog([this](ChangeUnitFields& fields) {
                asked.push_back(fields.oldconversion + " " + fields.newconversion);
                // The factor is handed over as text, as if typed into the dialog's field.
                fields.conversion = "0.001";
                return true;
            });
        }
        ~Answered() { setchangeunitdialog({}); }
    } dialog;
    user.answertext("t");   // "new unit ..."
    // Two answers are needed in this one call: the name of the new unit from the prompt and the
    // conversion factor from the dialog.
    ASSERT_TRUE(storeunit(position('I', 3), 5));
    // Comparing the whole list also checks that the factor is asked once and not again for each
    // matrix.
    EXPECT_EQ(dialog.asked, std::vector<std::string>{"1 kg = t"});
    EXPECT_EQ(units->getname(industries->items[2].unit), "t");
    // 0.3 kg times 0.001 gives 0.0003 t. The distribution code is a kind and not an amount, so it
    // must not be scaled.
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->hmatrixunc.getelement(3, 1)), 0.0003F);
    EXPECT_EQ(processdata->hmatrixdistr.getelement(3, 1), 1u);
    EXPECT_EQ(user.pending(), 0U);
}

TEST_F(NamePageFields, CostsAreStoredOnlyFromANumberAndShownWhole)
{
    EXPECT_TRUE(storecosts(position('A', 1), "1234.567"));
    EXPECT_FLOAT_EQ(alternatives->items[0].cost, 1234.567F);
    EXPECT_EQ(coststext(alternatives->items[0].cost), "1234.567");   // not "1.23E3"
    // The text starts with a number but is refused as a whole, so the price keeps the 1 it has in
    // the project.
    EXPECT_FALSE(storecosts(position('I', 1), "12 EUR"));
    EXPECT_FLOAT_EQ(industries->items[0].price, 1);
    // Processes have no costs field of their own, so even a valid number is refused.
    EXPECT_FALSE(storecosts(position('P', 1), "5"));
    // Every single reads back as itself.
    for (const float x : {0.1F, 1.0F / 3, 16777217.0F, 3.4e38F, -2.5e-7F})
        EXPECT_EQ(parse_num(coststext(x), '.'), x);
}

TEST_F(NamePageFields, LockToggles)
{
    // The lock is stored as a number, and each call turns it over: 0 to 1, then back to 0.
    // Industry 3 does not exist, so the last call has nothing to toggle.
    ASSERT_TRUE(toggleitemlocked(position('I', 2)));
    EXPECT_EQ(industries->items[1].locked, 1);
    ASSERT_TRUE(toggleitemlocked(position('I', 2)));
    EXPECT_EQ(industries->items[1].locked, 0);
    EXPECT_FALSE(toggleitemlocked(position('I', 3)));
}

TEST_F(NamePageFields, ProcessMetaInformationFormatKeepsTheUsersWork)
{
    const ItemEditorPosition p = position('P', 1);
    ASSERT_TRUE(changemetaformat(p, metaformat_ecospold));   // nothing to lose: no question
    EXPECT_TRUE(user.shown.empty());
    // This text marks the user's work: it must survive the cancelled change below, record and all.
    processes->items[0].metainformation1->generalComment = "measured in 2024";
    EXPECT_FALSE(changemetaformat(p, metaformat_ecospold));   // the present format: nothing
    EXPECT_TRUE(user.shown.empty());

    // The answer is queued before the call that asks. After cancel neither the format nor the
    // record may have changed.
    user.answerbutton(DialogButton::cancel);   // EcoSpold to ELCD would lose the record
    EXPECT_FALSE(changemetaformat(p, metaformat_elcd));
    EXPECT_EQ(processes->items[0].metaformat, metaformat_ecospold);
    EXPECT_EQ(processes->items[0].metainformation1->generalComment, "measured in 2024");

    user.answerbutton(DialogButton::ok);
    // A change of format replaces the record: the EcoSpold one in metainformation1 is released and
    // an ELCD one appears in metainformation2.
    ASSERT_TRUE(changemetaformat(p, metaformat_elcd));
    EXPECT_EQ(processes->items[0].metaformat, metaformat_elcd);
    EXPECT_FALSE(processes->items[0].metainformation1);
    ASSERT_TRUE(processes->items[0].metainformation2);
    // One question belongs to the cancelled attempt and one to the accepted attempt. The two calls
    // before them asked nothing.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              (std::vector<std::string>{"This will delete the present meta-information for this process.",
                                        "This will delete the present meta-information for this process."}));

    // The process now holds an ELCD record, so choosing no format discards something as well, and
    // an answer is made ready.
    user.answerbutton(DialogButton::ok);
    ASSERT_TRUE(changemetaformat(p, metaformat_none));
    EXPECT_EQ(processes->items[0].metaformat, metaformat_none);
    EXPECT_FALSE(processes->items[0].metainformation2);
}

TEST_F(NamePageFields, CategoryMetaInformationOfTheOtherFormatGoes)
{
    const ItemEditorPosition c = position('C', 1);
    ASSERT_TRUE(changemetaformat(c, metaformat_ecospold));
    ASSERT_TRUE(categories->items[0].metainformation1);
    // A new EcoSpold record is not blank: it starts with the name of its category.
    EXPECT_EQ(categories->items[0].metainformation1->name, "climate change");
    user.answerbutton(DialogButton::ok);
    ASSERT_TRUE(changemetaformat(c, metaformat_elcd));
    EXPECT_EQ(categories->items[0].metaformat, metaformat_elcd);
    EXPECT_FALSE(categories->items[0].metainformation1);   // no stale EcoSpold record behind ELCD
    EXPECT_EQ(presentmetaformat(c), metaformat_elcd);
    // For a process the ELCD format brings a record of its own, for a category it does not. Going
    // back therefore loses nothing, and the single question counted below is the one for leaving
    // EcoSpold.
    ASSERT_TRUE(changemetaformat(c, metaformat_ecospold));   // ELCD holds no record: no question
    EXPECT_EQ(user.pending(), 0U);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question).size(), 1U);
}

TEST_F(NamePageFields, RadioChoicesOfferPages)
{
    using FP = FlowPage;
    // A single inflow leaves only one of the two economic pages to work on, so that page is shown
    // and made active.
    const PageChoice inflow = referencepages(referencechoice::singleinflow, 0, 0);
    EXPECT_EQ(inflow.visible[at(FP::inflows)], true);
    EXPECT_EQ(inflow.visible[at(FP::outflows)], false);
    EXPECT_EQ(inflow.active, FP::inflows);
    EXPECT_EQ(referencepages(referencechoice::multipleflows, 2, 1).active, FP::inflows);
    // With equal numbers on both sides no page is preferred, and the empty optional says so; with
    // 2 and 1 the inflows are chosen.
    EXPECT_EQ(referencepages(referencechoice::multipleflows, 1, 1).active, std::nullopt);
    EXPECT_EQ(directionpages(directionchoice::both, 0, 3).active, FP::resources);
    EXPECT_EQ(directionpages(directionchoice::emissions, 1, 0).visible[at(FP::resources)], false);
}

}  // namespace
