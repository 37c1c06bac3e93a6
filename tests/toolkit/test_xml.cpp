#include "toolkit/xml.h"

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

TEST(Txml, EscapeAndUnescapeChangeEachCharacterOnce)
{
    struct Case { const char* text; const char* escaped; };
    const Case escapes[] = {{"a\"b<c", "a&quot;b&lt;c"}, {"<<", "&lt;&lt;"},   {"R&amp;D", "R&amp;D"},
                            {"R&D", "R&amp;D"},          {"it's > 1", "it&apos;s &gt; 1"},
                            {"&lt;", "&amp;lt;"},        {"", ""}};
    for (const Case& c : escapes) {
        SCOPED_TRACE(c.text);
        std::string s = c.text;
        Txml::escape(s);
        EXPECT_EQ(s, c.escaped);
    }
    const Case unescapes[] = {{"a\"b<c", "a&quot;b&lt;c"},
                              {"&amp;", "&amp;amp;"},   // once: the old rescan gave "&"
                              {"&lt;", "&amp;lt;"},
                              {"'>&", "&apos;&gt;&amp;"},
                              {"&unknown; & x", "&unknown; & x"},
                              {"no entity", "no entity"}};
    for (const Case& c : unescapes) {
        SCOPED_TRACE(c.escaped);
        std::string s = c.escaped;
        Txml::unescape(s);
        EXPECT_EQ(s, c.text);
    }
}

// Regression: character references were left as they stood, so a line break written as
// "&#10;" or a euro sign as "&#8364;" reached the project as those six or seven characters.
TEST(Txml, UnescapeDecodesCharacterReferencesToUtf8)
{
    struct Case { const char* escaped; const char* text; };
    const Case cases[] = {
        {"a&#10;b", "a\nb"},
        {"a&#x0A;b&#xd;", "a\nb\r"},
        {"&#8364; 5", "\xE2\x82\xAC 5"},                    // euro: three bytes
        {"&#x20AC;&#xE9;", "\xE2\x82\xAC\xC3\xA9"},       // euro, e acute (two bytes)
        {"&#X1F331;", "\xF0\x9F\x8C\xB1"},                  // past the basic plane: four bytes
        {"&#38;lt;", "&lt;"},                                // decoded once, like the entities
        {"&amp;#10;", "&#10;"},                              // an escaped reference is text
        {"&#0; &#xD800; &#x110000; &#99999999999;", "&#0; &#xD800; &#x110000; &#99999999999;"},
        {"&#; &#x; &#12a; &#10", "&#; &#x; &#12a; &#10"},    // no digits, a wrong digit, no ";"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        std::string s = c.escaped;
        Txml::unescape(s);
        EXPECT_EQ(s, c.text);
    }
    // Escaping and unescaping give back a text that holds a reference of its own.
    std::string s = "R&#38;D";
    Txml::escape(s);
    Txml::unescape(s);
    EXPECT_EQ(s, "R&#38;D");
}

TEST(Txml, WritersNestFromTheInsideOut)
{
    std::string s = "1";
    Txml::element(s, "value");
    EXPECT_EQ(s, "<value>1</value>");
    Txml::elementwithattributes(s, "data", "n=\"2\"");
    EXPECT_EQ(s, "<data n=\"2\"><value>1</value></data>");

    std::string attributes;
    Txml::addattribute(attributes, "unit", "kg/m\"2");
    EXPECT_EQ(attributes, " unit=\"kg/m&quot;2\"");
    Txml::emptyelement(attributes, "exchange");
    EXPECT_EQ(attributes, "<exchange  unit=\"kg/m&quot;2\" />");

    std::string head = "old";
    Txml::header(head);
    EXPECT_EQ(head, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_EQ(head.size(), 39u);
}

// Regression: a control character of a name went into the document as it stood, and no XML
// reader reads a document that holds one (not even written as a reference).
TEST(Txml, WritersLeaveOutTheCharactersXmlDoesNotAllow)
{
    using namespace std::string_literals;
    const std::string past_a_block = std::string(70, 'a') + "\x02" + std::string(40, 'b');
    struct Case { std::string text, legal; };
    const Case cases[] = {
        {"Steel\x01plate", "Steelplate"},
        {"a\0b"s, "ab"},
        {"\x1Fx\x0B\x0C", "x"},
        {"\xEF\xBF\xBE" "a\xEF\xBF\xBF", "a"},                  // U+FFFE, U+FFFF
        {past_a_block, std::string(70, 'a') + std::string(40, 'b')},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},                 // the three XML allows
        {"\x7F \xC2\x85 \xEF\xBF\xBD \xEF\xBC\x81", "\x7F \xC2\x85 \xEF\xBF\xBD \xEF\xBC\x81"},   // DEL, NEL, U+FFFD, U+FF01
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string s = c.text;
        EXPECT_EQ(Txml::drop_disallowed_characters(s), c.text != c.legal);
        EXPECT_EQ(s, c.legal);

        s = c.text;
        Txml::element(s, "n");
        EXPECT_EQ(s, "<n>" + c.legal + "</n>");
        s = c.text;
        Txml::elementwithattributes(s, "n", "v=\"" + c.text + "\"");
        EXPECT_EQ(s, "<n v=\"" + c.legal + "\">" + c.legal + "</n>");
        s = "v=\"" + c.text + "\"";
        Txml::emptyelement(s, "n");
        EXPECT_EQ(s, "<n v=\"" + c.legal + "\" />");
        s.clear();
        Txml::addattribute(s, "v", c.text);
        EXPECT_EQ(s, " v=\"" + c.legal + "\"");
    }
}

TEST(Txml, InvalidNamesRaiseInEveryWriterAndReader)
{
    for (const char* name : {"a<b", "a>b", "a'b", "a\"b", "a&b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Txml::validname(name));
        std::string s = "<x>1</x>", out = "kept";
        const std::function<void()> calls[] = {
            [&] { Txml::element(s, name); },
            [&] { Txml::elementwithattributes(s, name, ""); },
            [&] { Txml::emptyelement(s, name); },
            [&] { Txml::addattribute(s, name, "v"); },
            [&] { Txml::takeelement(s, name, out); },
            [&] { Txml::takeelementwithattributes(s, name, out); },
            [&] { Txml::takeemptyelement(s, name, out); },
            [&] { Txml::takeattribute(s, name, out); },
        };
        for (const auto& call : calls) EXPECT_THROW(call(), EInvalidArgument);
        EXPECT_EQ(s, "<x>1</x>");
    }
    EXPECT_TRUE(Txml::validname("common:name"));
}

TEST(Txml, TakesReturnTheFirstMatchAndRemoveIt)
{
    enum Op { element, withattributes, empty, attribute };
    struct Case { Op op; const char* buffer; const char* name; const char* result; const char* rest; };
    const Case cases[] = {
        {element, "<value>1</value><value>12</value>", "value", "1", "<value>12</value>"},
        {element, "<value>12</value>", "value", "12", ""},
        {element, "", "value", "", ""},
        {element, "x<value>1", "value", "", "x<value>1"},                          // no end tag
        {element, "<value unit=\"kg\">1</value>", "value", "", "<value unit=\"kg\">1</value>"},
        {element, "<a><a>x</a></a>", "a", "<a>x", "</a>"},                        // no nesting kept
        {element, "<n>R&amp;D &lt;1&gt;</n>", "n", "R&D <1>", ""},                // a leaf: unescaped
        {element, "<a><b>x &amp;lt; y</b></a>", "a", "<b>x &amp;lt; y</b>", ""}, // markup: as it stands
        {element, "<va<value>1</value>lue>2</value>", "value", "1", "<value>2</value>"},
        {withattributes, "<name lang=\"en\">R&amp;D</name>", "name", "lang=\"en\"R&D", ""},
        {withattributes, "<n a=\"&quot;\"><b>1</b></n>x", "n", "a=\"&quot;\"<b>1</b>", "x"},
        {withattributes, "<n>a>b</n>", "n", "ab", ""},                            // no attributes
        {withattributes, "<n a=\"1\">", "n", "", "<n a=\"1\">"},
        {empty, "<exchange n=\"1\" m=\"a&amp;b\" /><exchange n=\"2\"/>", "exchange", "n=\"1\" m=\"a&amp;b\" ",
         "<exchange n=\"2\"/>"},
        {empty, "<x/><y a=\"1\"/>", "exchange", "", "<x/><y a=\"1\"/>"},
        {empty, "<exchange n=\"1\">", "exchange", "", "<exchange n=\"1\">"},
        {attribute, "uuid=\"x\" id=\"y\"", "id", "x", "uu id=\"y\""},                // inside "uuid="
        {attribute, " unit=\"kg/m&quot;2\"", "unit", "kg/m\"2", " "},
        {attribute, " v=\"&amp;lt;\"", "v", "&lt;", " "},                          // unescaped once
        {attribute, " a=\"1\"", "b", "", " a=\"1\""},
        {attribute, " a=\"1", "a", "", " a=\"1"},                                   // no closing quote
        {attribute, " a=", "a", "", " a="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        std::string buffer = c.buffer, result = "old";
        switch (c.op) {
        case element: Txml::takeelement(buffer, c.name, result); break;
        case withattributes: Txml::takeelementwithattributes(buffer, c.name, result); break;
        case empty: Txml::takeemptyelement(buffer, c.name, result); break;
        case attribute: Txml::takeattribute(buffer, c.name, result); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(buffer, c.rest);
    }
}

// Regression: attribute texts were unescaped when taken and again by takeattribute, so a
// value holding a quote was cut short and "&amp;lt;" came out as "<".
TEST(Txml, WrittenAttributesReadBackUnchanged)
{
    // (A value holding "&amp;" itself does not survive: escape takes it as already escaped.)
    const std::string values[] = {"a\"b", "R&D", "&lt;", "x='1' > 0", ""};
    std::string attributes;
    for (std::size_t i = 0; i < std::size(values); ++i)
        Txml::addattribute(attributes, "v" + std::to_string(i), values[i]);
    Txml::emptyelement(attributes, "e");
    std::string doc = "<list>" + attributes + "</list>", list, taken;
    Txml::takeelement(doc, "list", list);
    Txml::takeemptyelement(list, "e", taken);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        std::string value;
        Txml::takeattribute(taken, "v" + std::to_string(i), value);
        EXPECT_EQ(value, values[i]);
    }
}

// The buffer's resumed searches and cheap removals must find exactly what a search from the
// start of a plain text finds. Checked against that plain form on generated documents long
// enough (some 8 kB) for the taken pieces to leave a hole in the middle.
TEST(XmlBuffer, TakesMatchAPlainSearchFromTheStart)
{
    const char* pieces[] = {"<a>", "</a>", "<b>", "</b>", "<a x=\"1\"/>", "<a ", "/>", "t", "&amp;", "<", "a>"};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string plain;
        for (int i = 0; i < 2500; ++i) plain += pieces[random() % std::size(pieces)];
        XmlBuffer buffer(plain);
        for (int step = 0; step < 300; ++step) {
            const std::string name = random() % 2 ? "a" : "b";
            const bool empty = random() % 3 == 0;
            std::string expected, got;
            // The plain form: search from the start, erase from the text.
            const std::string open = empty ? "<" + name + " " : "<" + name + ">";
            const std::string close = empty ? "/>" : "</" + name + ">";
            const std::size_t start = plain.find(open);
            const std::size_t end = start == std::string::npos ? start : plain.find(close, start + open.size());
            if (end != std::string::npos) {
                expected = plain.substr(start + open.size(), end - start - open.size());
                if (!empty && expected.find('<') == std::string::npos) Txml::unescape(expected);
                plain.erase(start, end + close.size() - start);
            }
            if (empty)
                Txml::takeemptyelement(buffer, name, got);
            else
                Txml::takeelement(buffer, name, got);
            ASSERT_EQ(got, expected) << "round " << round << " step " << step;
            ASSERT_EQ(buffer.str(), plain) << "round " << round << " step " << step;
        }
        ASSERT_EQ(buffer.view(), plain);
    }
}
