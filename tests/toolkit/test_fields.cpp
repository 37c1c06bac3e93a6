/*
 * Checks string helpers that mostly edit their argument in place. The cutting calls shorten the
 * source from the front, taking the delimiter along, so repeated calls walk a line field by field.
 */
#include "toolkit/fields.h"

#include <gtest/gtest.h>

TEST(cutfield, TakesTextBeforeDelimiterOrAllOfIt)
{
    struct Case { const char* source; char delimiter; const char* field; const char* rest; };
    const Case cases[] = {{"a\tb", '\t', "a", "b"},
                          {"a", '\t', "a", ""},
                          {"\tb", '\t', "", "b"},
                          {"a;b;c", ';', "a", "b;c"},
                          {"a;", ';', "a", ""},
                          {"", ';', "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The stale "old" makes the empty-field cases fail if cutfield leaves its output
        // untouched.
        std::string source = c.source, field = "old";
        cutfield(c.delimiter, source, field);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(source, c.rest);
    }
}

TEST(cuttabfield, WalksAllFieldsOfALine)
{
    std::string line = "1\t\t3", field;
    std::vector<std::string> fields;
    // An empty rest ends the walk, so "3" and "3\t" would both stop after the same field.
    while (!line.empty()) {
        cuttabfield(line, field);
        fields.push_back(field);
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "", "3"}));
}

TEST(skipfield, DropsUpToDelimiterOrEverything)
{
    std::string source = "a\tb\tc";
    skiptabfield(source);
    EXPECT_EQ(source, "b\tc");
    // No 'x' occurs in "b\tc", so the whole text goes.
    skipfield('x', source);
    EXPECT_EQ(source, "");
}

TEST(stripquotes, RemovesOnlyAMatchingPair)
{
    struct Case { const char* text; const char* result; };
    // A lone quote is emptied too, though one at a single end of longer text stays.
    const Case cases[] = {{"\"ab\"", "ab"}, {"\"ab", "\"ab"}, {"ab\"", "ab\""},
                          {"\"", ""},       {"\"\"", ""},     {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        stripquotes(text);
        EXPECT_EQ(text, c.result);
    }
}

TEST(firstchar, BlankForEmptyText)
{
    EXPECT_EQ(firstchar(""), ' ');
    EXPECT_EQ(lastchar(""), ' ');
    EXPECT_EQ(firstchar("xy"), 'x');
    EXPECT_EQ(lastchar("xy"), 'y');
    EXPECT_EQ(slashestobackslashes("a/b/c"), "a\\b\\c");
}
