// The hypertext export: the data page of a small project byte for byte, the link lines without
// quantities, an empty project, the three files of a frames export and the one without, the
// escaping of imported texts, and a failed write.
#include "exchange/htmlexport.h"

#include "model/settings.h"
#include "tests/exchange/exportfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

using Shown = ScriptedUiServices::Shown;

// The line by which every page says its names are UTF-8.
const char* const charset = R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)";

// Every list holds something: A1 car demands 3 steel; P1 furnace puts out 1 steel and 0.5 scrap
// (partitioned) and 2 CO2; P2 press takes 2.5 steel; C1 GWP in the family F1 method; the total
// T1 world of 400 CO2; the industry I1 (in euro) with 5 steel, 1 CO2 and -0.1 of itself.
struct HypertextProject : ExportProject {
    // Held as a member, so the setting is in place before fill() and lasts as long as the project.
    ScopedValue<bool> labels{programsettings->includelabels, true};

    // The helpers return the 1-based number of what they add, which then serves as row or column
    // of the matrices. Flows must therefore exist before the processes and alternatives that refer
    // to them. The order of the calls also fixes labels such as [P2] and [G1], which the expected
    // pages contain.
    void fill()
    {
        // The ampersand here and the angle brackets in the description make the comparison byte
        // for byte cover escaping as well.
        project.project.name = "steel & sons.lca";
        project.project.description = "cradle to <gate>";
        const std::int32_t steel = economic("steel", "S1");
        const std::int32_t scrap = economic("scrap", "S2");
        const std::int32_t co2 = environmental("CO2");
        const std::int32_t furnace = process("furnace");
        processes->items[static_cast<std::size_t>(furnace - 1)].allocationmethod = 4;
        processdata->tmatrix.setelement(steel, furnace, 1);
        processdata->tmatrix.setelement(scrap, furnace, 0.5);
        processdata->imatrix.setelement(co2, furnace, 2);
        // A negative element of tmatrix is an input. The pages list it under the inflows without
        // its sign, as 2.5 kg.
        processdata->tmatrix.setelement(steel, process("press"), -2.5);
        alternativedata->fmatrix.setelement(steel, alternative("car"), 3);
        const std::int32_t gwp = category("GWP", "kg CO2-eq");
        categorydata->cmatrix.setelement(gwp, co2, 1);
        // The families, totals and industries are still empty, so inserting at position 1 makes
        // items[0] the new entry.
        families->insertitem(1);
        families->items[0].name = "method";
        familydata->categoryselect.setelement(1, gwp, true);
        totals->insertitem(1);
        totals->items[0].name = "world";
        totaldata->totmatrix.setelement(co2, 1, 400);
        industries->insertitem(1);
        industries->items[0].name = "steel industry";
        industries->items[0].unit = units->findoradd("euro");
        industrydata->hmatrix.setelement(steel, 1, 5);
        industrydata->imatrix.setelement(co2, 1, 1);
        industrydata->tmatrix.setelement(1, 1, -0.1);
    }

    // writedatapage hands over its lines without line ends. Adding CR LF here gives the same bytes
    // as the exported file, so one expected page serves both the tests in memory and those on
    // disk.
    std::string datapage(const HypertextOptions& options)
    {
        std::string bytes;
        writedatapage(options, progress, [&bytes](std::string_view line) {
            bytes += line;
            bytes += "\r\n";
        });
        return bytes;
    }
};

// Splits at CR LF only, so a lone line feed stays inside its line. A final CR LF adds no empty
// entry, while text after the last one is kept: "a\r\nb" gives a and b, "a\r\n" gives a alone.
std::vector<std::string> lines(const std::string& bytes)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        result.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) result.push_back(bytes.substr(start));
    return result;
}

TEST(hypertextfiles, TheBaseIsTheTypedNameWithoutItsExtension)
{
    struct Case {
        const char* typed;
        const char* contents;
        const char* data;
        const char* link;
    };
    // Only the last extension goes, so a.b.htm keeps "a.b". The main name stays as typed, the two
    // others keep its folder, and `link` drops the folder because the pages refer to each other by
    // bare names.
    const Case cases[] = {
        {"/x/Report.html", "/x/Report_index.html", "/x/Report_data.html", "Report"},
        {"/x/a.b.htm", "/x/a.b_index.html", "/x/a.b_data.html", "a.b"},
        // Short names keep their folder and their own name.
        {"/x/y.htm", "/x/y_index.html", "/x/y_data.html", "y"},
        {"/x/Site", "/x/Site_index.html", "/x/Site_data.html", "Site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const HypertextFiles files = hypertextfiles(c.typed);
        EXPECT_EQ(files.main, c.typed);
        EXPECT_EQ(files.contents, c.contents);
        EXPECT_EQ(files.data, c.data);
        EXPECT_EQ(files.link, c.link);
    }
}

TEST(writedatapage, WritesEverySectionOfASmallProjectByteForByte)
{
    HypertextProject p;
    p.fill();
    EXPECT_EQ(p.datapage({}), testfiles::slurp(exchangedata("export/project_data.html")));
    // The messages follow the order of the sections on the page. The project's own lines come
    // without one, which is why an empty project reports nothing.
    EXPECT_EQ(p.progress.messages,
              (std::vector<std::string>{"Writing alternatives", "Writing processes", "Writing categories",
                                        "Writing families", "Writing totals", "Writing industries",
                                        "Writing economic flows", "Writing environmental flows"}));
}

TEST(writedatapage, WithoutQuantitiesAndAllocationALinkLineEndsAfterItsName)
{
    HypertextProject p;
    p.fill();
    HypertextOptions options;
    options.withquantities = false;
    options.withallocation = false;
    const std::vector<std::string> page = lines(p.datapage(options));
    // Gives the position of a line, or page.size() when it is missing; the check on the Allocation
    // heading uses that value to show absence.
    const auto at = [&page](const std::string& line) {
        return std::find(page.begin(), page.end(), line) - page.begin();
    };
    const auto press = at(R"(<h2><a name="[P2]">[P2] press</a></h2>)");
    // Must stop the test here: if the heading is missing, `press` equals the size, and the two
    // lines read next would lie outside the page.
    ASSERT_LT(press + 2, static_cast<std::ptrdiff_t>(page.size()));
    EXPECT_EQ(page[static_cast<std::size_t>(press + 1)], "<h3>Economic inflows</h3>");
    EXPECT_EQ(page[static_cast<std::size_t>(press + 2)], R"(<a href="#[G1]">[G1]</a> steel<br>)");
    EXPECT_EQ(at("<h3>Allocation</h3>"), static_cast<std::ptrdiff_t>(page.size()));
    // A colon and a space stand between a name and its quantity, as in "steel: 2.5 kg". No other
    // line of this page uses that pair, the charset line having a semicolon, so the whole page can
    // be searched.
    for (const std::string& line : page) EXPECT_EQ(line.find(": "), std::string::npos) << line;
}

TEST(ExportHypertextData, AnEmptyProjectWritesTheProjectLinesAndAContentsPageWithTheProjectLinkOnly)
{
    ExportProject p;
    HypertextOptions options;
    options.filename = p.file("empty.html");
    options.launchbrowser = false;
    // Without frames the typed name receives the data page, so no contents page may appear beside
    // it.
    options.frames = false;
    ASSERT_TRUE(ExportHypertextData(options));
    // An empty description still gets its line, and the page ends with an empty line after the
    // closing tag.
    EXPECT_EQ(testfiles::slurp(options.filename),
              "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n</head>\r\n<body>\r\n<h1><a name=\"Project\">Project</a></h1>\r\n"
              "name = new project.lca<br>\r\ndescription = <br>\r\n<hr>\r\n</body>\r\n</html>\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(p.file("empty_index.html")));

    options.frames = true;
    ASSERT_TRUE(ExportHypertextData(options));
    // Lists without items get no link, which leaves the one to the project. The links aim at the
    // data page in the frame named "data".
    EXPECT_EQ(lines(testfiles::slurp(p.file("empty_index.html"))),
              (std::vector<std::string>{"<html>", "<head>", charset, "</head>", "<body>", "<h1>Contents</h1>",
                                        R"(<a href="empty_data.html#Project" target="data">Project</a><br>)",
                                        "</body>", "</html>"}));
    EXPECT_TRUE(p.progress.messages.empty());
}

TEST(ExportHypertextData, FramesWriteThreeFilesThatReferToEachOtherByBareNames)
{
    HypertextProject p;
    p.fill();
    std::filesystem::create_directory(p.dir.path / "site");
    HypertextOptions options;
    // The ampersand in the file name shows that names are escaped inside src and href:
    // R&D_index.html is written as R&amp;D_index.html, which a browser reads back as the real
    // name.
    options.filename = (p.dir.path / "site" / "R&D.html").string();
    ASSERT_TRUE(ExportHypertextData(options));

    const std::filesystem::path site = p.dir.path / "site";
    EXPECT_EQ(testfiles::slurp(site / "R&D.html"),
              "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n<title>steel &amp; sons.lca</title>\r\n</head>\r\n"
              "<frameset border=\"0\" frameborder=\"1\" framespacing=\"0\" cols=\"200,*\">\r\n"
              "<frame marginheight=\"0\" marginwidth=\"4\" scrolling=\"no\" noresize src=\"R&amp;D_index.html\" "
              "name=\"index\">\r\n"
              "<frame marginheight=\"0\" marginwidth=\"4\" noresize src=\"R&amp;D_data.html\" name=\"data\">\r\n"
              "</frameset>\r\n</html>\r\n");
    const std::vector<std::string> contents = lines(testfiles::slurp(site / "R&D_index.html"));
    // Six lines up to the heading, the project link, eight lists and two closing tags make 17. The
    // lists stand in the order of the data page, so [A] is at index 7 and [G] at 13; the number in
    // parentheses counts the items, here 2 for steel and scrap.
    ASSERT_EQ(contents.size(), 17U);
    EXPECT_EQ(contents[6], R"(<a href="R&amp;D_data.html#Project" target="data">Project</a><br>)");
    EXPECT_EQ(contents[7], R"(<a href="R&amp;D_data.html#[A]" target="data">[A] Alternatives</a> (1)<br>)");
    EXPECT_EQ(contents[13], R"(<a href="R&amp;D_data.html#[G]" target="data">[G] Economic flows</a> (2)<br>)");
    // Links within the data page are bare anchors, so its bytes do not depend on the name it is
    // saved under.
    EXPECT_EQ(testfiles::slurp(site / "R&D_data.html"), testfiles::slurp(exchangedata("export/project_data.html")));
    EXPECT_EQ(p.user.texts(Shown::opened), (std::vector<std::string>{(site / "R&D.html").string()}));

    // Without frames the typed name holds the data page, and that is what the browser opens.
    options.filename = (site / "Plain.html").string();
    options.frames = false;
    ASSERT_TRUE(ExportHypertextData(options));
    EXPECT_EQ(testfiles::slurp(site / "Plain.html"), testfiles::slurp(exchangedata("export/project_data.html")));
    EXPECT_FALSE(std::filesystem::exists(site / "Plain_data.html"));
    EXPECT_EQ(p.user.texts(Shown::opened).back(), (site / "Plain.html").string());
}

TEST(ExportHypertextData, ImportedNamesAndCodesCannotBringMarkupIntoThePages)
{
    HypertextProject p;
    p.fill();
    processes->items[0].name = "<script>alert(1)</script>";
    processes->items[0].code = "<X-12>";
    economicflows->items[0].name = "steel \"hot\" & cold";
    HypertextOptions options;
    // The code of a process is among the meta-information, so without this option the escaping of
    // "<X-12>" would not be tried.
    options.withmetainformation = true;
    const std::string page = p.datapage(options);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<X-12>"), std::string::npos);
    const std::string script = "&lt;script&gt;alert(1)&lt;/script&gt;";
    EXPECT_NE(page.find(R"(<h2><a name="[P1]">[P1] )" + script + "</a></h2>"), std::string::npos);
    EXPECT_NE(page.find("\r\ncode = &lt;X-12&gt;<br>\r\nEIID = 0<br>\r\n"), std::string::npos);
    // The name of a process comes back in the sections of its flows, so it must be escaped there
    // too, not just in its own heading. Here it is the 1 kg of steel from the furnace.
    EXPECT_NE(page.find(R"(<a href="#[P1]">[P1]</a> )" + script + ": 1 kg<br>"), std::string::npos);
    EXPECT_NE(page.find(R"(<a href="#[G1]">[G1]</a> steel &quot;hot&quot; &amp; cold: 2.5 kg<br>)"), std::string::npos);
}

// Regression: a control character of a name went into the pages as it stood, which HTML
// readers report as an error of the page.
TEST(ExportHypertextData, ThePagesLeaveOutControlCharacters)
{
    HypertextProject p;
    p.fill();
    p.project.project.name = "steel\x01 & sons.lca";
    // A hexadecimal escape takes in all hex digits that follow it. The n ends this one; a name
    // going on with a to f or a digit would need the string split there.
    processes->items[0].name = "fur\x1Fnace";
    processes->items[0].description = "one\x0B heat";
    HypertextOptions options;
    options.filename = (p.dir.path / "Report.html").string();
    options.withmetainformation = true;
    ASSERT_TRUE(ExportHypertextData(options));
    for (const char* page : {"Report.html", "Report_index.html", "Report_data.html"}) {
        SCOPED_TRACE(page);
        const std::string text = testfiles::slurp(p.dir.path / page);
        // The cast matters where char is signed: the bytes of UTF-8 letters would be negative and
        // count as below 0x20. Only the CR and LF of the line ends are let through, so a tab would
        // be counted as well.
        EXPECT_EQ(std::count_if(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n'; }),
                  0);
    }
    EXPECT_NE(testfiles::slurp(p.dir.path / "Report.html").find("<title>steel &amp; sons.lca</title>"), std::string::npos);
    const std::string data = testfiles::slurp(p.dir.path / "Report_data.html");
    EXPECT_NE(data.find("\r\nname = steel &amp; sons.lca<br>\r\n"), std::string::npos);
    EXPECT_NE(data.find(R"(<h2><a name="[P1]">[P1] furnace)"), std::string::npos);
    // The character is dropped with nothing put in its place, so "one" and " heat" keep the single
    // space between them.
    EXPECT_NE(data.find("\r\ndescription = one heat<br>\r\n"), std::string::npos);
}

TEST(ExportHypertextData, AFailedWriteReplacesNoFileAndSaysSo)
{
    HypertextProject p;
    p.fill();
    const std::string frameset = p.write("Report.html", "old frameset");
    const std::string contents = p.write("Report_index.html", "old contents");
    const std::string data = p.write("Report_data.html", "old data");
    HypertextOptions options;
    options.filename = frameset;

    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that the export can report, so it must be set before the limit.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // A copy with only the soft limit lowered: the hard limit stays, so the old value can be put
    // back without privileges. The 16 bytes are used up by "<html>" and "<head>" with their line
    // ends.
    rlimit small = before;
    small.rlim_cur = 16;   // the data page cannot be written whole
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, test output written to a file included, so the result
    // is kept and checked after the limit is restored.
    const bool written = ExportHypertextData(options);
    ::setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_FALSE(written);
    // The three names are replaced together or not at all. A new frameset beside an old data page
    // would show a mixed export.
    EXPECT_EQ(testfiles::slurp(frameset), "old frameset");
    EXPECT_EQ(testfiles::slurp(contents), "old contents");
    EXPECT_EQ(testfiles::slurp(data), "old data");
    // One message for the whole export, not one for each file, and the browser is not sent to the
    // old pages.
    EXPECT_EQ(p.user.texts(Shown::information), (std::vector<std::string>{"File could not be exported"}));
    EXPECT_TRUE(p.user.texts(Shown::opened).empty());
}

}  // namespace
