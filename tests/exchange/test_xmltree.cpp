// The XML reader of the published data sets: the forms real files come in, entities that are
// never expanded beyond the predefined ones, and documents it refuses.
#include "exchange/xmltree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(parsexmldocument, ReadsTheFormsPublishedFilesComeIn)
{
    const XmlElement root = parsexmldocument(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made by hand -->\r\n"
        "<es:ecoSpold xmlns:es=\"urn:x\">\r\n"
        "  <es:referenceFunction name=\"a &amp; b\" comment='line one\r\nline two&#10;kept' "
        "localName=\"alli&#233;\"></es:referenceFunction>\r\n"
        "  <synonym>first\r\nsecond &lt;x&gt;</synonym>\r\n"
        "  <empty\r\n     number=\"3\"/>\r\n"
        "  <raw><![CDATA[<not markup> & more]]></raw>\r\n"
        "</es:ecoSpold>\r\n");
    EXPECT_EQ(root.name, "ecoSpold");
    ASSERT_EQ(root.children.size(), 4U);
    const XmlElement* rf = root.child("referenceFunction");
    ASSERT_NE(rf, nullptr);
    EXPECT_EQ(rf->value("name"), "a & b");
    // A written line break reads as a blank in an attribute, a referenced one stays.
    EXPECT_EQ(rf->value("comment"), "line one line two\nkept");
    EXPECT_EQ(rf->value("localName"), "alli\xC3\xA9");
    EXPECT_FALSE(rf->has("missing"));
    EXPECT_EQ(rf->value("missing"), "");
    EXPECT_EQ(root.child("synonym")->text, "first\nsecond <x>");
    EXPECT_EQ(root.child("empty")->value("number"), "3");
    EXPECT_EQ(root.child("raw")->text, "<not markup> & more");
}

TEST(parsexmldocument, DeclaredEntitiesAreNeverExpanded)
{
    // The document type declaration is skipped unread: its entities stay unknown references.
    const XmlElement root = parsexmldocument(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n <!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n"
        " <!ENTITY lol2 \"&lol;&lol;&lol;\">\n]>\n<r a=\"&lol2;\">&xxe;</r>");
    EXPECT_EQ(root.value("a"), "&lol2;");
    EXPECT_EQ(root.text, "&xxe;");
}

TEST(parsexmldocument, RefusesDocumentsThatAreNotWhole)
{
    std::string nested;
    for (std::size_t k = 0; k <= xmlmaxdepth; ++k) nested += "<a>";
    struct Case {
        const char* name;
        std::string text;
        const char* told;
    };
    const Case cases[] = {
        {"empty", "", "no root element"},
        {"declaration only", "<?xml version=\"1.0\"?>\n", "no root element"},
        {"cut off", "<a><b x=\"1\"></b><c>", "the element c is not closed"},
        {"cut in a tag", "<a><b x=\"1", "unfinished value of attribute x"},
        {"crossed", "<a><b></a></b>", "the element b is closed by a"},
        {"after root", "<a/><b/>", "text after the root element"},
        {"no value", "<a x></a>", "no value for attribute x"},
        {"too deep", nested, "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parsexmldocument(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const EXmlMalformed& e) {
            EXPECT_NE(std::string(e.what()).find(c.told), std::string::npos) << e.what();
        }
    }
}

}  // namespace
