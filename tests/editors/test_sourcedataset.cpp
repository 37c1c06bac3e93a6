/*
 * Checks how a source data set is turned into XML, written to disk and read back, and how new
 * sets, file names and references to them are made. One hand-made set is compared with a stored
 * golden file byte for byte, then varied and sent through the writer and the reader to see that
 * awkward characters survive. XML spelled out in the tests covers input the writer would not
 * produce, such as prefixes, a byte-order mark or a missing UUID. Tests that write files work in a
 * TempFolder of their own, so they can count or rule out leftovers.
 */
#include "editors/sourcedataset.h"

#include "editors/metabinding.h"
#include "numerics/errors.h"
#include "tests/editors/metafixture.h"

#include <gtest/gtest.h>

using testfiles::TempFolder;
using testfiles::slurp;
using testfiles::spit;
namespace fs = std::filesystem;

namespace {

// Part of the golden file's content, so a change here needs the same change there.
const char* const sourceid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const char* const formatid = "A97A0155-0234-4B87-B4CE-A45DA52F2A40";

// The data set of the golden file, written by hand from the file's layout rules.
SourceDataSet goldendataset()
{
    SourceDataSet d;
    d.uuid = sourceid;
    // The ampersands and angle brackets in this set make the golden file cover escaping in element
    // text and, through the format reference, in an attribute.
    d.shortname = "Steel & iron handbook";
    d.sourcecitation = "Smith <ed.>, Steel handbook, 2nd edition";
    d.categoryinformation = "Publications and communications";
    d.publicationtype = "Monograph";
    d.digitalfile = "..\\external_docs\\handbook.pdf";
    d.dateandtimecompleted = "2024-05-06T07:08:09";
    d.datasetversion = "01.00.000";
    d.permanentdataseturi = "http://example.org/sources?id=1&v=2";
    d.formatreference = {"../sources/format&schema.xml", "source data set", "03.00.000", "", "ILCD format", "en",
                         strtoguid(formatid)};
    return d;
}

// Compares field by field so that a failure names the one that differs. A field added to
// SourceDataSet goes unchecked until it gets a line here.
void expectsame(const SourceDataSet& a, const SourceDataSet& b)
{
    EXPECT_EQ(a.uuid, b.uuid);
    EXPECT_EQ(a.shortname, b.shortname);
    EXPECT_EQ(a.sourcecitation, b.sourcecitation);
    EXPECT_EQ(a.categoryinformation, b.categoryinformation);
    EXPECT_EQ(a.publicationtype, b.publicationtype);
    EXPECT_EQ(a.digitalfile, b.digitalfile);
    EXPECT_EQ(a.dateandtimecompleted, b.dateandtimecompleted);
    EXPECT_EQ(a.datasetversion, b.datasetversion);
    EXPECT_EQ(a.permanentdataseturi, b.permanentdataseturi);
    EXPECT_TRUE(samereference(a.formatreference, b.formatreference));
}

}  // namespace

TEST(writesourcedataset, WritesTheGoldenFileByteForByte)
{
    const std::string golden = slurp(fs::path(KAVLA_TEST_DATA_DIR) / "editors" / "source-golden.xml");
    ASSERT_FALSE(golden.empty());
    // A golden file whose line ends were turned into plain LF has no such pair; find then gives
    // npos, and this line tells the reason more plainly than the long comparison below.
    EXPECT_EQ(golden.find("\r\n"), 39U);   // the declaration alone on the first line
    EXPECT_EQ(sourcedatasettext(goldendataset()), golden);

    const TempFolder temp;
    const fs::path file = temp.path / "handbook.xml";
    // The target already exists, so the write has to replace the old content entirely.
    spit(file, "an older data set");
    writesourcedataset(file.string(), goldendataset());
    EXPECT_EQ(slurp(file), golden);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), 1);   // no temporary left
}

TEST(writesourcedataset, FailsWithoutTouchingAnythingWhenTheFolderIsMissing)
{
    const TempFolder temp;
    // The parent folder does not exist, and the writer must report that rather than create it, as
    // the empty temp folder afterwards shows.
    EXPECT_THROW(writesourcedataset((temp.path / "missing" / "x.xml").string(), goldendataset()), EFileError);
    EXPECT_TRUE(fs::is_empty(temp.path));
}

TEST(readsourcedataset, ReadsBackEveryBoxAsSaved)
{
    const TempFolder temp;
    SourceDataSet saved = goldendataset();
    saved.shortname = "A <b> & c &amp; d";   // an entity typed as text stays text
    saved.sourcecitation = "two\r\nlines";   // a line break must not cut the data set's line
    saved.digitalfile = "..\\external_docs\\R&amp;D \"notes\" 'a'.pdf";
    saved.formatreference.uri = "fmt&amp;1.xml";   // an entity typed into an attribute stays text too
    saved.formatreference.type = "say \"<source>\" & 'data'";
    saved.formatreference.subReference = "chapter 2";
    saved.formatreference.lang = "en";
    const fs::path file = temp.path / "s.xml";
    writesourcedataset(file.string(), saved);
    const std::string bytes = slurp(file);
    // One line break ends the declaration and one ends the data set. The break inside
    // sourcecitation has to be stored as something other than a raw newline, which would make the
    // count 3.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);

    const std::optional<SourceDataSet> read = readsourcedataset(file.string());
    ASSERT_TRUE(read.has_value());
    SourceDataSet expected = saved;
    expected.formatreference.subReference = "";   // the sub-reference is not written
    expectsame(*read, expected);
}

TEST(readsourcedataset, FindsElementsByLocalNameWhereverTheDeclarationEnds)
{
    const TempFolder temp;
    const fs::path file = temp.path / "s.xml";
    // One line, a byte-order mark, prefixes everywhere and attributes where the writer puts none.
    spit(file, std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?><src:sourceDataSet xmlns:src=\"x\">"
                           "<src:sourceInformation id=\"1\"><src:dataSetInformation>"
                           "<common:UUID> ") + sourceid + " </common:UUID>"
                           "<common:shortName xml:lang=\"de\">Stahl</common:shortName>"
                           "<src:referenceToDigitalFile uri=\"../external_docs/a.pdf\"/>"
                           "</src:dataSetInformation></src:sourceInformation>"
                           "<src:administrativeInformation><src:publicationAndOwnership>"
                           "<common:dataSetVersion>02.00.000</common:dataSetVersion>"
                           "</src:publicationAndOwnership></src:administrativeInformation></src:sourceDataSet>");
    const std::optional<SourceDataSet> read = readsourcedataset(file.string());
    ASSERT_TRUE(read.has_value());
    // The UUID stands between spaces in the file, so it must be trimmed to match.
    EXPECT_EQ(read->uuid, sourceid);
    EXPECT_EQ(read->shortname, "Stahl");
    EXPECT_EQ(read->digitalfile, "../external_docs/a.pdf");
    EXPECT_EQ(read->datasetversion, "02.00.000");
    EXPECT_EQ(read->sourcecitation, "");   // absent: empty
    // A missing file gives an empty optional, where the writer throws for a missing folder.
    EXPECT_FALSE(readsourcedataset((temp.path / "none.xml").string()).has_value());
}

TEST(sourcefilename, ProposesShortNameUuidAndVersionWithXml)
{
    SourceDataSet d;
    d.shortname = "Test source";
    d.uuid = sourceid;
    d.datasetversion = "01.00.000";
    EXPECT_EQ(proposedsourcefilename(d), std::string("Test_source_") + sourceid + "_01.00.000.xml");

    // The .000 of a version is not taken for an extension, .XML counts whatever its case, and an
    // empty name still gets the ending.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/s_01.00.000", "/d/s_01.00.000.xml"}, {"/d/s.xml", "/d/s.xml"}, {"/d/s.XML", "/d/s.XML"}, {"", ".xml"}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(withxmlextension(name), expected) << name;
}

TEST(newsourcedataset, IsCompletedNowWithTheElcdFormat)
{
    // Holds the time still for as long as it lives, so the completion stamp can be compared as
    // text.
    const FixedClock clock;
    const SourceDataSet d = newsourcedataset();
    EXPECT_EQ(d.dateandtimecompleted, "2024-05-06T07:08:09");
    EXPECT_EQ(d.datasetversion, "01.00.000");
    EXPECT_EQ(d.uuid.size(), 36U);
    // Two sets made at the same frozen time must still differ, so the UUID cannot rest on the
    // clock alone.
    EXPECT_NE(d.uuid, newsourcedataset().uuid);
    EXPECT_EQ(d.formatreference.shortDescription, "ELCD format 1.0");
    EXPECT_EQ(guidtostr(d.formatreference.refObjectId), "5BB337B3-9A1A-11DA-A72B-0800200C9A68");

    const Treference2 saved = savedsourcereference(d, "/data/ELCD/sources/new.xml");
    EXPECT_EQ(saved.uri, "..\\sources\\new.xml");
    EXPECT_EQ(saved.type, "source data set");
    EXPECT_EQ(guidtostr(saved.refObjectId), d.uuid);
    EXPECT_EQ(saved.version, "01.00.000");
}

TEST(readdatasetidentity, TellsTheUuidOrWhyThereIsNone)
{
    const TempFolder temp;
    // Wraps the part under test in an otherwise constant contact data set, so the version and
    // format values expected below come from here.
    const auto file = [&](const char* name, const std::string& information) {
        const fs::path path = temp.path / name;
        spit(path, "<?xml version=\"1.0\"?>\n<contactDataSet><contactInformation><dataSetInformation>" + information +
                       "</dataSetInformation></contactInformation><administrativeInformation>"
                       "<common:referenceToDataSetFormat type=\"source data set\" version=\"03.00.000\"/>"
                       "<publicationAndOwnership><common:dataSetVersion>01.02.000</common:dataSetVersion>"
                       "</publicationAndOwnership></administrativeInformation></contactDataSet>\n");
        return path.string();
    };
    const std::string good = file("good.xml", "<common:UUID>0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9</common:UUID>"
                                              "<common:shortName>Labor</common:shortName>");
    const std::optional<DataSetIdentity> identity = readdatasetidentity(good);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->shortname, "Labor");
    EXPECT_EQ(identity->version, "01.02.000");
    EXPECT_EQ(identity->formattype, "source data set");
    EXPECT_EQ(identity->formatversion, "03.00.000");
    // An empty text means that the check found nothing to object to; otherwise it is the message
    // that says why.
    EXPECT_EQ(checkdatasetidentity(*identity, good), "");

    const std::string none = file("none.xml", "<common:shortName>Labor</common:shortName>");
    // The file itself reads without trouble, so the optional has a value to dereference; the check
    // is what objects, and it names the file without its folder.
    EXPECT_EQ(checkdatasetidentity(*readdatasetidentity(none), none), "No UUID found in none.xml");
    const std::string bad = file("bad.xml", "<common:UUID>not-a-guid</common:UUID>");
    EXPECT_EQ(checkdatasetidentity(*readdatasetidentity(bad), bad), "'not-a-guid' is not a valid GUID value");
    EXPECT_FALSE(readdatasetidentity((temp.path / "missing.xml").string()).has_value());
}
