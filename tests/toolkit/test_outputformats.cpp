#include "toolkit/outputformats.h"

#include "tests/toolkit/tempfolder.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/griddata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
GridData makegrid(const std::vector<Lines>& rows)
{
    GridData grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.Cells(static_cast<int>(c), static_cast<int>(r)) = rows[r][c];
    return grid;
}

using testfiles::slurp;
using testfiles::TempFolder;

std::size_t entries(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}
}  // namespace

// One line, an item end and a grid of awkward names, in every format: the markup and the
// line structure of the output must survive whatever the names hold.
TEST(OutputText, EscapesAwkwardNamesInEveryFormat)
{
    const GridData grid = makegrid({{"Name", "Unit\tkg", "Wert \xC3\xA4"},
                                    {"<b>&\"x\"_1%", "", "1.5"}});
    const std::string title = "it's 5% <done> & x_1";
    struct Case {
        int format;
        Lines expected;
    };
    const Case cases[] = {
        {outputformat::tabdelimited,
         {title, "", "Name\tUnit kg\tWert \xC3\xA4", "<b>&\"x\"_1%\t\t1.5"}},
        {outputformat::matlab,
         {"%" + title, "", "[ 'Name' 'Unit kg' 'Wert \xC3\xA4';", "  '<b>&\"x\"_1%' '' 1.5]"}},
        {outputformat::tex,
         {"it's 5\\% \\ensuremath{<}done\\ensuremath{>} \\& x\\_1\r", "", "\\begin{array}{ccc}",
          "  Name & Unit\tkg & Wert \xC3\xA4 \\\\",
          "  \\ensuremath{<}b\\ensuremath{>}\\&\"x\"\\_1\\% &  & 1.5", "\\end{array}"}},
        {outputformat::html,
         {"it&#39;s 5% &lt;done&gt; &amp; x_1<br>", "<br>", "<table>",
          "  <tr><td> Name </td><td> Unit kg </td><td> Wert \xC3\xA4 </td></tr>",
          "  <tr><td> &lt;b&gt;&amp;&quot;x&quot;_1% </td><td>  </td><td> 1.5 </td></tr>",
          "</table>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        OutputText out(c.format, false, '.');
        out.writeline(title);
        out.enditem();
        out.writegrid(grid);
        EXPECT_EQ(out.lines(), c.expected);
    }
}

// A line written with a break in it (a process description, a comment) is still one record:
// in the file, on the clipboard and in every format.
TEST(OutputText, ALineWithALineBreakStaysOneLine)
{
    const std::string text = "steel\r\nfrom ore\nand scrap\rnow\tkg";
    struct Case {
        int format;
        std::string expected;
    };
    const Case cases[] = {
        {outputformat::tabdelimited, "steel  from ore and scrap now\tkg"},
        {outputformat::matlab, "%steel  from ore and scrap now\tkg"},
        {outputformat::tex, "steel  from ore and scrap now\tkg\r"},
        {outputformat::html, "steel  from ore and scrap now\tkg<br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        OutputText out(c.format, false, '.');
        out.writeline(text);
        out.writememo({text});
        EXPECT_EQ(out.lines(), (Lines{c.expected, c.expected}));
    }
    OutputText out(outputformat::tabdelimited, false, '.');
    out.writeline(text);
    out.writeline("second");
    EXPECT_EQ(joinoutputlines(out.lines()), "steel  from ore and scrap now\tkg\nsecond\n");   // the clipboard text
}

// A control character pasted into a name would make the HTML output a faulty page.
TEST(OutputText, HtmlLeavesOutControlCharacters)
{
    OutputText out(outputformat::html, false, '.');
    out.writeline("steel\x01 plate\x1F");
    out.writegrid(makegrid({{"bo\x0B" "ard", "kg"}}));
    EXPECT_EQ(out.lines(), (Lines{"steel plate<br>", "<table>", "  <tr><td> board </td><td> kg </td></tr>", "</table>"}));
}

TEST(OutputText, WritesTheTwoByThreeGridInEachTableForm)
{
    const GridData letters = makegrid({{"a", "b", "c"}, {"d", "e", "f"}});
    const GridData numbers = makegrid({{"1", "2", "3"}, {"4", "5", "6"}});
    struct Case {
        const char* name;
        int format;
        bool transpose;
        const GridData& grid;
        Lines expected;
    };
    const Case cases[] = {
        {"tab", outputformat::tabdelimited, false, letters, {"a\tb\tc", "d\te\tf"}},
        {"tab transposed", outputformat::tabdelimited, true, letters, {"a\td", "b\te", "c\tf"}},
        {"matlab", outputformat::matlab, false, numbers, {"[ 1 2 3;", "  4 5 6]"}},
        {"matlab transposed", outputformat::matlab, true, numbers, {"X = [ 1 4;", "  2 5;", "  3 6];"}},
        // a bare name would be a variable or a function call when the file runs
        {"matlab names", outputformat::matlab, false, letters, {"[ 'a' 'b' 'c';", "  'd' 'e' 'f']"}},
        {"tex", outputformat::tex, false, letters,
         {"\\begin{array}{ccc}", "  a & b & c \\\\", "  d & e & f", "\\end{array}"}},
        {"html", outputformat::html, false, letters,
         {"<table>", "  <tr><td> a </td><td> b </td><td> c </td></tr>",
          "  <tr><td> d </td><td> e </td><td> f </td></tr>", "</table>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputText out(c.format, c.transpose, '.');
        out.writegrid(c.grid);
        EXPECT_EQ(out.lines(), c.expected);
    }
}

TEST(OutputText, MatlabContinuesLinesPastNineHundredCharacters)
{
    GridData row(200, 1);
    for (int c = 0; c < 200; ++c) row.Cells(c, 0) = "12345";
    OutputText out(outputformat::matlab, false, '.');
    out.writegrid(row);
    // "[ " and 150 cells with their blanks make 902 characters: the first to exceed 900
    std::string first = "[ ";
    for (int c = 0; c < 150; ++c) first += "12345 ";
    std::string rest;
    for (int c = 0; c < 49; ++c) rest += "12345 ";
    EXPECT_EQ(out.lines(), (Lines{first + " ...", rest + "12345]"}));
}

TEST(OutputText, MemoLinesAndItemEndsFollowTheFormat)
{
    OutputText tex(outputformat::tex, false, '.');
    tex.writememo({"first", "second"});
    tex.writememo({});
    tex.enditem();
    EXPECT_EQ(tex.lines(), (Lines{"first\r", "second\r", ""}));
    EXPECT_THROW(OutputText(4, false, '.'), ERangeError);
}

// In a spreadsheet a grid's headings, labels and the name columns its builder marks stay text,
// also a name that reads as a number, whatever the column is headed; its values, "undefined"
// among them, are numbers where they read as numbers.
TEST(OutputText, TheHeadingsLabelsAndNamesOfAGridAreItsTextFields)
{
    GridData grid = makegrid({{"Label", "Process", "Value", "Unit"},
                              {"[P1]", "0012", "1.5", "kg"},
                              {"[P2]", "12", "undefined", "kg"}});
    grid.namecols = 2;
    OutputText plain(outputformat::tabdelimited, false, '.');
    plain.writeline("Alternative = [A1] 12");
    plain.writegrid(grid);
    using Fields = std::vector<std::vector<bool>>;
    EXPECT_EQ(plain.textfields(), (Fields{{}, {true, true, true, true}, {true, true, false, true}, {true, true, false, true}}));
    OutputText transposed(outputformat::tabdelimited, true, '.');
    transposed.writegrid(grid);
    EXPECT_EQ(transposed.textfields(), (Fields{{true, true, true}, {true, true, true}, {true, false, false}, {true, true, true}}));
    OutputText html(outputformat::html, false, '.');
    html.writegrid(grid);
    EXPECT_TRUE(html.textfields().empty());   // a line of HTML is one field, no number
    // Unmarked, a column whose cells all read as numbers holds numbers, whatever its heading.
    grid.namecols = 0;
    grid.Cells(1, 0) = "Name";
    OutputText unmarked(outputformat::tabdelimited, false, '.');
    unmarked.writegrid(grid);
    EXPECT_EQ(unmarked.textfields(), (Fields{{true, true, true, true}, {true, false, false, true}, {true, false, false, true}}));
}

// Regression: a p-value with its significance stars made its whole column text, so that the
// shares of a discernibility table without stars went to the spreadsheet as text too. The
// starred cell alone stays text there: it is no number.
TEST(OutputText, ACellWithSignificanceStarsLeavesItsColumnOneOfNumbers)
{
    const GridData grid = makegrid({{"Alternative (Row>column)", "[A1] a1", "[A2] a2"},
                                    {"[A1] a1", "-", "0 ***"},
                                    {"[A2] a2", "1", "-"}});
    OutputText plain(outputformat::tabdelimited, false, '.');
    plain.writegrid(grid);
    using Fields = std::vector<std::vector<bool>>;
    EXPECT_EQ(plain.textfields(), (Fields{{true, true, true}, {true, false, false}, {true, false, false}}));
    EXPECT_EQ(plain.lines()[2], "[A2] a2\t1\t-");
    EXPECT_FALSE(cellnumber("0 ***", '.'));
    EXPECT_EQ(cellnumber("1", '.'), 1.0);
}

TEST(namelikenumber, TellsCodesAndNamesFromTheNumbersTheProgramWrites)
{
    for (const char* name : {"0012", "-007", "+5", "00.5"}) EXPECT_TRUE(namelikenumber(name)) << name;
    for (const char* number : {"0", "0.5", "-0.25", "12", "1.2E7", "-2E-3", ""}) EXPECT_FALSE(namelikenumber(number)) << number;
}

TEST(matlabcell, KeepsNumbersBareAndQuotesEverythingElse)
{
    struct Case {
        const char* text;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        {"-1.5E-3", '.', "-1.5E-3"},
        {"1,5", ',', "1.5"},         // a comma would split the element in two
        {"1,5", '.', "'1,5'"},
        {"INF", '.', "Inf"},
        {"-INF", '.', "-Inf"},
        {"NAN", '.', "NaN"},
        {"it's", '.', "'it''s'"},     // a lone quote would end the text and run the rest
        {"exit", '.', "'exit'"},
        {"a\nb", '.', "'a b'"},
        {"", '.', "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(matlabcell(c.text, c.separator), c.expected);
    }
}

TEST(matlabcomment, StaysOneCommentLine)
{
    EXPECT_EQ(matlabcomment("Results"), "%Results");
    EXPECT_EQ(matlabcomment("title\ndelete('x')"), "%title delete('x')");
    // "%{" alone on a line opens a block comment that would swallow the tables after it
    EXPECT_EQ(matlabcomment("{"), "% {");
    EXPECT_EQ(matlabcomment(" } "), "%  } ");
    EXPECT_EQ(matlabcomment("{a}"), "%{a}");
}

TEST(texescape, MakesEverySpecialCharacterPrintAsItself)
{
    EXPECT_EQ(texescape("#$%&_{}"), "\\#\\$\\%\\&\\_\\{\\}");
    EXPECT_EQ(texescape("\\end{document}"), "\\ensuremath{\\backslash}end\\{document\\}");
    EXPECT_EQ(texescape("~^"), "\\mbox{\\textasciitilde}\\mbox{\\textasciicircum}");
    EXPECT_EQ(texescape("a\r\n\r\nb"), "a    b");  // an empty line would end the paragraph
}

TEST(cellnumber, AcceptsOnlyPlainNumberTexts)
{
    struct Case {
        const char* text;
        char separator;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"2", '.', 2.0},          {"-1.5E-3", '.', -0.0015}, {"+3", '.', 3.0},
        {"1,5", ',', 1.5},        {".5", '.', 0.5},          {"1.5", ',', std::nullopt},
        {" 2", '.', std::nullopt}, {"1e", '.', std::nullopt}, {".", '.', std::nullopt},
        {"e5", '.', std::nullopt}, {"1e999", '.', std::nullopt},
        {"=SUM(A1)", '.', std::nullopt}, {"-", '.', std::nullopt}, {"", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cellnumber(c.text, c.separator), c.expected);
    }
}

TEST(spreadsheetfields, TrailingTabAddsNoCellAndEmptyLineGivesOne)
{
    struct Case {
        const char* line;
        Lines expected;
    };
    const Case cases[] = {
        {"", {""}},         {"a\tb", {"a", "b"}},       {"a\t", {"a"}},
        {"\t", {""}},       {"a\t\tb", {"a", "", "b"}}, {"a\t\t", {"a", ""}},
        {"=SUM(A1)\t2", {"=SUM(A1)", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(spreadsheetfields(c.line), c.expected);
    }
}

TEST(outputextension, NamesFiltersAndExtensionsOfEachFormat)
{
    struct Case {
        OutputStyle style;
        int format;
        const char* name;
        const char* filter;
    };
    const Case cases[] = {
        {OutputStyle::text, 0, "output.txt", "Tab-delimited ASCII files (*.txt);;All files (*)"},
        {OutputStyle::text, 1, "output.m", "Matlab files (*.m);;All files (*)"},
        {OutputStyle::text, 2, "output.tex", "TeX files (*.tex);;All files (*)"},
        {OutputStyle::text, 3, "output.html", "HTML files (*.html);;All files (*)"},
        {OutputStyle::picture, 0, "output.bmp", "Bitmap files (*.bmp);;All files (*)"},
        {OutputStyle::picture, 1, "output.jpg", "JPEG files (*.jpg);;All files (*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultoutputname(c.style, c.format), c.name);
        EXPECT_EQ(outputfilter(c.style, c.format), c.filter);
    }
    EXPECT_THROW(outputextension(OutputStyle::picture, 2), ERangeError);
    EXPECT_EQ(replaceextension("/data/run.1/output.txt", ".m"), "/data/run.1/output.m");
    EXPECT_EQ(replaceextension("/data/run.1/output", ".tex"), "/data/run.1/output.tex");
}

TEST(OutputFile, ReplacesOrAppendsOnlyWhenDeliveredCompletely)
{
    TempFolder dir;
    const fs::path target = dir.path / "output.txt";
    write_file_atomically(target, "old");
    {
        OutputFile file(target.string(), false);
        // never delivered: the caller's writing failed
    }
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(entries(dir.path), 1u);

    OutputFile appended(target.string(), true);
    appended.deliver({"a\tb", "c"});
    EXPECT_EQ(slurp(target), "old\na\tb\nc\n");  // the old last line keeps its own line
    EXPECT_THROW(appended.deliver({"again"}), EFileError);

    OutputFile replaced(target.string(), false);
    replaced.deliver({"new"});
    EXPECT_EQ(slurp(target), "new\n");
    EXPECT_EQ(entries(dir.path), 1u);

    OutputFile tonewfile((dir.path / "fresh.txt").string(), true);
    tonewfile.deliver({"x"});
    EXPECT_EQ(slurp(dir.path / "fresh.txt"), "x\n");

    EXPECT_THROW(OutputFile((dir.path / "missing" / "output.txt").string(), false), EFileError);
}
