/*
 * Exercises the lists of alternatives, processes and industries together with the matrices,
 * allocation stores and meta information records that must follow them. The tests build a small
 * project through the fixture, change a list by inserting, moving, deleting or purging, and then
 * look up the entries at their new row or column. The items arrays count from 0, while list
 * methods and matrix elements count from 1, so items[1] is item 2. Several tests end with
 * checkmemory, which compares notes through the messages shown to the scripted user.
 */
#include "model/processes.h"

#include "mainlistfixture.h"
#include "model/settings.h"

#include <tuple>

namespace {

using Processes = MainListFixture;

// Automatic names on with the four parts as given, restored afterwards.
class NamingScope {
public:
    // The settings come as a tuple of references; initialising m_saved from it copies their
    // present values before the body overwrites them.
    NamingScope(bool direction, bool valueunit, bool label, bool flow) : m_saved(flags())
    {
        // Assigning to the tuple of references writes through to the program settings, in the
        // order flags() ties them, with automatic names first.
        flags() = std::make_tuple(true, direction, valueunit, label, flow);
    }
    ~NamingScope() { flags() = m_saved; }
    // A copy would restore the settings a second time, at the end of its own life.
    NamingScope(const NamingScope&) = delete;
    NamingScope& operator=(const NamingScope&) = delete;

private:
    static std::tuple<bool&, bool&, bool&, bool&, bool&> flags()
    {
        Tprogramsettings& s = *programsettings;
        return std::tie(s.automaticalternativenames, s.alternativedirection, s.alternativevalueunit,
                        s.alternativelabel, s.alternativeflow);
    }
    // Plain bools, not references: a tuple of references would follow the changed settings and
    // leave nothing to restore.
    std::tuple<bool, bool, bool, bool, bool> m_saved;
};

}  // namespace

TEST_F(Processes, AutomaticNamesDescribeTheOneReferenceFlow)
{
    nameitems(*units, 2);   // "-", "a"
    // Unit 2 gets the name that flow 4 (items[3]) refers to below; the other flows keep a unit
    // that prints as "-".
    units->items[1].name = "kg";
    add(*economicflows, 5);
    economicflows->items[3].name = "steel";
    economicflows->items[3].unit = 2;
    economicflows->items[4].kind = 1;
    economicflows->items[4].name = "scrap";
    add(*industries, 1, "mining ");
    add(*alternatives, 4);
    Tnummatrix& f = alternativedata->fmatrix;
    f.setelement(4, 1, 2);    // +2 kg of the good [G4]
    f.setelement(5, 2, -3);   // -3 of the waste [W5]
    f.setelement(4, 3, 1);
    f.setelement(1, 3, 1);    // two reference flows
    alternativedata->ymatrix.setelement(1, 4, 5);   // industry demand, seen only with block A22

    struct Case { bool direction, valueunit, label, flow; std::int32_t a; const char* name; };
    // The parts are joined in a fixed order: direction "output of", amount and unit "2 kg", label
    // "[G4]", flow name "steel". A part that is switched off leaves no gap.
    const Case cases[] = {{true, true, true, true, 1, "output of 2 kg [G4] steel"},
                          {true, false, false, false, 1, "output of"},
                          {false, false, true, false, 1, "[G4]"},
                          {true, true, false, false, 2, "input of 3 -"},   // a waste input: its amount shows positive
                          {true, true, true, true, 3, "composite"},
                          {true, true, true, true, 4, ""}};
    for (const Case& c : cases) {
        // Lives for one case only, so the settings are back to their former state before the next
        // case and after the loop.
        const NamingScope naming(c.direction, c.valueunit, c.label, c.flow);
        EXPECT_EQ(alternatives->getname(c.a), c.name) << c.a << " " << c.name;
    }
    EXPECT_EQ(alternatives->getname(2), "x2") << "automatic names off: the stored name";
    project.blockA22 = true;
    // With the block on, the demand of 5 on industry 1 counts as the reference flow; the same
    // alternative had an empty name above.
    const NamingScope naming(false, true, true, true);
    EXPECT_EQ(alternatives->getname(4), "5 - [I1] mining 1");
}

TEST_F(Processes, TheCurrentAlternativeKeepsNamingTheSameAlternative)
{
    add(*alternatives, 4);
    struct Step { const char* what; std::int32_t current, from, to, expected; };
    // The last number is the expected current alternative. Inserting at 2 pushes 2 to 3, deleting
    // the current one leaves 0, and moving 1 to 4 shifts 3 down to 2 but carries 1 along to 4.
    // Insert and delete do not use "to".
    const Step steps[] = {{"insert", 2, 2, 0, 3}, {"delete", 2, 2, 0, 0}, {"delete", 4, 2, 0, 3},
                          {"move", 3, 1, 4, 2}, {"move", 1, 1, 4, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " " + std::to_string(s.from));
        // Set afresh in each step, after the previous step's list has been filled up to four
        // again.
        alternativedata->currentalternative = s.current;
        if (std::string(s.what) == "insert") alternatives->insertitem(s.from);
        if (std::string(s.what) == "delete") alternatives->deleteitem(s.from);
        if (std::string(s.what) == "move") alternatives->moveitem(s.from, s.to);
        EXPECT_EQ(alternativedata->currentalternative, s.expected);
        while (alternatives->count < 4) alternatives->insertitem(alternatives->count + 1);
    }
}

TEST_F(Processes, ProcessesSizeAndFollowTheirColumnsAndTheAllocationFields)
{
    add(*economicflows, 5);
    add(*environmentalflows, 2);
    // The defaults for unit and region have to be set before the process is added, since the new
    // process takes them over.
    project.defaultprocessunit = 2;
    nameitems(*regions, 3);
    project.defaultregion = 3;
    add(*processes, 1);
    EXPECT_EQ(processdata->tmatrix.usedrows, 5u);
    EXPECT_EQ(processdata->tmatrix.usedcolumns, 1u);
    EXPECT_EQ(processdata->imatrix.usedrows, 2u);
    EXPECT_EQ(allocationfields->descr1.length, 1u);
    const Tprocess& first = processes->items[0];
    EXPECT_EQ(first.unit, 2);
    EXPECT_EQ(first.region, 3);
    EXPECT_EQ(first.allocationmethod, 1);
    EXPECT_EQ(processes->getunitname(1), "day");
    // Unknown codes give no text; one beyond a byte does not wrap onto "year".
    for (const std::int32_t unknown : {9, 257, -1}) {
        // 257 would be 1 if cut down to a byte, which is why it is among the codes tried.
        processes->items[0].unit = unknown;
        EXPECT_EQ(processes->getunitname(1), "") << unknown;
    }
    processes->items[0].unit = 2;
    // The region's name follows in brackets: region 3 is called "b".
    EXPECT_EQ(processes->getfullname(1), "x1[b]");

    add(*processes, 2);
    // Process 3 gets a description and an emission, so both the allocation fields and a matrix
    // column can be followed through the move to place 1.
    allocationfields->descr1.setelement(3, "Economic basis");
    processdata->imatrix.setelement(2, 3, 4);
    processes->moveitem(3, 1);
    EXPECT_EQ(allocationfields->descr1.getelement(1), "Economic basis");
    EXPECT_EQ(at(processdata->imatrix, 2, 1), 4.0F);
    // Deletes the process that was moved to the front; its column held the only emission, so no
    // nonzero entry may remain.
    processes->deleteitem(1);
    EXPECT_EQ(allocationfields->descr1.length, 2u);
    EXPECT_EQ(processdata->imatrix.countnonzero(), 0u);
    EXPECT_EQ(processes->countuses(1), 0);
    // With true the check reports even when it finds nothing wrong; the later tests pass false and
    // expect silence.
    project.checkmemory(true);
    EXPECT_EQ(informations().back(), "No memory allocation problems detected");
}

TEST_F(Processes, DeletingTheLastMultifunctionalProcessTakesTheOutputSlotsAway)
{
    add(*economicflows, 3);
    add(*environmentalflows, 1);
    add(*processes, 3);
    for (std::uint32_t e = 1; e <= 3; ++e) processdata->tmatrix.setelement(e, 2, 1);   // three outputs
    processdata->tmatrix.setelement(1, 3, 1);
    // The third layer must exist before a factor for output 3 can be stored in it.
    allocationfields->ensureoutputslots(3);
    allocationfields->imatrixall1.setelement(1, 2, 3, 0.25);
    // Process 2 becomes process 1, and its factor moves from column 2 to column 1 in the same
    // layer.
    processes->deleteitem(1);   // the multifunctional one stays with its factors
    EXPECT_EQ(allocationfields->imatrixall1.usedlayers, 3u);
    EXPECT_EQ(allocationfields->imatrixall1.getelement(1, 1, 3), 0.25L);
    project.checkmemory(false);
    EXPECT_TRUE(user.shown.empty());
    // Removes the process with three outputs. The one left has a single output and needs no
    // factors, so the layers go while a column for it stays.
    processes->deleteitem(1);   // only single-functional ones left
    for (Tnummatrix3* store : allocationfields->stores()) {
        EXPECT_EQ(store->usedlayers, 0u);
        EXPECT_EQ(store->usedcolumns, 1u);
    }
    processes->deleteitem(1);
    EXPECT_EQ(allocationfields->tmatrixall2.usedcolumns, 0u);
    add(*processes, 1);   // a first process again sizes the stores by the flows
    EXPECT_EQ(allocationfields->tmatrixall2.usedrows, 3u);
    EXPECT_EQ(allocationfields->imatrixall2.usedcolumns, 1u);
}

TEST_F(Processes, LookupsByNameAndCodeIgnoreCodesThatIdentifyNothing)
{
    add(*processes, 3);
    processes->items[1].name = "steel";
    processes->items[2].name = "steel";
    processes->items[2].code = "S1";
    struct Case { const char* name; const char* code; std::int32_t found; };
    // The name alone is not enough when two processes share it. An empty code, a blank and one
    // that starts with "?" find nothing, and the name is matched with its case.
    const Case cases[] = {{"steel", "S1", 3}, {"steel", "", 0}, {"steel", " ", 0}, {"steel", "?S1", 0},
                          {"Steel", "S1", 0}};
    for (const Case& c : cases) EXPECT_EQ(processes->findbynameandcode(c.name, c.code), c.found) << c.code;

    add(*industries, 2);
    industries->items[1].name = "steel";
    industries->items[1].code = "?";
    EXPECT_EQ(industries->findbyname("steel"), 2);
    // A lone "?" does not identify the industry either, although the name by itself finds it.
    EXPECT_EQ(industries->findbynameandcode("steel", "?"), 0);
    EXPECT_EQ(industries->getsourceid(2), "");
    EXPECT_EQ(industries->items[0].price, 1.0F);
    EXPECT_EQ(industries->items[0].unit, 1);
}

TEST_F(Processes, IndustriesFollowOnBothAxesOfTheirTableAndPurgingKeepsDemandedOnes)
{
    add(*economicflows, 1);
    add(*processes, 1);
    add(*alternatives, 1);
    add(*industries, 1);
    EXPECT_EQ(industrydata->tmatrix.usedrows, 1u);
    EXPECT_EQ(industrydata->tmatrix.usedcolumns, 1u);
    add(*industries, 3);
    Tindustrydata& id = *industrydata;
    id.tmatrix.setelement(1, 2, 0.5);        // industry 1 supplies industry 2
    alternativedata->ymatrix.setelement(3, 1, 10);   // an alternative demands industry 3
    processdata->hmatrix.setelement(4, 1, -2);       // process 1 uses industry 4
    // Only the supplied industry 2 has a count: the entry is in its column. Supplying another
    // industry, as 1 does, or being demanded by an alternative, as 3 is, adds nothing.
    EXPECT_EQ(industries->countuses(1), 0);
    EXPECT_EQ(industries->countuses(2), 1);
    EXPECT_EQ(industries->countuses(3), 0);

    // Old industry 1 becomes 4 and the others move down by one, so the entry at (1, 2) has to
    // change both row and column and ends at (4, 1).
    industries->moveitem(1, 4);   // 2, 3, 4, 1
    EXPECT_EQ(at(id.tmatrix, 4, 1), 0.5F);
    EXPECT_EQ(at(alternativedata->ymatrix, 2, 1), 10.0F);
    EXPECT_EQ(at(processdata->hmatrix, 3, 1), -2.0F);

    industries->purgeunused();   // every one is supplying, supplied, used or demanded
    EXPECT_EQ(industries->count, 4);
    // Takes away the only link of old industry 3, now at place 2; the purge then removes just that
    // one. Old industry 1 stays because it supplies another, though countuses gave 0 for it.
    alternativedata->ymatrix.setelement(2, 1, 0);
    industries->purgeunused();
    EXPECT_EQ(names(*industries), (std::vector<std::string>{"x2", "x4", "x1"}));
    // The supplier has moved up from row 4 to row 3, its customer is still in column 1.
    EXPECT_EQ(at(id.tmatrix, 3, 1), 0.5F);
    project.checkmemory(false);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::text).empty());
}

TEST_F(Processes, MetaInformationOfAProcessInBothFormatsAndTheSwitchBetweenThem)
{
    add(*economicflows, 3);
    nameitems(*stages, 2);
    stages->items[1].name = "production";
    nameitems(*regions, 2);
    regions->items[1].name = "Europe";
    add(*processes, 2);
    for (std::uint32_t e = 1; e <= 3; ++e) processdata->tmatrix.setelement(e, 2, 1);   // three goods out
    // This reference is used to the end of the test, which works because no process is added,
    // moved or deleted after this point.
    Tprocess& process = processes->items[1];
    process.name = "refinery";
    process.code = "R-12";
    process.description = "crude oil";
    process.date = "2020-01-02";
    process.stage = 2;
    process.region = 2;

    processes->newmetainformation(1, metaformat_ecospold);
    EXPECT_EQ(processes->items[0].metainformation1->datasetinformation.type, 1);
    processes->newmetainformation(2, metaformat_ecospold);
    EXPECT_EQ(process.metaformat, metaformat_ecospold);
    // Refers into the record itself and must not be used once that record is disposed of further
    // down.
    TProcessMetaInformation1& ecospold = *process.metainformation1;
    EXPECT_EQ(ecospold.datasetinformation.type, 5);   // multioutput
    // Mode 0 fills the record of the current format from the process: the number is the process's
    // own, and stage and region are written as names.
    processes->fillmetainformation(2, 0);
    EXPECT_EQ(ecospold.number, 2);
    EXPECT_EQ(ecospold.name, "refinery");
    EXPECT_EQ(ecospold.category, "production");
    EXPECT_EQ(ecospold.formula, "R-12");
    EXPECT_EQ(ecospold.generalComment, "crude oil");
    EXPECT_EQ(ecospold.location, "Europe");
    EXPECT_EQ(ecospold.datasetinformation.timestamp, "2020-01-02");

    // The editor's switch to ELCD: a new record, the name across, the old record freed; the
    // format byte is the caller's to set.
    ecospold.name = "oil refinery";
    processes->newmetainformation(2, metaformat_elcd);
    // Mode 1 carries the name from the EcoSpold record to the ELCD one, so it has to run after the
    // new record exists and before the old one is disposed of.
    processes->fillmetainformation(2, 1);
    processes->disposemetainformation(2, metaformat_ecospold);
    EXPECT_EQ(process.metaformat, metaformat_elcd);
    EXPECT_FALSE(process.metainformation1);
    ASSERT_TRUE(process.metainformation2);
    TProcessMetaInformation2& elcd = *process.metainformation2;
    EXPECT_EQ(elcd.baseName, "oil refinery");
    // The process was never renamed, so filling from it replaces "oil refinery" with "refinery"
    // again.
    processes->fillmetainformation(2, 0);
    EXPECT_EQ(elcd.baseName, "refinery");
    EXPECT_EQ(elcd.category0, "production");
    EXPECT_EQ(elcd.statisticalClassificationCode, "R-12");
    EXPECT_EQ(elcd.location, "Europe");
    EXPECT_EQ(elcd.dateAndTimeCompleted, "2020-01-02");

    // Taken back by name, a new stage added; neither the code nor the source id comes back.
    elcd.baseName = "refinery, EU";
    // No stage has this name, so taking the record back appends it as stage 3; "Europe" is found
    // and stays region 2.
    elcd.category0 = "refining";
    elcd.generalComment = "from the data set";
    elcd.dateAndTimeCompleted = "2009-05-06T00:00:00";
    elcd.statisticalClassificationCode = "other";
    processes->takemetainformation(2);
    EXPECT_EQ(process.name, "refinery, EU");
    EXPECT_EQ(stages->count, 3);
    EXPECT_EQ(process.stage, 3);
    EXPECT_EQ(process.region, 2);
    EXPECT_EQ(process.description, "from the data set");
    EXPECT_EQ(process.date, "2009-05-06T00:00:00");
    EXPECT_EQ(process.code, "R-12");
    EXPECT_EQ(processes->getsourceid(2), "-");

    // EcoSpold gives the source id back.
    processes->newmetainformation(2, metaformat_ecospold);
    process.metainformation1->number = 4711;
    // An existing stage this time: the process returns to stage 2.
    process.metainformation1->category = "production";
    process.metainformation1->location = "Europe";
    processes->takemetainformation(2);
    EXPECT_EQ(processes->getsourceid(2), "4711");
    EXPECT_EQ(process.stage, 2);

    // Name copies need both records; a mode or format that names none is refused.
    processes->disposemetainformation(2, metaformat_elcd);
    process.metainformation1->name = "kept";
    // Mode 2 would copy from the ELCD record, which has just been disposed of, so the name must
    // survive.
    processes->fillmetainformation(2, 2);
    EXPECT_EQ(process.metainformation1->name, "kept");
    EXPECT_THROW(processes->fillmetainformation(2, 3), ERangeError);
    EXPECT_THROW(processes->newmetainformation(2, 3), ERangeError);
    EXPECT_EQ(process.metaformat, metaformat_ecospold);

    // An ELCD record as an import read it is taken as it is, UUID and all, the EcoSpold one kept.
    TProcessMetaInformation2 read;
    read.UUID = strtoguid("6a5c6b3e-2f1d-4e8a-9b7c-0d1e2f3a4b5c");
    read.baseName = "read";
    // This overload takes a filled record instead of creating an empty one, and switches the
    // format to ELCD as well.
    processes->newmetainformation(2, read);
    EXPECT_EQ(process.metaformat, metaformat_elcd);
    ASSERT_TRUE(process.metainformation2);
    EXPECT_EQ(process.metainformation2->UUID, read.UUID);
    EXPECT_EQ(process.metainformation2->baseName, "read");
    EXPECT_EQ(process.metainformation1->name, "kept");
}

TEST_F(Processes, RecordsMoveWithTheirProcessAndACopyOwnsItsOwn)
{
    add(*processes, 2);
    processes->newmetainformation(1, metaformat_ecospold);
    processes->newmetainformation(1, metaformat_elcd);
    processes->items[0].metainformation1->synonyms.setelement(1, "kiln");
    processes->items[0].sourceid = {1, 12, {}};
    processes->moveitem(1, 2);
    const Tprocess& moved = processes->items[1];
    EXPECT_EQ(processes->getsourceid(2), "12");
    // The record went along with its process; the one now in first place must not have it.
    EXPECT_FALSE(processes->items[0].metainformation1);

    // The copy gets records of its own: the changes to it below must not reach the process in the
    // list, whose synonym stays "kiln" and whose base name stays empty.
    Tprocess copy = moved;
    copy.metainformation1->synonyms.setelement(1, "oven");
    copy.metainformation2->baseName = "copy";
    EXPECT_EQ(moved.metainformation1->synonyms.getelement(1), "kiln");
    EXPECT_EQ(moved.metainformation2->baseName, "");
}
