/*
 * Checks how references between ILCD data sets are read, resolved to files, opened and edited.
 * Elements are parsed from text or from small data sets written to a temporary folder, and the
 * fields of the resulting Treference2 are compared one by one. Opening a document takes two steps:
 * the reference leads to a source data set, and that file names the document to hand to the shell.
 * Messages, beeps and opened targets are recorded by a ScriptedUiServices installed for the scope
 * of a test. The edit dialog is a replaceable callback, so whoever installs one has to put the
 * previous one back.
 */
#include "model/ilcdreference.h"

#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

using testfiles::TempFolder;
using testfiles::spit;
using Shown = ScriptedUiServices::Shown;
namespace fs = std::filesystem;

namespace {

// Stands next to sourceid in the sample data sets, as the id of the format reference. The two must
// differ, or a reader that picked up the wrong one would go unnoticed.
const char* const formatid = "A97A0155-0234-4B87-B4CE-A45DA52F2A40";
// Upper case and without braces, because the tests compare it as text with what guidtostr returns.
const char* const sourceid = "0123ABCD-4567-89EF-0123-456789ABCDEF";

// A small source data set in the shape the ELCD database publishes.
std::string sourcedataset(const std::string& digitalfile, const std::string& declaration = "<?xml version=\"1.0\"?>\n")
{
    // The short name carries an entity and a CRLF so that decoding and line-break handling show up
    // in the result. The digital file address is pasted in unescaped and so must not contain
    // quotes or ampersands.
    return declaration +
           "<sourceDataSet xmlns=\"http://lca.jrc.it/ILCD/Source\" version=\"1.1\">\n"
           "  <sourceInformation>\n"
           "    <dataSetInformation>\n"
           "      <common:UUID>" + std::string(sourceid) + "</common:UUID>\n"
           "      <common:shortName xml:lang=\"en\">Steel &amp; iron\r\n  handbook</common:shortName>\n"
           "      <referenceToDigitalFile uri=\"" + digitalfile + "\"/>\n"
           "    </dataSetInformation>\n"
           "  </sourceInformation>\n"
           "  <administrativeInformation>\n"
           "    <dataEntryBy>\n"
           "      <common:referenceToDataSetFormat refObjectId=\"" + formatid + "\" type=\"source data set\" "
           "uri=\"../sources/ILCD_Format.xml\" version=\"03.00.000\">\n"
           "        <common:shortDescription xml:lang=\"en\">ILCD format</common:shortDescription>\n"
           "      </common:referenceToDataSetFormat>\n"
           "    </dataEntryBy>\n"
           "  </administrativeInformation>\n"
           "</sourceDataSet>\n";
}

// A data folder with one source data set in sources/ and its document in external_docs/.
struct DataFolder {
    // Has to stay above root: members are initialised in declaration order, and root is built from
    // temp.path.
    TempFolder temp;
    fs::path root = temp.path / "ELCD";
    // The argument changes just the address written into the data set. The document itself is
    // created as handbook.pdf in any case, so a test can point the address elsewhere while the
    // rest of the folder stays intact.
    explicit DataFolder(const std::string& digitalfile = "../external_docs/handbook.pdf")
    {
        fs::create_directories(root / "sources");
        fs::create_directories(root / "external_docs");
        spit(root / "sources" / "handbook.xml", sourcedataset(digitalfile));
        spit(root / "external_docs" / "handbook.pdf", "%PDF-1.4");
    }
    std::string folder() const { return root.string(); }
};

// Positional initialisation in the order uri, type, version, subReference, shortDescription, lang,
// refObjectId. The first six all take strings, so swapping two of them in the struct would still
// compile and silently shift the values.
Treference2 tohandbook() { return {"../sources/handbook.xml", "source data set", "", "", "", "", strtoguid(sourceid)}; }

}  // namespace

// Refusal is reported as an empty string, not as an exception. An address is written as seen from
// a subfolder, so one leading ".." means the data folder itself: "../sources/x.xml" becomes
// "/data/ELCD/sources/x.xml".
TEST(elcdfilepath, ResolvesInsideTheDataFolderAndRefusesEverythingElse)
{
    const std::string folder = "/data/ELCD";
    struct Case {
        const char* uri;
        const char* path;   // "" = refused
    };
    // In "../sources/./sub/../x.xml" the leading step is dropped, "." is skipped and "sub" is
    // cancelled by the ".." after it, leaving sources/x.xml. In "../sources/../../x.xml" the
    // second step already returns to the folder and the third would leave it.
    const Case cases[] = {
        {"../sources/x.xml", "/data/ELCD/sources/x.xml"},
        {"..\\sources\\x.xml", "/data/ELCD/sources/x.xml"},
        {"../sources/./sub/../x.xml", "/data/ELCD/sources/x.xml"},
        {"sources/x.xml", "/data/ELCD/sources/x.xml"},
        {"../sources//x.xml", "/data/ELCD/sources/x.xml"},
        {"", ""},
        {"..", ""},                           // the folder itself is no data set
        {"../", ""},
        {"../../etc/passwd", ""},             // climbs out
        {"../sources/../../x.xml", ""},
        {"./../x.xml", ""},                   // only a leading ".." is the step up to the folder
        {"/etc/passwd", ""},                  // absolute
        {"\\\\server\\share\\x.xml", ""},     // network path
        {"C:\\ELCD\\sources\\x.xml", ""},     // drive
        {"http://example.org/x.xml", ""},     // web address
        {"file:///etc/passwd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(elcdfilepath(c.uri, folder), c.path);
    }
    // The explicit length keeps the text behind the embedded NUL in the view: 16 characters, the
    // NUL, nine more and the terminator of the literal make 27. Passed as a plain C string it
    // would end after 16 and resolve like the first case.
    EXPECT_EQ(elcdfilepath(std::string_view("../sources/x.xml\0../../etc", 27), folder), "");
    EXPECT_EQ(elcdfilepath("../sources/x.xml", "/data/ELCD/"), "/data/ELCD/sources/x.xml");
    EXPECT_EQ(elcdfilepath("../sources/x.xml", ""), "");   // no folder set
}

// Both addresses look harmless as text, so the links have to be followed on disk to tell them
// apart.
TEST(elcdfilepath, LinkInsideTheFolderMayNotLeadOut)
{
    const DataFolder data;
    fs::create_directories(data.temp.path / "private");
    spit(data.temp.path / "private" / "secret.txt", "secret");
    // The target is a sibling of the data folder, hence outside it although the link lies in
    // sources.
    fs::create_directory_symlink(data.temp.path / "private", data.root / "sources" / "outside");
    fs::create_directory_symlink(data.root / "external_docs", data.root / "sources" / "docs");

    EXPECT_EQ(elcdfilepath("../sources/outside/secret.txt", data.folder()), "");
    // A link that stays inside is accepted, and the path comes back with the link's name in it,
    // not with the resolved target.
    EXPECT_EQ(elcdfilepath("../sources/docs/handbook.pdf", data.folder()),
              (data.root / "sources" / "docs" / "handbook.pdf").string());
}

TEST(readreference, FillsEveryFieldAndTakesTheElementOut)
{
    // Escaped characters stand in both text parts, and the description contains "version=2" as
    // bait for a search that does not stop at the end of the start tag.
    const std::string first = std::string("<common:referenceToCommissioner type=\"contact data set\" refObjectId=\"") +
                              formatid +
                              "\" uri=\"../contacts/c.xml\" version=\"01.00.000\">"
                              "<subReference>section 2 &lt;draft&gt;</subReference>"
                              "<common:shortDescription xml:lang=\"de\">Labor &amp; Co. version=2</common:shortDescription>"
                              "</common:referenceToCommissioner>";
    const std::string second = "<common:referenceToCommissioner uri=\"../contacts/d.xml\">"
                               "<common:shortDescription>Plain &amp; simple</common:shortDescription>"
                               "</common:referenceToCommissioner>";
    XmlBuffer buffer("<x>" + first + second + "</x>");

    // One object serves all three reads, so the later checks for empty fields also show that
    // values from the element before are cleared, not left standing.
    Treference2 reference;
    readreference(buffer, "common:referenceToCommissioner", reference);
    EXPECT_EQ(reference.uri, "../contacts/c.xml");
    EXPECT_EQ(reference.type, "contact data set");
    EXPECT_EQ(reference.version, "01.00.000");   // not the "version=2" of the description
    EXPECT_EQ(guidtostr(reference.refObjectId), formatid);
    EXPECT_EQ(reference.subReference, "section 2 <draft>");
    EXPECT_EQ(reference.shortDescription, "Labor & Co. version=2");
    EXPECT_EQ(reference.lang, "de");

    // The next take finds the next element: a reference without refObjectId has the null
    // GUID, not a new one, and a description without attributes is read all the same.
    readreference(buffer, "common:referenceToCommissioner", reference);
    EXPECT_EQ(reference.uri, "../contacts/d.xml");
    EXPECT_TRUE(isnullguid(reference.refObjectId));
    EXPECT_EQ(reference.type, "");
    EXPECT_EQ(reference.shortDescription, "Plain & simple");
    EXPECT_EQ(reference.lang, "");
    // Both elements are gone together with their closing tags, which is what makes repeated calls
    // walk through the references in order.
    EXPECT_EQ(buffer.str(), "<x></x>");

    // Absent: every field empty.
    readreference(buffer, "common:referenceToCommissioner", reference);
    EXPECT_EQ(reference.uri, "");
    EXPECT_EQ(reference.shortDescription, "");
    EXPECT_TRUE(isnullguid(reference.refObjectId));
}

// The identifier has to be converted before the first field is assigned. Otherwise the exception
// would leave a mix of the new uri and the old identifier.
TEST(readreference, MalformedIdentifierLeavesTheReferenceAsItWas)
{
    std::string text = "<referenceToSource refObjectId=\"not-a-guid\" uri=\"../sources/y.xml\"></referenceToSource>";
    Treference2 reference = tohandbook();
    EXPECT_THROW(readreference(text, "referenceToSource", reference), EConvertError);
    EXPECT_EQ(reference.uri, "../sources/handbook.xml");
    EXPECT_EQ(guidtostr(reference.refObjectId), sourceid);
}

TEST(readsourcereference, TakesIdentityFromTheDataSetFile)
{
    const TempFolder temp;
    struct Case {
        const char* what;
        std::string content;
        // Lets one loop run both readers; the pointer is compared again below to choose the
        // expected name.
        void (*read)(const std::string&, Treference2&);
    };
    // Written without breaks between the elements, and its format reference closes itself and
    // orders the attributes differently from the source data set, so the reader cannot depend on
    // layout.
    const std::string flowproperty =
        std::string("<?xml version=\"1.0\"?>\n<flowPropertyDataSet version=\"1.1\"><flowPropertiesInformation>"
                    "<dataSetInformation><common:UUID>") +
        sourceid +
        "</common:UUID><common:shortName>Mass</common:shortName></dataSetInformation></flowPropertiesInformation>"
        "<administrativeInformation><dataEntryBy><common:referenceToDataSetFormat refObjectId=\"" +
        formatid +
        "\" type=\"source data set\" version=\"03.00.000\" uri=\"../sources/f.xml\"/></dataEntryBy>"
        "</administrativeInformation></flowPropertyDataSet>";
    const Case cases[] = {
        {"source data set", sourcedataset("x.pdf"), readsourcereference},
        {"source data set written on one line", sourcedataset("x.pdf", "<?xml version=\"1.0\"?>"), readsourcereference},
        {"flow-property data set", flowproperty, readflowpropertyreference},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string filename = (temp.path / "dataset.xml").string();
        spit(filename, c.content);
        // Each string starts with a recognisable old value, so the checks can tell a replaced
        // field from one left alone: subReference and lang must survive.
        Treference2 reference{"old uri", "old type", "old version", "kept subreference", "old", "kept lang", {}};
        c.read(filename, reference);
        EXPECT_EQ(reference.uri, filename);
        // The identifier is the data set's own UUID, not the refObjectId of the format reference.
        // Type and version, in contrast, match that format reference: 03.00.000, not the 1.1 of
        // the root element.
        EXPECT_EQ(guidtostr(reference.refObjectId), sourceid);
        EXPECT_EQ(reference.type, "source data set");
        EXPECT_EQ(reference.version, "03.00.000");
        EXPECT_EQ(reference.subReference, "kept subreference");
        EXPECT_EQ(reference.lang, "kept lang");
        // The CRLF in the file has become a single line feed, while the two spaces after it are
        // kept.
        EXPECT_EQ(reference.shortDescription, c.read == readsourcereference ? "Steel & iron\n  handbook" : "Mass");
    }
}

TEST(readsourcereference, FileThatCannotBeOpenedIsReportedAndChangesNothing)
{
    ScriptedUiServices user;
    // Declared after user and therefore destroyed before it, while the object it was given still
    // exists. The other tests keep the same order.
    const ScopedUiServices scope(user);
    Treference2 reference = tohandbook();
    readsourcereference("/nonexistent/source.xml", reference);
    EXPECT_EQ(user.beeps, 1);
    EXPECT_EQ(user.texts(Shown::information), std::vector<std::string>{"Can not open file"});
    EXPECT_EQ(reference.uri, "../sources/handbook.xml");
    EXPECT_EQ(guidtostr(reference.refObjectId), sourceid);
}

TEST(opendigitalfile, OpensTheDocumentInsideTheFolderThroughTheShell)
{
    const DataFolder data;
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    // The address comes back as the data set writes it; it is resolved to a full path on opening.
    EXPECT_EQ(getdigitalfilepath(tohandbook(), data.folder()), "../external_docs/handbook.pdf");
    EXPECT_TRUE(hasdigitalfile(tohandbook(), data.folder()));
    EXPECT_EQ(referencelinktarget(tohandbook(), data.folder()), "../external_docs/handbook.pdf");
    EXPECT_TRUE(opendigitalfile(tohandbook(), data.folder()));
    // The shell receives the absolute path with links resolved, so the expected value goes through
    // fs::canonical too, in case the temporary folder is itself reached through a link.
    EXPECT_EQ(user.texts(Shown::opened),
              std::vector<std::string>{fs::canonical(data.root / "external_docs" / "handbook.pdf").string()});
    EXPECT_TRUE(user.texts(Shown::information).empty());
}

TEST(opendigitalfile, HostileOrMissingTargetsAreNotOpened)
{
    struct Case {
        const char* what;
        std::string digitalfile;
        Treference2 reference;
        bool message;   // "Can not open file"
    };
    // Each row breaks one step of the chain. Where the reference is bad the document address is
    // valid, and the other way round, so the failure can come from one place alone.
    const Case cases[] = {
        {"document outside the folder", "../../../../../etc/passwd", tohandbook(), true},
        {"absolute document path", "/etc/passwd", tohandbook(), true},
        {"source data set outside the folder", "../external_docs/handbook.pdf",
         {"../../../etc/passwd", "", "", "", "", "", {}}, true},
        {"source data set missing", "../external_docs/handbook.pdf",
         {"../sources/missing.xml", "", "", "", "", "", {}}, true},
        {"a program", "../external_docs/tool.sh", tohandbook(), false},   // the shell refuses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataFolder data(c.digitalfile);
        spit(data.root / "external_docs" / "tool.sh", "#!/bin/sh\n");
        // Made executable so that the file counts as a program. It exists and lies inside the
        // folder, so the path check has no ground to stop it.
        fs::permissions(data.root / "external_docs" / "tool.sh", fs::perms::owner_exec, fs::perm_options::add);
        ScriptedUiServices user;
        const ScopedUiServices scope(user);
        EXPECT_FALSE(opendigitalfile(c.reference, data.folder()));
        EXPECT_TRUE(user.texts(Shown::opened).empty());
        EXPECT_EQ(user.texts(Shown::information).size(), c.message ? 1u : 0u);
    }

    // Looking for a link fails silently.
    const DataFolder data;
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    // These two run into the same failures as opening does, but must leave the record of user
    // empty.
    EXPECT_FALSE(hasdigitalfile({"../sources/missing.xml", "", "", "", "", "", {}}, data.folder()));
    EXPECT_EQ(referencelinktarget({"../../etc/passwd", "", "", "", "", "", {}}, data.folder()), "");
    EXPECT_TRUE(user.shown.empty());
}

// A web address as the document skips the folder check and reaches the shell unchanged, although
// elcdfilepath refuses one as the address of a data set.
TEST(opendigitalfile, WebAddressIsOpenedAsItIs)
{
    const DataFolder data("https://example.org/handbook.pdf");
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    EXPECT_TRUE(opendigitalfile(tohandbook(), data.folder()));
    EXPECT_EQ(user.texts(Shown::opened), std::vector<std::string>{"https://example.org/handbook.pdf"});
}

TEST(editreference, OkTakesTheEditsBackAndCancelOrNoDialogChangesNothing)
{
    Treference2 reference = tohandbook();
    reference.lang = "en";
    EXPECT_FALSE(editreference(reference, 'S'));   // no dialog installed: cancelled
    EXPECT_EQ(reference.uri, "../sources/handbook.xml");

    char shownletter = ' ';
    ReferenceEdits shown;
    // Copies what it was handed before changing it, so the test can check both directions.
    // Emptying the identifier is a valid edit and yields the null GUID.
    const auto ok = [&](ReferenceEdits& edits, char letter) {
        shown = edits;
        shownletter = letter;
        edits.refObjectId = "";
        edits.uri = "../sources/other.xml";
        edits.shortDescription = "Other";
        return true;
    };
    // The callback refers to local variables of this test, so it must not stay installed after the
    // end; the dialog saved here is put back in the last line.
    const ReferenceDialog before = setreferencedialog(ok);
    EXPECT_TRUE(editreference(reference, 'S'));
    EXPECT_EQ(shownletter, 'S');
    EXPECT_EQ(shown.refObjectId, sourceid);
    EXPECT_EQ(shown.uri, "../sources/handbook.xml");
    EXPECT_EQ(reference.uri, "../sources/other.xml");
    EXPECT_TRUE(isnullguid(reference.refObjectId));
    EXPECT_EQ(reference.shortDescription, "Other");
    EXPECT_EQ(reference.lang, "en");

    setreferencedialog([](ReferenceEdits& edits, char) {
        edits.uri = "changed";
        return false;
    });
    EXPECT_FALSE(editreference(reference, 'S'));
    EXPECT_EQ(reference.uri, "../sources/other.xml");

    // OK is pressed with one good and one bad field. The exception must come before the uri is
    // taken over, so the reference keeps other.xml.
    setreferencedialog([](ReferenceEdits& edits, char) {
        edits.uri = "changed";
        edits.refObjectId = "{not a guid}";
        return true;
    });
    EXPECT_THROW(editreference(reference, 'S'), EConvertError);
    EXPECT_EQ(reference.uri, "../sources/other.xml");
    setreferencedialog(before);
}
