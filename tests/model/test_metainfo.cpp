/*
 * Checks the meta-information records kept with flows, processes and categories, in an EcoSpold
 * form (names ending in 1) and an ELCD form (ending in 2). The main path runs from a new...
 * function, which gives a record with its defaults, through fill..., which writes the fields of an
 * item into it, to take..., which reads them back into another set of fields. The other tests
 * cover what that path leans on: source ids, references, the owning MetaRecord handle, the CAS
 * shape, uncertainty conversion and short texts. Each test builds its own data; the global digits
 * is changed by one test, which puts it back.
 */
#include "model/metainfo.h"

#include "model/projectformat.h"
#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/globals.h"
#include "toolkit/textfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

// The letters are upper case because sourceidtext is expected to give this very text back.
const Guid someguid = strtoguid("0123ABCD-4567-89EF-0123-456789ABCDEF");

// Without a uuid the id holds an empty Guid, so sourceid(2, 1) is an ELCD id with a number but no
// GUID to match on.
Tsourceid sourceid(std::uint8_t kind, std::int32_t number, Guid uuid = {}) { return {kind, number, uuid}; }

}  // namespace

TEST(sourceidtext, NumberFirstThenDashForNullGuidElseGuidText)
{
    // The number is looked at first: 125 is printed as it stands, while the id with number 0 falls
    // through to its GUID, and with neither present a dash remains.
    EXPECT_EQ(sourceidtext(sourceid(1, 125)), "125");
    EXPECT_EQ(sourceidtext(Tsourceid{}), "-");
    EXPECT_EQ(sourceidtext(sourceid(2, 0, someguid)), "0123ABCD-4567-89EF-0123-456789ABCDEF");
}

TEST(samesourceid, MatchesOnlyTheIdentifierOfItsOwnKind)
{
    struct Case {
        const char* what;
        Tsourceid a, b;
        bool same;
    };
    // The kind decides which field counts. Kind 1 compares numbers and ignores a GUID on one side;
    // kind 2 compares GUIDs, so numbers 1 and 2 still match. Kind 0 means no source, and two such
    // ids do not match even when equal, which keeps unrelated items without a source from being
    // taken for the same one.
    const Case cases[] = {
        {"two empty ids", {}, {}, false},
        {"EcoSpold, equal numbers", sourceid(1, 7), sourceid(1, 7, someguid), true},
        {"EcoSpold, other numbers", sourceid(1, 7), sourceid(1, 8), false},
        {"ELCD, equal GUIDs", sourceid(2, 1, someguid), sourceid(2, 2, someguid), true},
        {"ELCD, other GUIDs", sourceid(2, 1, someguid), sourceid(2, 1), false},
        {"kinds differ", sourceid(1, 7), sourceid(2, 7), false},
        {"kind 0 with equal numbers", sourceid(0, 7), sourceid(0, 7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(samesourceid(c.a, c.b), c.same);
    }
}

TEST(resetreference, ClearsUriAndIdOfTheCallersReferenceOnly)
{
    // The values are given by position, so a change in the order of the members of Treference2
    // changes what this test checks.
    Treference2 reference{"../sources/x.xml", "source data set", "1.0", "page 3", "Book", "en", someguid};
    resetreference(reference);
    EXPECT_EQ(reference.uri, "");
    EXPECT_TRUE(isnullguid(reference.refObjectId));
    // The descriptive members outlive the reset: the reference no longer points at a data set but
    // still tells what kind it was meant for.
    EXPECT_EQ(reference.type, "source data set");
    EXPECT_EQ(reference.version, "1.0");
    EXPECT_EQ(reference.shortDescription, "Book");
}

TEST(newmetainformation, RecordsStartWithTheirFormatsDefaults)
{
    // The argument tells an economic flow (true: type 1, relates to a product) from an
    // environmental one (false: type 3, does not).
    const TFlowMetaInformation1 good = newflowmetainformation1(true);
    const TFlowMetaInformation1 emission = newflowmetainformation1(false);
    EXPECT_EQ(good.datasetRelatesToProduct, 1);
    EXPECT_EQ(good.datasetinformation.type, 1);
    EXPECT_EQ(emission.datasetRelatesToProduct, 0);
    EXPECT_EQ(emission.datasetinformation.type, 3);
    EXPECT_EQ(emission.infrastructureProcess, "false");
    EXPECT_EQ(emission.datasetinformation.languageCode, "en");
    EXPECT_EQ(emission.datasetinformation.localLanguageCode, "de");

    EXPECT_EQ(newprocessmetainformation1(1).datasetinformation.type, 1);
    // An argument of 1 gives type 1 and 3 gives type 5. The fill test below gets type 5 in the
    // same way from a process with functionalflows = 2.
    const TProcessMetaInformation1 multi = newprocessmetainformation1(3);
    EXPECT_EQ(multi.datasetinformation.type, 5);
    EXPECT_EQ(multi.datasetRelatesToProduct, 1);
    EXPECT_EQ(multi.amount, 1.0F);
    EXPECT_EQ(multi.synonyms.length, 0u);
    // The list starts empty and has to grow on assignment: the MetaRecord test stores elements 1
    // and 2 straight into such a list.
    EXPECT_TRUE(multi.synonyms.autogrow);

    const TCategoryMetaInformation1 category = newcategorymetainformation1();
    EXPECT_EQ(category.datasetinformation.type, 4);
    EXPECT_EQ(category.amount, 1.0F);

    // ILCD records get an identity of their own, never the null GUID or a shared one.
    const Guid flow = newflowmetainformation2().UUID;
    const Guid process = newprocessmetainformation2().UUID;
    EXPECT_FALSE(isnullguid(flow));
    EXPECT_FALSE(isnullguid(process));
    EXPECT_FALSE(flow == process);
    EXPECT_TRUE(isnullguid(newprocessmetainformation2().referenceToSource.refObjectId));
}

namespace {
// An economic flow with infrastructure and a code in CAS shape. Its sourceid is left unset on
// purpose, so that a fill has to fall back on item number 4.
FlowFields water()
{
    FlowFields flow;
    flow.item = 4;
    flow.economic = true;
    flow.name = "water, deionised";
    flow.code = "007732-18-5";
    flow.categoryname = "chemicals";
    flow.regionname = "Europe";
    flow.unitname = "kg";
    flow.infra = true;
    return flow;
}
}  // namespace

TEST(flowmetainformation1, FillAndTakeGiveTheFlowBack)
{
    const FlowFields flow = water();
    TFlowMetaInformation1 record = newflowmetainformation1(true);
    // Set beforehand to show that a fill clears the local name, which the flow has no field for.
    record.localName = "Wasser";
    fillflowmetainformation1(record, flow);
    EXPECT_EQ(record.number, 4);   // no source number: the item number
    EXPECT_EQ(record.CASNumber, "007732-18-5");
    EXPECT_EQ(record.formula, "");
    EXPECT_EQ(record.infrastructureProcess, "TRUE");
    EXPECT_EQ(record.localName, "");
    // The record was created with type 1 for a product; the fill sets 3, for this economic flow
    // too.
    EXPECT_EQ(record.datasetinformation.type, 3);

    FlowFields taken;
    // Has to be set before the take, which reads the infrastructure text for economic flows and
    // skips it for others.
    taken.economic = true;
    takeflowmetainformation1(record, taken);
    // The flow went in without a source id and comes back with one: the number written to the
    // record, here the item number 4, is now its EcoSpold number.
    EXPECT_EQ(taken.sourceid.kind, 1);
    EXPECT_EQ(taken.sourceid.number, 4);
    EXPECT_EQ(taken.name, flow.name);
    EXPECT_EQ(taken.code, flow.code);
    EXPECT_EQ(taken.categoryname, flow.categoryname);
    EXPECT_EQ(taken.regionname, flow.regionname);
    EXPECT_EQ(taken.unitname, flow.unitname);
    EXPECT_TRUE(taken.infra);
}

TEST(flowmetainformation1, CodeGoesToCasNumberOnlyInCasShape)
{
    FlowFields flow = water();
    flow.code = "H2O";
    // A source number takes precedence over the item number, so the record gets 88 and not 4.
    flow.sourceid = sourceid(1, 88);
    TFlowMetaInformation1 record = newflowmetainformation1(true);
    // A code that is not in CAS shape goes to formula, and the fill then leaves CASNumber
    // untouched, so an earlier value stays.
    record.CASNumber = "kept";
    fillflowmetainformation1(record, flow);
    EXPECT_EQ(record.formula, "H2O");
    EXPECT_EQ(record.CASNumber, "kept");
    EXPECT_EQ(record.number, 88);

    // An environmental flow always says "false", whatever its flag.
    flow.economic = false;
    fillflowmetainformation1(record, flow);
    EXPECT_EQ(record.infrastructureProcess, "false");
    EXPECT_EQ(record.datasetRelatesToProduct, 0);
}

TEST(flowmetainformation1, TakeReadsAnyLetterCaseAndRefusesOtherTextsWithoutChange)
{
    TFlowMetaInformation1 record = newflowmetainformation1(true);
    record.name = "imported";
    record.infrastructureProcess = "True";
    FlowFields flow = water();
    takeflowmetainformation1(record, flow);
    EXPECT_TRUE(flow.infra);

    record.infrastructureProcess = "yes";
    FlowFields before = water();
    // The copy shows that the infrastructure text is checked before anything is assigned: after
    // the exception the flow still has its old name and source kind. A take that assigned the name
    // first would leave it half changed.
    FlowFields after = before;
    EXPECT_THROW(takeflowmetainformation1(record, after), EConvertError);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.sourceid.kind, before.sourceid.kind);

    // Environmental flows have no infrastructure flag to read.
    after.economic = false;
    EXPECT_NO_THROW(takeflowmetainformation1(record, after));
    EXPECT_EQ(after.name, "imported");
}

TEST(flowmetainformation2, FillDescribesTheFlowAndKeepsAnExistingUuid)
{
    struct Case {
        bool economic;
        std::uint8_t kind;
        const char* type;
    };
    // The economic flag is decisive first, and kind then separates products (0) from waste (1).
    for (const Case& c : {Case{true, 0, "Product flow"}, Case{true, 1, "Waste flow"}, Case{false, 0, "Elementary flow"}}) {
        SCOPED_TRACE(c.type);
        FlowFields flow = water();
        flow.economic = c.economic;
        flow.kind = c.kind;
        TFlowMetaInformation2 record = newflowmetainformation2();
        const Guid uuid = record.UUID;
        // Leftovers of an earlier use. The fill must empty the comment and the property list,
        // whereas the ownership reference loses its uri and id but keeps its type, as
        // resetreference does.
        record.generalComment = "old";
        record.flowPropertiesList.emplace_back();
        record.referenceToOwnershipOfData = {"../contacts/c.xml", "contact data set", "1", "", "", "", someguid};
        fillflowmetainformation2(record, flow);
        EXPECT_TRUE(record.UUID == uuid);
        EXPECT_EQ(record.typeOfDataSet, c.type);
        EXPECT_EQ(record.baseName, flow.name);
        EXPECT_EQ(record.category0, flow.categoryname);
        EXPECT_EQ(record.CASNumber, flow.code);
        EXPECT_EQ(record.locationOfSupply, flow.regionname);
        EXPECT_EQ(record.generalComment, "");
        EXPECT_TRUE(record.flowPropertiesList.empty());
        EXPECT_EQ(record.referenceToOwnershipOfData.uri, "");
        EXPECT_TRUE(isnullguid(record.referenceToOwnershipOfData.refObjectId));
        EXPECT_EQ(record.referenceToOwnershipOfData.type, "contact data set");
    }
    // A record made without newflowmetainformation2 has no UUID yet, so the fill has to supply
    // one. An existing UUID is kept, as the loop above checks, so that the data set keeps its
    // identity when filled again.
    TFlowMetaInformation2 blank;
    fillflowmetainformation2(blank, water());
    EXPECT_FALSE(isnullguid(blank.UUID));
}

namespace {
// Two functional flows make this a type 5 process, and the line break in the description has to
// pass through both formats unchanged.
ProcessFields furnace()
{
    ProcessFields process;
    process.item = 12;
    process.name = "electric arc furnace";
    process.code = "24.10";
    process.description = "steel from scrap\nincluding the refractories";
    process.date = "2021-03-04";
    process.stagename = "production";
    process.regionname = "Sweden";
    process.functionalflows = 2;
    return process;
}
}  // namespace

TEST(processmetainformation, FillAndTakeGiveTheProcessBackInBothFormats)
{
    const ProcessFields process = furnace();

    TProcessMetaInformation1 ecospold = newprocessmetainformation1(1);
    ecospold.technologyText = "entered by the user";
    fillprocessmetainformation1(ecospold, process);
    EXPECT_EQ(ecospold.number, 12);
    EXPECT_EQ(ecospold.formula, "24.10");
    EXPECT_EQ(ecospold.datasetinformation.type, 5);
    EXPECT_EQ(ecospold.technologyText, "entered by the user");   // mode 0 changes only what it names
    ProcessFields taken1;
    takeprocessmetainformation1(ecospold, taken1);
    EXPECT_EQ(taken1.sourceid.kind, 1);
    EXPECT_EQ(taken1.sourceid.number, 12);

    TProcessMetaInformation2 elcd = newprocessmetainformation2();
    fillprocessmetainformation2(elcd, process);
    EXPECT_EQ(elcd.statisticalClassificationCode, "24.10");
    ProcessFields taken2;
    takeprocessmetainformation2(elcd, taken2);
    // Unlike the EcoSpold take, which sets kind 1 and number 12, the ELCD take gives the process
    // no source id here.
    EXPECT_EQ(taken2.sourceid.kind, 0);

    for (const ProcessFields* taken : {&taken1, &taken2}) {
        EXPECT_EQ(taken->name, process.name);
        EXPECT_EQ(taken->description, process.description);
        EXPECT_EQ(taken->date, process.date);
        EXPECT_EQ(taken->stagename, process.stagename);
        EXPECT_EQ(taken->regionname, process.regionname);
        EXPECT_EQ(taken->code, "");   // the code is not taken back
    }

    // Switching format carries the name across.
    elcd.baseName = "renamed in ELCD";
    // The source comes first and the target second. The two overloads pair baseName of the ELCD
    // record with name of the EcoSpold one.
    copyprocessname(elcd, ecospold);
    EXPECT_EQ(ecospold.name, "renamed in ELCD");
    ecospold.name = "renamed in EcoSpold";
    copyprocessname(ecospold, elcd);
    EXPECT_EQ(elcd.baseName, "renamed in EcoSpold");
}

TEST(categorymetainformation1, FillRewritesTheRecordFromTheCategory)
{
    TCategoryMetaInformation1 record = newcategorymetainformation1();
    // These values have no counterpart in the category. Unlike the process fill, which keeps the
    // text entered by the user, this one must reset them all: texts to empty, lists to no
    // elements, qualityNetwork from 3 to 0.
    record.localName = "Treibhauseffekt";
    record.synonyms.setelement(1, "GWP");
    record.sources.emplace_back();
    record.qualityNetwork = 3;
    record.datasetinformation.version = "2";
    // Item 5 with number 0, which stands for no number of its own.
    CategoryFields category{5, 0, "climate change", "radiative forcing", "2020-01-01", "kg CO2-eq", "World"};
    fillcategorymetainformation1(record, category);
    EXPECT_EQ(record.number, 5);   // no number of its own: the item number
    EXPECT_EQ(record.name, "climate change");
    EXPECT_EQ(record.unit, "kg CO2-eq");
    EXPECT_EQ(record.generalComment, "radiative forcing");
    EXPECT_EQ(record.location, "World");
    EXPECT_EQ(record.datasetinformation.timestamp, "2020-01-01");
    EXPECT_EQ(record.datasetinformation.type, 4);
    EXPECT_EQ(record.localName, "");
    EXPECT_EQ(record.synonyms.length, 0u);
    EXPECT_TRUE(record.sources.empty());
    EXPECT_EQ(record.qualityNetwork, 0);
    EXPECT_EQ(record.datasetinformation.version, "");

    category.number = 1001;
    fillcategorymetainformation1(record, category);
    EXPECT_EQ(record.number, 1001);
}

TEST(MetaRecord, CopyOfAnItemOwnsRecordsOfItsOwn)
{
    MetaRecord<TProcessMetaInformation1> original;
    EXPECT_FALSE(original);
    // create returns a reference to the record held by the handle, so the changes below go into
    // original itself.
    TProcessMetaInformation1& record = original.create(newprocessmetainformation1(1));
    record.synonyms.setelement(1, "EAF steel");
    record.synonyms.setelement(2, "secondary steel");
    record.sources.emplace_back().firstAuthor = "Smith";
    record.persons.emplace_back().name = "Jansen";

    // The copy must be deep. Were the record or its lists shared, editing one item would change
    // the other, so the checks below change the copy and look at the original.
    MetaRecord<TProcessMetaInformation1> copy = original;
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), original.get());
    copy->synonyms.setelement(1, "changed");
    copy->sources.front().firstAuthor = "changed";
    EXPECT_EQ(original->synonyms.getelement(1), "EAF steel");
    EXPECT_EQ(copy->synonyms.getelement(2), "secondary steel");
    EXPECT_EQ(copy->synonyms.length, 2u);
    EXPECT_TRUE(copy->synonyms.autogrow);
    EXPECT_EQ(original->sources.front().firstAuthor, "Smith");
    EXPECT_EQ(copy->persons.front().name, "Jansen");

    // Assigning an empty handle drops the record held so far, the same result that dispose gives
    // on original.
    copy = MetaRecord<TProcessMetaInformation1>();
    EXPECT_FALSE(copy);
    original.dispose();
    EXPECT_FALSE(original);
}

TEST(iscasnumber, UsualAndPaddedFormsButNoOtherShape)
{
    struct Case {
        const char* text;
        bool cas;
    };
    // The shape is two to seven digits, a dash, two digits, a dash and one digit, with leading
    // zeros allowed as padding. The check digit is not verified: 1234567-89-0 is accepted although
    // its digits give 5 (weighted sum 165, modulo 10).
    const Case cases[] = {{"000050-00-0", true}, {"007732-18-5", true}, {"50-00-0", true}, {"124-38-9", true},
                          {"7440-44-0", true}, {"1234567-89-0", true}, {"12345678-90-1", false},
                          {"5-00-0", false}, {"00005-000-0", false}, {"00005a-00-0", false},
                          {"000050-00-00", false}, {"50-00-", false}, {"-50-00-0", false},
                          {"000050 00 0", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(iscasnumber(c.text), c.cas);
    }
}

TEST(convertuncertainty, ToAndFromEcoSpoldTypes)
{
    struct Case {
        const char* what;
        UncertaintyDirection direction;
        std::int32_t kind;
        float parameter, value;
        std::int32_t tokind;
        float toparameter, tovalue;
    };
    using enum UncertaintyDirection;
    // The geometric deviation is exp(2 × parameter): 0.5 gives exp(1) = e, and the way back takes
    // ln(e) / 2 = 0.5.
    const float e = std::exp(1.0F);
    // Both the kind numbers and the meaning of the two floats change. A uniform or triangular
    // range is width and centre on the project's side but maximum and minimum in EcoSpold: width 4
    // around 10 becomes 12 and 8, and (12 − 8) = 4 with centre 10 comes back. A normal deviation
    // of 1.5 is doubled to 3.
    const Case cases[] = {
        {"normal to standardDeviation95", toecospold, 1, 1.5F, 7, 2, 3, 7},
        {"uniform to minimum and maximum", toecospold, 2, 4, 10, 4, 12, 8},
        {"triangular to minimum and maximum", toecospold, 3, 4, 10, 3, 12, 8},
        {"lognormal to geometric deviation", toecospold, 4, 0.5F, 3, 1, e, 3},
        {"none stays", toecospold, 0, 0.3F, 3, 0, 0.3F, 3},
        {"standardDeviation95 to normal", fromecospold, 2, 3, 7, 1, 1.5F, 7},
        {"triangular from minimum and maximum", fromecospold, 3, 12, 8, 3, 4, 10},
        {"uniform from minimum and maximum", fromecospold, 4, 12, 8, 2, 4, 10},
        {"lognormal from geometric deviation", fromecospold, 1, e, 3, 4, 0.5F, 3},
        {"undefined stays", fromecospold, 0, 0.3F, 3, 0, 0.3F, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // convertuncertainty changes its arguments in place, so each case is copied into variables
        // first.
        std::int32_t kind = c.kind;
        float parameter = c.parameter;
        float value = c.value;
        convertuncertainty(c.direction, kind, parameter, value);
        EXPECT_EQ(kind, c.tokind);
        EXPECT_FLOAT_EQ(parameter, c.toparameter);
        EXPECT_FLOAT_EQ(value, c.tovalue);
    }
}

// A range read from a file is as wide as its decimals say: a file's 1 to 1.1 (written so for a
// uniform 1.05 of width 0.1) reads back 0.1 wide, not the singles' 0.10000002.
TEST(convertuncertainty, ARangeIsAsWideAsItsDecimals)
{
    for (const std::int32_t type : {3, 4}) {
        std::int32_t kind = type;
        float parameter = 1.1F;
        float value = 1;
        convertuncertainty(UncertaintyDirection::fromecospold, kind, parameter, value);
        // The exact comparison is deliberate. The plain difference of singles, 0.10000002, is
        // about three representable steps from 0.1F, and EXPECT_FLOAT_EQ allows four, so it would
        // let the unrounded width pass.
        EXPECT_EQ(parameter, 0.1F);
        EXPECT_EQ(value, 1.05F);
    }
}

TEST(convertuncertainty, LognormalWithoutPositiveDeviationIsRefusedNotTurnedIntoNaN)
{
    // The logarithm of 0 is minus infinity and that of a negative number is NaN. The NaN input
    // needs a condition of the form "not greater than 0", because a test for "less than or equal
    // to 0" is false for NaN.
    for (const float deviation : {0.0F, -2.0F, std::nanf("")}) {
        SCOPED_TRACE(deviation);
        std::int32_t kind = 1;
        float parameter = deviation;
        float value = 3;
        EXPECT_THROW(convertuncertainty(UncertaintyDirection::fromecospold, kind, parameter, value),
                     EInvalidArgument);
        // Kind and value must be as they were after the refusal. The parameter is left out of the
        // comparison because a NaN is not equal even to itself.
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(value, 3);
    }
}

TEST(distributiontext, ShortTextOfEachKind)
{
    // digits is a global that the number texts depend on, so it is fixed here and restored at the
    // end. The checks in between are EXPECT and not ASSERT: a failing ASSERT would return early
    // and leave 3 behind for later tests.
    const int olddigits = std::exchange(digits, 3);
    EXPECT_EQ(distributiontext(0, 5), "-");
    EXPECT_EQ(distributiontext(1, 0.2F), "N(0.2)");
    EXPECT_EQ(distributiontext(2, 4), "U(4)");
    EXPECT_EQ(distributiontext(3, 1.5F), "T(1.5)");
    EXPECT_EQ(distributiontext(4, 0.25F), "L(0.25)");
    // A kind outside 0 to 4 gives an empty text, distinct from the dash of kind 0, which means no
    // uncertainty.
    EXPECT_EQ(distributiontext(5, 1), "");
    EXPECT_EQ(distributiontext(-1, 1), "");
    digits = olddigits;
}

TEST(isodatetime, DateAndTimeInTheExportPattern)
{
    // regex_match has to cover the whole text, so anything before or after the seconds, such as a
    // time zone, would fail. The time itself is not compared.
    EXPECT_TRUE(std::regex_match(isodatetime(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
}

TEST(takeprocessmetainformation2, ImportedMultiLineDescriptionSurvivesTheProjectFile)
{
    const testfiles::TempFolder folder;
    const std::string filename = (folder.path / "project.lca").string();
    TProcessMetaInformation2 imported = newprocessmetainformation2();
    // Mixes every kind of line break: CR LF, an empty line, a lone LF and a lone CR. Each must
    // come back as it was, not turned into one common form.
    imported.generalComment = "Electric arc furnace.\r\n\r\nIncludes: scrap\npreparation\rand casting.";
    ProcessFields process;
    takeprocessmetainformation2(imported, process);

    Ttextfile writer = Ttextfile::createwriter(filename);
    // The project file is read line by line, so the breaks have to be encoded to keep the
    // description on one line.
    writer.writestring(encodefiletext(process.description));
    // A marker for the reader's position: if a break of the description reached the file as it is,
    // the second read would return a piece of the description instead of this text.
    writer.writestring("next value");
    writer.close();
    Ttextfile reader = Ttextfile::createreader(filename);
    std::string description;
    std::string next;
    reader.readstring(description);
    reader.readstring(next);
    EXPECT_EQ(decodefiletext(description), imported.generalComment);
    EXPECT_EQ(next, "next value");
}
