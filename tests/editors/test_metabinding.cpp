/*
 * Checks the way between stored meta information records and the plain views that their editors
 * show and change. A record is turned into a view, the view is altered as a user would, and
 * storing it must change what the view covers and leave the rest as it was. Input that is no valid
 * integer or GUID has to be refused before anything is written. The first tests work on loose
 * records and small conversions; the later ones use a project, where taking a view also updates
 * the process or flow, adds missing names and sets the modified flag.
 */
#include "editors/metabinding.h"

#include "model/categories.h"
#include "model/ilcdreference.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/editors/flowfixture.h"
#include "tests/editors/metafixture.h"

#include <gtest/gtest.h>

using testfiles::TempFolder;
using testfiles::spit;
namespace fs = std::filesystem;

namespace {

const char* const sourceid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

// The name serves twice, as the file name in the path and as the short description: reference("a")
// points to ..\sources\a.xml and is described as "a". The tests recognise list entries by that
// description.
Treference2 reference(const std::string& name, const char* id = sourceid)
{
    return {"..\\sources\\" + name + ".xml", "source data set", "01.00.000", "", name, "en", strtoguid(id)};
}

// Title and text are built from the author and the number, so no two sources made here with
// different arguments look alike and a mixed-up row would show.
Tsource1 source(std::int32_t number, std::int32_t type, const std::string& author, std::int32_t year)
{
    Tsource1 s;
    s.number = number;
    s.sourceType = type;
    s.firstAuthor = author;
    s.year = year;
    s.title = author + "'s report";
    s.text = "p. " + std::to_string(number);
    return s;
}

// An EcoSpold process record with something in every field the editor shows.
TProcessMetaInformation1 fullprocessrecord()
{
    TProcessMetaInformation1 r = newprocessmetainformation1(1);
    r.name = "steel, converter";
    r.localName = "Stahl";
    r.category = "metals";
    r.subCategory = "production";
    r.generalComment = "BOF route";
    r.geographyText = "European average";
    r.percent = "12.5";
    r.includedProcesses = "all";
    r.CASNumber = "007440-89-6";
    r.technologyText = "converter";
    r.infrastructureProcess = 1;
    r.copyright = 1;
    r.unit = "kg";
    r.location = "NL";
    r.accessRestrictedTo = "2";
    r.number = 17;
    // The validator is held as text, while the other persons and the published source are held as
    // integers. They point to entries of the persons and sources lists below, which is why the
    // numbers stay within two persons and three sources.
    r.proofReadingValidator = "2";
    r.dataEntryByPerson = 1;
    r.dataGeneratorPerson = 2;
    r.qualityNetwork = 1;
    r.dataPublishedIn = 2;
    r.referenceToPublishedSource = 3;
    // Synonyms count from 1, and setting an element extends the list; two calls make the length of
    // 2 that is checked after storing.
    r.synonyms.setelement(1, "crude steel");
    r.synonyms.setelement(2, "BOF steel");
    // Three different types, 1, 4 and 7, let a test follow a type when its row moves to another
    // place.
    r.sources = {source(1, 1, "Smith", 2001), source(2, 4, "Jones", 2002), source(3, 7, "Lee", 2003)};
    r.persons = {{1, "Ann", "Street 1", "", "", "ann@example.org", "ZEF", "NL"}, {2, "Bob", "", "", "", "", "", "DE"}};
    r.datasetinformation.timestamp = "2024-05-06T07:08";
    r.datasetinformation.version = "1.00";
    return r;
}

}  // namespace

TEST(localclock, NowIsIsoTextWhateverTheLocale)
{
    const FixedClock clock;
    // The shorter text drops the 9 seconds and does not round them.
    EXPECT_EQ(nowtext(), "2024-05-06T07:08");
    EXPECT_EQ(nowtextwithseconds(), "2024-05-06T07:08:09");
}

// A clock that ticks between two readings, across the year's last second: a text made of two
// readings would mix 23:59 with :00 or the old date with the new time.
TEST(localclock, NowWithSecondsIsOneReading)
{
    int readings = 0;
    const ScopedHook<LocalClock> clock{setlocalclock, [&readings] {
                                           std::tm t{};
                                           // True for the first reading alone. That one gives the
                                           // last second of 2024, and later ones give midnight of
                                           // the new year.
                                           const bool first = readings++ == 0;
                                           // The tm structure counts years from 1900 and months
                                           // from 0, so 124 with month 11 is December 2024, and
                                           // 125 with month 0 is January 2025.
                                           t.tm_year = first ? 124 : 125;
                                           t.tm_mon = first ? 11 : 0;
                                           t.tm_mday = first ? 31 : 1;
                                           t.tm_hour = first ? 23 : 0;
                                           t.tm_min = first ? 59 : 0;
                                           t.tm_sec = first ? 59 : 0;
                                           return t;
                                       }};
    EXPECT_EQ(nowtextwithseconds(), "2024-12-31T23:59:59");
    // The count settles it even if two readings happened to give a plausible text.
    EXPECT_EQ(readings, 1);
}

TEST(qtinputmask, TranslatesDigitsAndEmptiesAMaskOfLiteralsOnly)
{
    // The digit signs swap their meaning: 0 is a required digit in the stored mask and 9 an
    // optional one, while Qt has them the other way round. So 990\.0 becomes 009\.9. Escaped
    // literals stay, and the two fields after the semicolons give way to a space as Qt's blank
    // character.
    EXPECT_EQ(qtinputmask("000000\\-00\\-0;1;0"), "999999\\-99\\-9; ");
    EXPECT_EQ(qtinputmask("990\\.0;1; "), "009\\.9; ");
    EXPECT_EQ(qtinputmask("90\\.09;1; "), "09\\.90; ");
    const std::string cas = qtinputmask("000000\\-00\\-0;1;0");
    struct Case {
        const char* text;
        const char* stored;
    };
    // An empty masked field still holds its literals, so "--" must be stored as nothing. As soon
    // as there is a digit, the text is kept as typed, even when unfinished as in "7732--".
    const Case cases[] = {{"--", ""}, {"", ""}, {"007732-18-5", "007732-18-5"}, {"7732--", "7732--"}};
    for (const Case& c : cases) EXPECT_EQ(maskedvalue(c.text, cas), c.stored) << c.text;
    EXPECT_EQ(maskedvalue(".", qtinputmask("990\\.0;1; ")), "");
    EXPECT_EQ(maskedvalue("5.", qtinputmask("990\\.0;1; ")), "5.");
}

TEST(integervalue, TakesWholeDecimalIntegersOnly)
{
    // A sign is accepted, but a leading space is not. 2147483648 is one more than a 32-bit signed
    // integer can hold, so it is refused and not wrapped round.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"17", 17}, {"-3", -3}, {"+4", 4}, {"", std::nullopt}, {"1.5", std::nullopt}, {" 2", std::nullopt},
        {"2147483648", std::nullopt}, {"x", std::nullopt}};
    for (const auto& [text, value] : cases) EXPECT_EQ(integervalue(text), value) << text;
    EXPECT_EQ(invalidinteger("19x5"), "'19x5' is not a valid integer value");
}

TEST(codelists, AccessAndSourceTypeMapBothWays)
{
    // Codes 0 to 3 select the entry of the same number, and an empty text selects entry 4. The
    // text "4" is therefore no code and selects nothing, and "01" is not taken for 1, so it will
    // not be rewritten.
    const std::pair<const char*, int> access[] = {{"0", 0}, {"3", 3}, {"", 4}, {"4", -1}, {"public", -1}, {"01", -1}};
    for (const auto& [text, position] : access) {
        EXPECT_EQ(accessposition(text), position) << text;
        // What OK stores back: the same text, also for one that selects nothing.
        EXPECT_EQ(accesstext(position, text), text) << text;
    }
    // A real selection overrides the old text; the old text counts when nothing is selected, at
    // position -1.
    EXPECT_EQ(accesstext(1, "x"), "1");
    EXPECT_EQ(accesstext(4, "x"), "");

    EXPECT_EQ(sourcetypetext(0), "0 (Undefined)");
    EXPECT_EQ(sourcetypetext(7), "7 (Questionnaires)");
    EXPECT_EQ(sourcetypetext(8), "");
    // The type is read back from the number that begins the cell; the second argument is the type
    // already stored.
    EXPECT_EQ(sourcetypeofcell("4 (Measurement on site)", 1), 4);
    EXPECT_EQ(sourcetypeofcell("", 6), 6);   // an empty cell keeps the stored type
}

TEST(namechoice, ShowsAnUnknownNameWithoutAddingIt)
{
    const std::vector<std::string> names{"-", "kg", "g", "kg"};
    NameChoice known = namechoice(names, "kg", "new unit ...");
    // Positions count from 0, and "kg" stands at 1 and at 3.
    EXPECT_EQ(known.position, 3);   // the last of equal names, as findoradd finds it
    EXPECT_EQ(known.entries.back(), "new unit ...");
    EXPECT_EQ(known.newentry, 4);

    NameChoice unknown = namechoice(names, "t", "new unit ...");
    // The unknown name is placed behind the known ones and before the entry for a new unit, so it
    // can be shown as selected at position 4. It goes into the returned entries; the names passed
    // in are constant.
    EXPECT_EQ(unknown.entries, (std::vector<std::string>{"-", "kg", "g", "kg", "t", "new unit ..."}));
    EXPECT_EQ(unknown.position, 4);
    // An empty name is not treated as unknown: it selects nothing.
    EXPECT_EQ(namechoice(names, "", "new unit ...").position, -1);
}

TEST(processmeta1view, FillThenStoreKeepsTheWholeRecord)
{
    const TProcessMetaInformation1 original = fullprocessrecord();
    const ProcessMeta1View view = processmeta1view(original);
    EXPECT_EQ(view.sources[1][1], "4 (Measurement on site)");
    EXPECT_EQ(view.accessrestrictedto, 2);
    EXPECT_EQ(view.amount, "1");

    // A fresh record holds defaults, so whatever equals the original after storing must have come
    // through the view.
    TProcessMetaInformation1 stored = newprocessmetainformation1(1);
    storeprocessmeta1(view, stored);
    EXPECT_EQ(processmeta1view(stored), view);
    // Comparing two views cannot reveal a field that both lack, or one that is misread the same
    // way twice. These checks look into the record itself.
    EXPECT_EQ(stored.sources[2].sourceType, 7);
    EXPECT_EQ(stored.persons[1].countryCode, "DE");
    EXPECT_EQ(stored.synonyms.length, 2U);
    EXPECT_EQ(stored.referenceToPublishedSource, 3);
    EXPECT_EQ(stored.datasetinformation.timestamp, "2024-05-06T07:08");

    // The amount is shown in seven digits, too few to give every single back: it stays as stored.
    TProcessMetaInformation1 fine = original;
    // In seven digits this is 0.1234568, which reads back as a neighbouring single, so storing
    // from the shown text would alter the amount without any edit.
    fine.amount = 0.123456789F;
    storeprocessmeta1(processmeta1view(fine), fine);
    // Compared exactly on purpose: EXPECT_FLOAT_EQ tolerates a few units in the last place and
    // would miss that small difference.
    EXPECT_EQ(fine.amount, 0.123456789F);
}

TEST(processmeta1view, StoresWhatTheEditorChanged)
{
    TProcessMetaInformation1 record = fullprocessrecord();
    // Not one of the known codes, so the editor shows no selection. Storing must then keep the
    // text, which is checked further down.
    record.accessRestrictedTo = "restricted";
    ProcessMeta1View view = processmeta1view(record);
    EXPECT_EQ(view.accessrestrictedto, -1);
    // removeentry counts from 1, while the indexes into the vector count from 0.
    removeentry(view.sources, 2);   // Jones goes: Lee moves up with his type
    view.sources.push_back(newsourcerow());
    view.sources.back()[1].clear();   // no type chosen: the stored type of that place stays
    view.synonyms = {"a", "b", "c"};
    view.dataentryperson = "";         // nobody chosen
    view.validator = "";
    storeprocessmeta1(view, record);

    ASSERT_EQ(record.sources.size(), 3U);
    EXPECT_EQ(record.sources[1].firstAuthor, "Lee");
    // The type comes from the row's own cell, which still names type 7. Had it been kept by place,
    // the second source would now have type 4.
    EXPECT_EQ(record.sources[1].sourceType, 7);
    EXPECT_EQ(record.sources[1].year, 2003);
    EXPECT_EQ(record.sources[2].sourceType, 7);   // the type that stood third before
    EXPECT_EQ(record.sources[2].year, 0);         // an empty year reads as 0
    EXPECT_EQ(record.synonyms.length, 3U);
    EXPECT_EQ(record.synonyms.getelement(3), "c");
    EXPECT_EQ(record.accessRestrictedTo, "restricted");
    // No choice is stored as 0 where the record holds an integer, and as an empty text for the
    // validator, which is held as text.
    EXPECT_EQ(record.dataEntryByPerson, 0);
    EXPECT_EQ(record.proofReadingValidator, "");

    // Storing a shorter list must also drop the old elements, not just overwrite the first ones.
    view.synonyms.clear();
    storeprocessmeta1(view, record);
    EXPECT_EQ(record.synonyms.length, 0U);
}

TEST(processmeta1view, RefusesNonIntegersBeforeStoringAnything)
{
    const TProcessMetaInformation1 original = fullprocessrecord();
    struct Case {
        const char* what;
        std::function<void(ProcessMeta1View&)> spoil;
        const char* message;
    };
    // Each case spoils one number in a different part of the view: the record's own number, a cell
    // of the sources and a cell of the persons. The check has to reach into the lists as well.
    const Case cases[] = {
        {"number", [](ProcessMeta1View& v) { v.number = "1a"; }, "'1a' is not a valid integer value"},
        {"source year", [](ProcessMeta1View& v) { v.sources[2][4] = "19x5"; }, "'19x5' is not a valid integer value"},
        {"person", [](ProcessMeta1View& v) { v.persons[0][0] = "one"; }, "'one' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        ProcessMeta1View view = processmeta1view(original);
        // The name is changed too, although it is valid. If storing wrote the texts before
        // checking the numbers, the record would end up with "changed" and the last expectation
        // would fail.
        view.texts[static_cast<std::size_t>(Meta1Text::name)] = "changed";
        c.spoil(view);
        EXPECT_EQ(checkmeta1view(view), c.message) << c.what;
        // A new copy for each case, so that one case cannot influence the next.
        TProcessMetaInformation1 record = original;
        EXPECT_THROW(storeprocessmeta1(view, record), EConvertError) << c.what;
        EXPECT_EQ(record.name, "steel, converter") << c.what;
    }
}

TEST(flowmeta1view, InfrastructureTextOtherThanTrueOrFalseReadsAsFalseWithAWarning)
{
    TFlowMetaInformation1 record = newflowmetainformation1(true);
    record.infrastructureProcess = "maybe";
    record.CASNumber = "007732-18-5";
    std::string warning;
    FlowMeta1View view = flowmeta1view(record, true, warning);
    EXPECT_FALSE(view.infrastructureprocess);
    EXPECT_EQ(warning, "'maybe' is not a valid boolean value: the infrastructure process is read as FALSE");
    // The value shown is the value stored, so after OK the unreadable text is replaced by FALSE,
    // as the warning announced.
    storeflowmeta1(view, record);
    EXPECT_EQ(record.infrastructureProcess, "FALSE");
    EXPECT_EQ(record.CASNumber, "007732-18-5");

    record.infrastructureProcess = "True";
    // Upper and lower case do not matter. The call also empties the warning left by the earlier
    // one, so the same string can be used again.
    EXPECT_TRUE(flowmeta1view(record, true, warning).infrastructureprocess);
    EXPECT_EQ(warning, "");

    // An environmental flow has no such box: its text is neither read nor rewritten.
    record.infrastructureProcess = "maybe";
    view = flowmeta1view(record, false, warning);
    EXPECT_EQ(warning, "");
    view.number = "5";
    // storeflowmeta1 is not told the kind of flow, and the same text was replaced by FALSE above.
    // The view has to carry the difference itself.
    storeflowmeta1(view, record);
    EXPECT_EQ(record.infrastructureProcess, "maybe");
    EXPECT_EQ(record.number, 5);
    // The number of a flow must be given. This differs from an empty source year, which is stored
    // as 0.
    view.number = "";
    EXPECT_THROW(storeflowmeta1(view, record), EConvertError);
}

TEST(processmeta2view, FillThenStoreKeepsTextsReferencesAndLists)
{
    TProcessMetaInformation2 record = newprocessmetainformation2();
    record.baseName = "steel";
    record.accessRestrictions = "none";
    record.deviationsFromAllocationOrSystemExpansionPrinciplesExplanations = "none made";
    record.referenceToOwnershipOfDataSet = reference("owner");
    record.referenceToDataSource = {reference("a"), reference("b")};
    const ProcessMeta2View view = processmeta2view(record);
    EXPECT_EQ(view.texts[static_cast<std::size_t>(Process2Text::deviationsfromallocationprinciples)], "none made");
    EXPECT_EQ(referencekind(Process2Reference::ownership), 'C');
    EXPECT_TRUE(referencelink(Process2Reference::conformitysystem));

    // Default constructed, not made by newprocessmetainformation2, so the UUID compared below has
    // to arrive through the view.
    TProcessMetaInformation2 stored;
    storeprocessmeta2(view, stored);
    EXPECT_EQ(processmeta2view(stored), view);
    EXPECT_EQ(stored.UUID, record.UUID);

    ProcessMeta2View bad = view;
    // The GUID follows the pattern of the integers: the check returns the message, storing throws,
    // and the UUID stored before stays.
    bad.uuid = "{nonsense}";
    EXPECT_EQ(checkprocessmeta2view(bad), "'{nonsense}' is not a valid GUID value");
    EXPECT_THROW(storeprocessmeta2(bad, stored), EConvertError);
    EXPECT_EQ(stored.UUID, record.UUID);
}

TEST(flowmeta2view, EconomicAndEnvironmentalFlowsStoreTheirOwnLists)
{
    // The record gets data of both kinds, a supply location for economic flows and methods and
    // flow properties for environmental ones. Storing one kind can then be seen to leave the other
    // alone.
    TFlowMetaInformation2 record = newflowmetainformation2();
    record.locationOfSupply = "NL";
    record.referenceToSupportedImpactAssessmentMethods = {reference("method")};
    record.flowPropertiesList.resize(1);
    record.flowPropertiesList[0].referenceToFlowPropertyDataSet = reference("mass");
    record.flowPropertiesList[0].dataSetInternalID = "0";
    record.flowPropertiesList[0].meanValue = "1.0";

    FlowMeta2View economic = flowmeta2view(record, true);
    EXPECT_TRUE(economic.supportedmethods.empty());
    economic.texts[static_cast<std::size_t>(Flow2Text::locationofsupply)] = "DE";
    // An economic view does not show this list, so an entry that gets into it must not reach the
    // record. The stored list keeps its one method.
    economic.supportedmethods.push_back(reference("ignored"));
    TFlowMetaInformation2 stored = record;
    storeflowmeta2(economic, stored);
    EXPECT_EQ(stored.locationOfSupply, "DE");
    EXPECT_EQ(stored.referenceToSupportedImpactAssessmentMethods.size(), 1U);

    FlowMeta2View environmental = flowmeta2view(record, false);
    // The same holds the other way round: the location is left empty in an environmental view, and
    // storing that view must not erase the "NL" in the record.
    EXPECT_EQ(environmental.texts[static_cast<std::size_t>(Flow2Text::locationofsupply)], "");
    environmental.supportedmethods.clear();
    addflowproperty(environmental, reference("volume"));
    stored = record;
    storeflowmeta2(environmental, stored);
    EXPECT_EQ(stored.locationOfSupply, "NL");
    EXPECT_TRUE(stored.referenceToSupportedImpactAssessmentMethods.empty());
    ASSERT_EQ(stored.flowPropertiesList.size(), 2U);
    EXPECT_EQ(stored.flowPropertiesList[0].meanValue, "1.0");
    // The new property gets the internal ID that follows the existing "0", and the property that
    // was already there keeps its mean value.
    EXPECT_EQ(stored.flowPropertiesList[1].dataSetInternalID, "1");
    EXPECT_EQ(stored.flowPropertiesList[1].referenceToFlowPropertyDataSet.shortDescription, "volume");
    EXPECT_EQ(flowmeta2view(stored, false), environmental);
}

TEST(referencelists, DetailsClearedRemovesAndAddCancelledLeavesTheList)
{
    std::vector<char> letters;
    std::string answer;   // "clear", "cancel" or a short description to select
    // Takes the place of the reference dialog and acts on the current answer. Returning false is a
    // cancel; returning true with empty edits is a cleared reference. It writes to the two
    // variables above, so they have to outlive it.
    const ScopedHook<ReferenceDialog> dialog(setreferencedialog, [&](ReferenceEdits& edits, char letter) {
        letters.push_back(letter);
        if (answer == "cancel") return false;
        if (answer == "clear")
            edits = {};
        else
            edits = {sourceid, "01.00.000", "source data set", "..\\sources\\x.xml", "", answer};
        return true;
    });
    std::vector<Treference2> list{reference("a"), reference("b"), reference("c")};
    answer = "clear";
    // Entries count from 1, so this is "b". Confirming a cleared reference takes the entry out of
    // the list, and "c" moves up.
    EXPECT_TRUE(editlistentry(list, 2));
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[1].shortDescription, "c");
    answer = "cancel";
    EXPECT_FALSE(addlistentry(list));
    EXPECT_EQ(list.size(), 2U);
    answer = "d";
    EXPECT_TRUE(addlistentry(list));
    EXPECT_EQ(list.back().shortDescription, "d");
    // Three dialogs were opened: the edit, the cancelled addition and the completed one. They were
    // asked for with the same letter.
    EXPECT_EQ(letters, (std::vector<char>{'S', 'S', 'S'}));
    EXPECT_FALSE(editlistentry(list, 4));   // no such entry: no dialog
    EXPECT_EQ(letters.size(), 3U);

    const GridData grid = shortdescriptiongrid(list);
    // Cells are addressed by column, then row. Row 0 is the heading, which carries the number of
    // entries, so entry 3 stands in row 3.
    EXPECT_EQ(grid.Cells[0][0], "Short description (3)");
    EXPECT_EQ(grid.Cells[0][3], "d");
}

TEST(flow2liststate, ButtonsFollowTheListsAndTheCurrentClassification)
{
    FlowMeta2View view;
    view.classifications = {{"NACE 24", {}}, {"CPC 41", {reference("a"), reference("b")}}};
    // The second argument is the current classification, counted from 1. The first one has no
    // sources, so a source can be added to it, but there is none to edit or delete.
    const Flow2ListState first = flow2liststate(view, 1, 0);
    EXPECT_TRUE(first.classificationeditdelete);
    EXPECT_TRUE(first.sourceadd);
    EXPECT_FALSE(first.sourceeditdelete);   // a classification without sources
    EXPECT_FALSE(first.methodeditdelete);
    EXPECT_FALSE(first.completenesseditdelete);
    EXPECT_TRUE(flow2liststate(view, 2, 1).sourceeditdelete);
    EXPECT_TRUE(flow2liststate(view, 2, 1).completenesseditdelete);
    // With no sources the grid still has its heading row.
    EXPECT_EQ(classificationsourcegrid(view.classifications, 1).RowCount(), 1);
    EXPECT_EQ(classificationsourcegrid(view.classifications, 2).Cells[1][2], "b");
    EXPECT_EQ(classificationgrid(view.classifications).Cells[2][2], "2");
    // A source belongs to a classification, so without any classification there is nothing to add
    // it to.
    EXPECT_FALSE(flow2liststate(FlowMeta2View{}, 0, 0).sourceadd);
}

// --- the project side

using MetaBinding = FlowProject;

TEST_F(MetaBinding, ElcdPathsStayInsideTheElcdFolder)
{
    const ElcdFolder folder;
    spit(folder.root / "sources" / "a.xml", "x");
    // This file really exists, so an empty answer for a path leading to it cannot be put down to a
    // missing file.
    spit(folder.temp.path / "outside.xml", "x");
    // The stored form starts from a subfolder and uses backslashes; the result is a full path in
    // the form of the platform.
    EXPECT_EQ(elcdpath("..\\sources\\a.xml"), (folder.root / "sources" / "a.xml").string());
    // Climbing out, an absolute path, another scheme and a drive letter all give an empty path.
    // The second one passes through an allowed folder first, so the path has to be resolved as a
    // whole, not judged by how it starts.
    for (const char* hostile : {"..\\..\\outside.xml", "../sources/../../outside.xml", "/etc/passwd",
                                "ftp://example.org/a.xml", "C:\\ELCD\\sources\\a.xml"})
        EXPECT_EQ(elcdpath(hostile), "") << hostile;

    EXPECT_EQ(urioffile((folder.root / "sources" / "a.xml").string(), "sources"), "..\\sources\\a.xml");
    // The detour through the parent folder is resolved first, so one file has one stored form.
    EXPECT_EQ(urioffile((folder.root / "sources" / ".." / "sources" / "a.xml").string(), "sources"),
              "..\\sources\\a.xml");
    // A file elsewhere would be named as a file of the folder that is not there, or another one.
    EXPECT_FALSE(urioffile((folder.temp.path / "outside.xml").string(), "sources"));
    // The file lies inside the ELCD folder but not in the subfolder asked for. With no subfolder,
    // as in the next check, the file name stands alone without the leading parent step.
    EXPECT_FALSE(urioffile((folder.root / "sources" / "a.xml").string(), "contacts"));
    EXPECT_EQ(urioffile((folder.root / "a.xml").string(), ""), "a.xml");
}

TEST_F(MetaBinding, ShowingARecordAddsNothingAndOkAddsItsNamesAndMarksTheProjectModified)
{
    processes->insertitem(1);
    processes->newmetainformation(1, metaformat_ecospold);
    processes->fillmetainformation(1, 0);
    // A reference to the project's own record, not a copy, so it shows what takeprocessmeta1 has
    // stored when it is read again below.
    TProcessMetaInformation1& record = *processes->item(1).metainformation1;
    record.unit = "t";
    record.location = "CH";
    // The counts are noted after the record was filled, so a later difference comes from showing
    // or taking the view.
    const std::int32_t unitcount = units->count;
    const std::int32_t regioncount = regions->count;
    const std::int32_t stagecount = stages->count;

    ProcessMeta1View view = processmeta1view(record);
    const MetaNameLists lists = metanamelists(view.unit, view.location);
    EXPECT_EQ(lists.units.entries[static_cast<std::size_t>(lists.units.position)], "t");
    EXPECT_EQ(lists.regions.entries[static_cast<std::size_t>(lists.regions.position)], "CH");
    EXPECT_EQ(units->count, unitcount);   // a Cancel now leaves the project as it was
    EXPECT_EQ(regions->count, regioncount);
    EXPECT_FALSE(status->modified);

    view.texts[static_cast<std::size_t>(Meta1Text::name)] = "rolling";
    view.texts[static_cast<std::size_t>(Meta1Text::category)] = "processing";
    // The texts reach beyond the record: the name goes to the process, the unit and the location
    // are added to the project's lists, and the category becomes the stage. Names that are missing
    // are added at this point and not earlier.
    takeprocessmeta1(1, view);
    EXPECT_EQ(units->count, unitcount + 1);
    EXPECT_EQ(units->getname(units->count), "t");
    EXPECT_EQ(regions->getname(processes->item(1).region), "CH");
    EXPECT_EQ(stages->count, stagecount + 1);
    EXPECT_EQ(stages->getname(processes->item(1).stage), "processing");
    EXPECT_EQ(processes->item(1).name, "rolling");
    EXPECT_TRUE(status->modified);

    // OK on what is shown unchanged is no change.
    status->modified = false;
    // The view is built again from the stored record, so taking it compares equal and must leave
    // the flag alone.
    takeprocessmeta1(1, processmeta1view(record));
    EXPECT_FALSE(status->modified);
    view.number = "x";
    // The flag is still false from the step before, so this also shows that a refused view does
    // not mark the project.
    EXPECT_THROW(takeprocessmeta1(1, view), EConvertError);
    EXPECT_FALSE(status->modified);
}

TEST_F(MetaBinding, ElcdProcessOkTakesNameAndStageAndAddsTheStage)
{
    processes->insertitem(1);
    processes->newmetainformation(1, metaformat_elcd);
    ProcessMeta2View view = processmeta2view(*processes->item(1).metainformation2);
    // In this format the process takes its name from the base name and its stage from the top
    // category level. Both are also kept in the record.
    view.texts[static_cast<std::size_t>(Process2Text::basename)] = "aluminium, primary";
    view.texts[static_cast<std::size_t>(Process2Text::categorylevel0)] = "Metals";
    takeprocessmeta2(1, view);
    EXPECT_EQ(processes->item(1).name, "aluminium, primary");
    EXPECT_EQ(stages->getname(processes->item(1).stage), "Metals");
    EXPECT_EQ(processes->item(1).metainformation2->baseName, "aluminium, primary");
    EXPECT_TRUE(status->modified);
}

TEST_F(MetaBinding, FlowOkTakesEcoSpoldRecordsBackButNotElcdOnes)
{
    const std::int32_t flow = economic("steel");
    economicflows->newmetainformation(flow, metaformat_ecospold);
    economicflows->fillmetainformation(flow);
    std::string warning;
    FlowMeta1View view = flowmeta1view(*economicflows->item(flow).metainformation1, true, warning);
    view.texts[static_cast<std::size_t>(Flow1Text::name)] = "steel, low-alloyed";
    view.unit = "MJ";
    view.infrastructureprocess = true;
    // The letter tells which list the index belongs to: G for the economic flows and E, further
    // down, for the environmental ones. Name, unit and the infrastructure mark are copied from the
    // view to the flow.
    takeflowmeta1('G', flow, view);
    EXPECT_EQ(economicflows->item(flow).name, "steel, low-alloyed");
    EXPECT_EQ(units->getname(economicflows->item(flow).unit), "MJ");
    EXPECT_EQ(economicflows->item(flow).infra, 1);
    EXPECT_TRUE(status->modified);

    const std::int32_t air = environmental("carbon dioxide");
    environmentalflows->newmetainformation(air, metaformat_elcd);
    // The first half left the flag set, so it is cleared for the second half to prove its own
    // change.
    status->modified = false;
    FlowMeta2View elcd = flowmeta2view(*environmentalflows->item(air).metainformation2, false);
    elcd.texts[static_cast<std::size_t>(Flow2Text::basename)] = "CO2";
    takeflowmeta2('E', air, elcd);
    EXPECT_EQ(environmentalflows->item(air).metainformation2->baseName, "CO2");
    // Unlike an ELCD process, the flow keeps its own name when the base name in its record
    // changes. The project still counts as modified, because the record did change.
    EXPECT_EQ(environmentalflows->item(air).name, "carbon dioxide");
    EXPECT_TRUE(status->modified);
}
