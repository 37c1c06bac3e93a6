// The check of the manual reads the program's sources and the manual as their writers mean them,
// and tells by file and line every quote that is no text of the program, every link and page the
// program opens that the manual lacks, and every help context without a page.
#include "docs/manualcheck.h"

#include <gtest/gtest.h>

namespace {

TEST(lexsource, JoinsLiteralsThatFollowOneAnotherReadsEscapesAndSkipsCommentsAndCharacters)
{
    const std::string source = "// \"no literal\" in a comment\n"
                               "const char* a = \"&Save \"\n"
                               "                \"project\";  /* \"nor here\" */\n"
                               "char q = '\"'; int n = 1'000;\n"
                               "auto r = R\"x(raw \"quoted\")x\";\n"
                               "auto e = \"tab\\there\\n\";\n";
    const LexedSource lexed = lexsource(source, "shell/a.cpp");
    struct Case { const char* text; int line; };
    const Case cases[] = {{"&Save project", 2}, {"raw \"quoted\"", 5}, {"tab\there\n", 6}};
    ASSERT_EQ(lexed.literals.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(lexed.literals[i].text, cases[i].text);
        EXPECT_EQ(lexed.literals[i].where(), "shell/a.cpp:" + std::to_string(cases[i].line));
    }
    // The code keeps its lines, each literal standing as its number.
    EXPECT_EQ(std::count(lexed.code.begin(), lexed.code.end(), '\n'), 6);
    // The number is the literal's index in lexed.literals, so a reader of the code can get back to
    // the text.
    EXPECT_NE(lexed.code.find("a = \"@0\""), std::string::npos);
    EXPECT_EQ(lexed.code.find("no literal"), std::string::npos);
}

TEST(calls, FindsTheCallsOfARoutineWithTheirArgumentsAndLinesButNotItsDeclarations)
{
    const std::string code = "void sethelpcontext(QObject* object, int context);\n"
                             "void help::sethelpcontext(QObject* object, int context) {}\n"
                             "  sethelpcontext(b, f(1, 2));\n"
                             "  x->sethelpcontext(this,\n"
                             "                    310);\n"
                             "  resethelpcontext(a, 1);\n"
                             "  else sethelpcontext(c, 1);\n";
    const std::vector<Call> found = calls(code, "sethelpcontext");
    ASSERT_EQ(found.size(), 3U);
    // The comma inside f(1, 2) is nested and splits nothing, so there are two arguments, not
    // three.
    EXPECT_EQ(found[0].arguments, (std::vector<std::string>{"b", "f(1, 2)"}));
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[1].arguments, (std::vector<std::string>{"this", "310"}));
    // A call spread over lines is told by the line of its name, 4, not by that of its last
    // argument.
    EXPECT_EQ(found[1].line, 4);
    EXPECT_EQ(found[2].line, 7);
}

// A paragraph written right under a list, without the blank line between, would run on inside the
// list's last item on paper and on screen: the reader tells it as a fault of the source, and
// leaves alone what Markdown reads as the writer meant.
TEST(readmanual, TellsALineThatRunsOnIntoTheListItemAboveIt)
{
    struct Case {
        const char* text;   // the lines after the page's title
        int faultline;      // 0 none
    };
    // Text must be set in as far as the item's own text to belong to it: two blanks after "- ", so
    // one blank is a fault. A run-on paragraph is told once, at its first line. A blank line does
    // not end an item while indented text follows, but a heading or a comment does. Inside a code
    // fence nothing is a list, and "1.5" lacks the blank that makes a list number.
    const Case cases[] = {
        {"- an item\n  that goes on\n- another\n\nA paragraph after the list.\n", 0},
        {"- an item\nA paragraph meant after the list,\nof two lines.\n", 4},
        {"- an item\n Press F1, set in by one blank only.\n", 4},
        {"1. a step\n   that goes on\n2. the next\nA paragraph meant after the steps.\n", 6},
        {"- an item\n\n  its second paragraph\nruns on into it\n", 6},
        {"- an item\n## A heading\nIts text.\n", 0},
        {"- an item\n<!-- contents -->\nText.\n", 0},
        {"```\n- in code\nno item\n```\n", 0},
        {"1.5 kg is no list item\nand the next line no run-on.\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ManualSource manual = readmanual(std::string("<!-- page: contents -->\n# Contents\n") + c.text);
        if (c.faultline == 0) {
            EXPECT_TRUE(manual.faults.empty()) << manual.faults.front().line << ": " << manual.faults.front().what;
        } else {
            ASSERT_EQ(manual.faults.size(), 1U);
            EXPECT_EQ(manual.faults.front().line, c.faultline);
            EXPECT_NE(manual.faults.front().what.find("runs on into the list item"), std::string::npos);
        }
    }
}

TEST(checkmanual, TellsEveryFaultByFileAndLine)
{
    // The check gets its input as texts and tables in memory, so the file names here serve only as
    // the places told in the messages.
    ManualCheck check;
    check.manualfile = "docs/manual.md";
    check.manual = "A note for writers with a \"quote\" of its own.\n"
                   "<!-- page: contents -->\n"
                   "# Contents\n"
                   "Press \"Save project\" and \"Communality\", then \"Sav\n"
                   "e\"; `\"typed\"` is code. See [Other](other.html) and [gone](missing.html).\n"
                   "<!-- page: other chapter -->\n"
                   "# Other\n"
                   "The example \"demo\", and \"an open\n"
                   "\n"
                   "# A second title\n"
                   "<!-- page: Other -->\n";
    check.exceptionsfile = "docs/manualquotes.txt";
    check.exceptions = "# the example's names\ndemo\nno more\n";
    // Captions are compared without their "&" and without a closing colon and blank, so "Save
    // project" and "Communality" both count as texts of the program.
    check.programtexts = {{"&Save project", "shell/a.cpp", 1}, {"Communality: ", "shell/b.cpp", 2}};
    check.programpages = {{"other", "toolkit/programfiles.cpp", 20}, {"away", "toolkit/programfiles.cpp", 21}};
    // Context 100 leads to the page "contents" through helppages and raises nothing; 999 has no
    // entry there. The second member is put as it stands in front of the message.
    check.contexts = {{100, "shell/commands.cpp:35: the menu \"&Project\""}, {999, "shell/c.cpp:3"}};
    check.helppages = {{100, "contents"}};
    const Faults result = checkmanual(check);
    const std::string nocaption = "\" is no text of the program: quote the caption as the program writes it, or "
                                  "list a quote that is no caption in docs/manualquotes.txt";
    // The order is compared too, and it is not that of the lines: first the faults of titles and
    // page marks (10, 11), then the link (5), the open quote (8) and the unknown quote (4), and
    // last what the program refers to. A new kind of fault has to keep these places.
    EXPECT_EQ(result.faults,
              (std::vector<std::string>{
                  "docs/manual.md:10: a page has one title; a part of a page is headed \"## ...\"",
                  "docs/manual.md:11: a page starts with \"<!-- page: name -->\" or \"<!-- page: name chapter -->\", "
                  "the name in small letters and digits",
                  "docs/manual.md:5: the link \"gone\" goes to \"missing.html\", which is no page of the manual",
                  "docs/manual.md:8: a quote that does not end in its paragraph",
                  "docs/manual.md:4: \"Sav e" + nocaption,
                  "toolkit/programfiles.cpp:21: the program opens the page \"away\", which the manual does not have",
                  "shell/c.cpp:3: the help context 999 has no page in the table of help contexts "
                  "(toolkit/programfiles.cpp)"}));
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"docs/manualquotes.txt:3: \"no more\" is quoted nowhere in the manual"}));
}

}  // namespace
