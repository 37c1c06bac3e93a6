// The printed manual beside the program, read as its reader reads it, through poppler's tools: a
// search finds its words, which lie within the pages; its contents and cross references give the
// pages on which the pages they name begin, and every link stays inside the document; the client
// edition's manual begins with the client edition's own chapter.
#include "docs/manualsource.h"

#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path programfolder = KAVLA_PROGRAM_FOLDER;

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

std::string tool(const std::string& program, const std::string& options, const char* manual)
{
    return run(program + " " + options + " '" + (programfolder / manual).string() + "' - 2>/dev/null");
}

// The named places of the document: each page of the manual by its name, and the page it is on.
std::map<std::string, int> places(const char* manual)
{
    static const std::regex place(R"re(^\s*(\d+) \[.*\] "([^"]+)"$)re");
    std::map<std::string, int> result;
    std::istringstream text(run("pdfinfo -dests '" + (programfolder / manual).string() + "'"));
    std::smatch m;
    for (std::string line; std::getline(text, line);)
        if (std::regex_match(line, m, place)) result[m[2]] = std::stoi(m[1]);
    return result;
}

// Every word of a PDF after its title page, with the page it is on (from 2) and its top and
// bottom in points from the page's top.
struct PdfWord {
    int page = 0;
    double top = 0;
    double bottom = 0;
    std::string text;
};
std::vector<PdfWord> pdfwords(const fs::path& pdf)
{
    static const std::regex word(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
    const std::string boxes = run("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    std::vector<PdfWord> words;
    int page = 0;
    for (std::size_t at = boxes.find("<page "); at != std::string::npos; at = boxes.find("<page ", at + 1)) {
        if (++page == 1) continue;   // the title page
        const std::string body = boxes.substr(at, boxes.find("</page>", at) - at);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), word); it != std::sregex_iterator(); ++it)
            words.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return words;
}

const double margin = 18 / 25.4 * 72;   // the page's top and bottom margins, in points

bool withinmargins(const PdfWord& w) { return w.top >= margin - 1 && w.bottom <= 842 - margin + 1; }

std::vector<ManualPage> manualpages()
{
    return readmanual(testfiles::slurp(fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "docs" / "manual.md")).pages;
}

TEST(ManualPdf, ItsWordsAreFoundAsWrittenAndStandWithinThePages)
{
    const double footer = 842 - margin - 24;
    for (const char* manual : {"KAVLA.pdf", "GREBE.pdf"}) {
        SCOPED_TRACE(manual);
        const std::string text = tool("pdftotext", "", manual);
        for (const char* found : {"flow", "file", "different", "eco-efficiency"})
            EXPECT_NE(text.find(found), std::string::npos) << found;
        EXPECT_EQ(text.find("\xEF\xAC"), std::string::npos) << "a ligature, U+FB00 to U+FB06";
        // Every word of a page stands between its margins; at the foot only the footer's line.
        std::map<int, std::vector<PdfWord>> feet;
        int pages = 1;
        for (const PdfWord& w : pdfwords(programfolder / manual)) {
            EXPECT_TRUE(withinmargins(w)) << "page " << w.page << ": " << w.text;
            if (w.top >= footer) feet[w.page].push_back(w);
            pages = std::max(pages, w.page);
        }
        for (int page = 2; page <= pages; ++page) {
            const std::vector<PdfWord>& foot = feet[page];
            ASSERT_FALSE(foot.empty()) << "page " << page;
            for (const PdfWord& w : foot) EXPECT_NEAR(w.top, foot.back().top, 0.5) << "page " << page << ": " << w.text;
            EXPECT_EQ(foot.back().text, std::to_string(page));
        }
    }
}

// The words of KAVLA.pdf made in the folder from a manual of one chapter, "Tables", whose text
// is `body`.
std::vector<PdfWord> madepdfwords(const testfiles::TempFolder& folder, const std::string& body)
{
    testfiles::spit(folder.path / "manual.md", "<!-- page: contents -->\n# Contents\n\nThe pages.\n\n"
                                               "<!-- page: tables chapter -->\n# Tables\n" + body);
    const fs::path images = fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "resources" / "images";
    EXPECT_EQ(std::system(("QT_QPA_PLATFORM=offscreen '" KAVLA_MAKEMANUAL "' '" + (folder.path / "manual.md").string() +
                           "' '" + (images / "program-256.png").string() + "' '" + (images / "client-256.png").string() +
                           "' '" + folder.path.string() + "' 2>/dev/null")
                              .c_str()),
              0);
    return pdfwords(folder.path / "KAVLA.pdf");
}

const std::string filler = "Words that fill a line of a paragraph before the table of this example, ";

// A paragraph of `lines` lines before a table.
std::string paragraph(int lines)
{
    std::string text = "\n";
    for (int l = 0; l < lines; ++l) text += filler + filler.substr(0, 20) + "\n";
    return text;
}

// A table that a page's foot would cut moves whole to the next page, so that no row is split
// and drawn twice: tables of rows of three lines, after paragraphs of one to seven lines, fall
// on every place of the pages.
TEST(ManualPdf, ATableStandsWholeOnOnePage)
{
    std::string source;
    for (int t = 1; t <= 40; ++t) {
        source += paragraph(t % 7 + 1);
        source += "\n| Kind | What it says |\n|---|---|\n";
        for (int r = 1; r <= 3; ++r)
            source += "| row" + std::to_string(r) + " | mark" + std::to_string(t) + " " + filler + filler + filler + " |\n";
    }
    const testfiles::TempFolder folder;
    std::map<std::string, std::set<int>> tables;   // the pages each table's words stand on
    for (const PdfWord& w : madepdfwords(folder, source)) {
        EXPECT_TRUE(withinmargins(w)) << "page " << w.page << ": " << w.text;
        if (w.text.starts_with("mark")) tables[w.text].insert(w.page);
    }
    ASSERT_EQ(tables.size(), 40U);
    for (const auto& [table, pages] : tables) EXPECT_EQ(pages.size(), 1U) << table;
}

// A table's heading row never stands at a page's foot with fewer than two of its rows (a table
// of one row stands whole): a hundred short tables of one to four rows of one line, after
// paragraphs of one to three lines, fall on every place of the pages, among them feet between a
// first and a second row. A table that runs on repeats its heading on the next page; its first
// place is the one that counts.
TEST(ManualPdf, ATablesHeadingRowStandsWithItsFirstTwoRows)
{
    std::string source;
    for (int t = 1; t <= 100; ++t) {
        const std::string n = std::to_string(t);
        source += paragraph(t % 3 + 1) + "\n| head" + n + " | What it says |\n|---|---|\n";
        for (int r = 1; r <= t % 4 + 1; ++r)
            source += "| " + std::string(r == 1 ? "first" : r == 2 ? "second" : "later") + n + " | one line |\n";
    }
    const testfiles::TempFolder folder;
    std::map<std::string, int> first;   // the first page of each word
    for (const PdfWord& w : madepdfwords(folder, source))
        if (!first.contains(w.text)) first[w.text] = w.page;
    for (int t = 1; t <= 100; ++t) {
        const std::string n = std::to_string(t);
        SCOPED_TRACE("table " + n);
        const std::vector<std::string> together =
            t % 4 + 1 >= 2 ? std::vector<std::string>{"first" + n, "second" + n} : std::vector<std::string>{"first" + n};
        ASSERT_TRUE(first.contains("head" + n));
        for (const std::string& row : together) {
            ASSERT_TRUE(first.contains(row)) << row;
            EXPECT_EQ(first.at(row), first.at("head" + n)) << row;
        }
    }
}

TEST(ManualPdf, ContentsAndCrossReferencesGiveThePagesWhereTheirPagesBeginAndLinksStayInside)
{
    const std::vector<ManualPage> pages = manualpages();
    for (const char* manual : {"KAVLA.pdf", "GREBE.pdf"}) {
        SCOPED_TRACE(manual);
        const std::map<std::string, int> at = places(manual);
        ASSERT_EQ(at.size(), pages.size() + 1);
        EXPECT_EQ(at.at("contents-list"), 2);
        // The contents give each page's number, which is where its title stands.
        int first = 999;
        for (const ManualPage& page : pages) first = std::min(first, at.at(page.name));
        std::set<std::string> lines;
        std::istringstream contents(tool("pdftotext", "-layout -f 2 -l " + std::to_string(first - 1), manual));
        for (std::string line; std::getline(contents, line);) {
            const std::size_t title = line.find_first_not_of(" \f");   // a new page begins with a form feed
            const std::size_t gap = line.find("   ", title);
            const std::size_t number = line.find_first_not_of(' ', gap);
            if (number != std::string::npos) lines.insert(line.substr(title, gap - title) + " " + line.substr(number));
        }
        const std::string text = tool("pdftotext", "", manual);
        std::vector<std::string> sheets{""};   // the text of each page, from 1
        std::istringstream pagetexts(text);
        for (std::string sheet; std::getline(pagetexts, sheet, '\f');) sheets.push_back(sheet);
        for (const ManualPage& page : pages) {
            SCOPED_TRACE(page.name);
            const int number = at.at(page.name);
            EXPECT_TRUE(lines.contains(page.title + " " + std::to_string(number)));
            ASSERT_LT(number, static_cast<int>(sheets.size()));
            EXPECT_NE(sheets[static_cast<std::size_t>(number)].find(page.title + "\n"), std::string::npos);
        }
        // A cross reference names a page on which a page of the manual begins.
        std::set<int> starts;
        for (const auto& [name, number] : at) starts.insert(number);
        static const std::regex reference(R"([(,] ?page (\d+)\)?)");
        int references = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it, ++references)
            EXPECT_TRUE(starts.contains(std::stoi((*it)[1]))) << it->str();
        EXPECT_GT(references, 100);
        EXPECT_EQ(run("pdfinfo -url '" + (programfolder / manual).string() + "' | tail -n +2"), "");
    }
    // The client edition's manual begins with the client edition's chapter.
    EXPECT_EQ(places("GREBE.pdf").at("clientedition"), 4);
    EXPECT_EQ(places("KAVLA.pdf").at("contents"), 4);
}

}  // namespace
