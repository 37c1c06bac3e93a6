#include "model/itemlabel.h"

#include <gtest/gtest.h>

TEST(parseitemlabel, ReadsKindNumberAndSuffixOrLeavesTheRecordBlank)
{
    struct Case { const char* text; char kind; int number = 0; char suffix = ' '; };
    const Case cases[] = {
        {"[P12]", 'P', 12},           {"[P12b]", 'P', 12, 'b'},    {"[W3]", 'W', 3},
        {"[G3]", 'G', 3},             {"[A-2]", 'A', -2},          {"[G0]", 'G', 0},
        {"[B+7z]", 'B', 7, 'z'},      {"[U2147483647]", 'U', 2147483647},
        {"[U-2147483648]", 'U', -2147483648},
        {"[P]", ' '},                 // three characters: too short
        {"[Pa]", ' '},                // the suffix leaves no number
        {"[p1]", ' '},                // kind letters are upper case
        {"[X1]", ' '},                // not one of the fifteen kinds
        {"[P1 ]", ' '},               // a blank is neither suffix nor digit
        {"[P 1]", ' '},
        {"P12", ' '},                 {"[P12", ' '},               {"[P12] steel", ' '},
        {"[U2147483648]", ' '},       // overflow is junk, not a wrapped number
        {"[U99999999999999999999]", ' '},
        {"[P1ab]", ' '},              // one suffix letter at most
        {"[P1A]", ' '},               {"[P+-1]", ' '},             {"[P--1]", ' '},
        {"[P-]", ' '},                {"[P+]", ' '},               {"[P0x1F]", ' '},
        {"[P1.5]", ' '},              {"[]]]", ' '},               {"", ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Titemlabel label{'Q', 99, 'q'};   // garbage in: a failed parse must not keep any of it
        parseitemlabel(c.text, label);
        EXPECT_EQ(label.kind, c.kind);
        EXPECT_EQ(label.number, c.number);
        EXPECT_EQ(label.suffix, c.suffix);
    }
}

TEST(itemlabelprefix, CutsTheLeadingLabelOnly)
{
    struct Case { const char* text; const char* prefix; };
    const Case cases[] = {{"[P12] steel", "[P12]"}, {"[P12b] steel, [P3]", "[P12b]"},
                          {"steel [P12]", ""},      {"[P1 steel", ""},
                          {"[]x", "[]"},            {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(itemlabelprefix(c.text), c.prefix);
    }
    Titemlabel label;
    parseitemlabel(itemlabelprefix("[P12] steel"), label);
    EXPECT_EQ(label.kind, 'P');
    EXPECT_EQ(label.number, 12);
}

TEST(makeitemlabel, WritesKindAndNumberButNoSuffix)
{
    EXPECT_EQ(makeitemlabel({'I', 7}), "[I7]");
    EXPECT_EQ(makeitemlabel({'P', 12, 'b'}), "[P12]");
    EXPECT_EQ(makeitemlabel({'A', -2}), "[A-2]");
}
