// The XML reader of the published data sets: the forms real files come in, entities that are
// never expanded beyond the predefined ones, and documents it refuses.
#include "exchange/xmltree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

bool sametree(const XmlElement& a, const XmlElement& b)
{
    if (a.name != b.name || a.attributes != b.attributes || a.text != b.text || a.children.size() != b.children.size())
        return false;
    for (std::size_t k = 0; k < a.children.size(); ++k)
        if (!sametree(a.children[k], b.children[k])) return false;
    return true;
}

// A source that gives the text `step` bytes at a time, so that every construct meets the end of
// a piece somewhere.
XmlByteSource pieces(const std::string& text, std::size_t step)
{
    return [text, step, at = std::size_t{0}](char* into, std::size_t size) mutable {
        const std::size_t n = std::min({step, size, text.size() - at});
        text.copy(into, n, at);
        at += n;
        return n;
    };
}

// The document, or the message that refuses it.
template <class Read>
std::pair<std::optional<XmlElement>, std::string> outcome(Read read)
{
    try {
        return {read(), {}};
    } catch (const EXmlMalformed& e) {
        return {std::nullopt, e.what()};
    }
}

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

TEST(XmlPullReader, ReadsInPiecesWhatItReadsWholeAndRefusesWhatItRefuses)
{
    const std::vector<std::string> texts{
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE x [<!ENTITY a \"b\">]>\r\n<!-- c -->\r\n"
        "<es:r xmlns:es=\"u\">\r\n <a n='1 &amp; 2' m=\"x\r\ny\"/>\r\n <b>t&lt;\r\nu<![CDATA[<raw>]]><?pi x?>"
        "<c><d/></c></b>\r\n<!-- after --></es:r>\r\n<?tail?>\r\n",
        "<a><b x=\"1\"></b><c>",            // cut off
        "<a><b x=\"1",                        // cut in a value
        "<a>\n<b>\n</a></b>",                  // crossed, on line 3
        "<a/>\n\n<b/>",                        // text after the root, on line 3
        "<a><!-- open",
        "<a><![CDATA[ open</a>",
        "<a>x</a",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto whole = outcome([&] { return parsexmldocument(text); });
        for (const std::size_t step : {1, 2, 3, 7}) {
            SCOPED_TRACE(step);
            const auto piecewise = outcome([&] { return XmlPullReader(pieces(text, step)).document(); });
            EXPECT_EQ(piecewise.second, whole.second);
            ASSERT_EQ(piecewise.first.has_value(), whole.first.has_value());
            if (whole.first) {
                EXPECT_TRUE(sametree(*piecewise.first, *whole.first));
            }
        }
    }
}

TEST(XmlPullReader, GivesTheElementsOfOneNameOneAtATimeAndChecksTheRest)
{
    const std::string text = "<root n=\"1\"><set k=\"1\"><x/></set><g><set k=\"2\"><set k=\"inner\"/></set></g>"
                             "<set k=\"3\"/></root>";
    XmlPullReader reader(pieces(text, 5));
    EXPECT_EQ(reader.root().name, "root");
    EXPECT_EQ(reader.root().value("n"), "1");
    std::vector<std::string> keys;
    XmlElement set;
    while (reader.next("set", set)) keys.push_back(set.value("k"));
    // The one inside another comes with it.
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3"}));

    // A fault after the last element still refuses the document.
    XmlPullReader broken(pieces("<root><set/></root><after/>", 3));
    EXPECT_TRUE(broken.next("set", set));
    EXPECT_THROW(broken.next("set", set), EXmlMalformed);
}

TEST(XmlPullReader, AnElementReadIntoAgainHoldsNothingOfTheOneBefore)
{
    // Each set smaller than the one before in some way: fewer attributes, children, grandchildren
    // or text, a self-closed child where there was content, a prefix gone.
    const std::vector<std::string> sets{
        "<es:set a=\"1\" b=\"2\" c=\"3\">text<x k=\"v\">in x<y/><y n=\"2\">deep</y></x><z/><w>w</w></es:set>",
        "<set b=\"only\"><x/><z>now with text<q/></z></set>",
        "<set><x k=\"second\"><y/></x></set>",
        "<set/>",
        "<set a=\"&amp;\">t<![CDATA[<c>]]></set>",
    };
    std::string text = "<root xmlns:es=\"u\">";
    for (const std::string& set : sets) text += set;
    text += "</root>";
    XmlPullReader reader(pieces(text, 4));
    XmlElement set;
    for (const std::string& expected : sets) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(reader.next("set", set));
        EXPECT_TRUE(sametree(set, parsexmldocument(expected)));
    }
    EXPECT_FALSE(reader.next("set", set));
}

}  // namespace
