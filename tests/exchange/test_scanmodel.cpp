// The scan model of the folder scanners: the listing with and without a look inside the files,
// Cancel while scanning, the ticks and the states of the selection buttons.
#include "exchange/scanmodel.h"

#include "exchange/ecospold.h"
#include "tests/exchange/exchangefixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A temporary folder with one entry for each case a listing meets: a complete document, one cut
// off, an empty file, a file of another type and a folder named like a data file. Only the first
// three are listed. The upper-case extension of a.XML also shows that the extension is matched
// without regard to case.
struct ScanFolder {
    testfiles::TempFolder dir;
    ScanFolder()
    {
        testfiles::spit(dir.path / "b.xml",
                        "<ecoSpold><dataset number='7'><processInformation><referenceFunction name='steel' "
                        "category='metals' subCategory='extraction' infrastructureProcess='false'/>"
                        "<geography location='RER'/><dataSetInformation type='1'/></processInformation>"
                        "</dataset></ecoSpold>");
        testfiles::spit(dir.path / "a.XML", "<ecoSpold><dataset number='8'>");   // cut off
        testfiles::spit(dir.path / "c.xml", "");
        testfiles::spit(dir.path / "notes.txt", "not listed");
        std::filesystem::create_directory(dir.path / "d.xml");   // a folder is no file
    }
    std::string folder() const { return dir.path.string(); }
};

TEST(listfolder, ListsTheXmlFilesAndWhatTheyHold)
{
    ScanFolder f;
    // With no scan function the files are only named. `cells` still has an entry for each file,
    // but an empty one.
    const ScanListing plain = listfolder(f.folder(), ".xml", {}, nullptr);
    EXPECT_EQ(plain.files, (std::vector<std::string>{"a.XML", "b.xml", "c.xml"}));
    EXPECT_TRUE(plain.cells[1].empty());

    const ScanListing inside = listfolder(f.folder(), ".xml", ecospoldscancells, nullptr);
    // The eight texts begin with the count of data sets, followed by what the data set holds: type
    // 1 reads "unit process", and an infrastructureProcess of false gives "-".
    EXPECT_EQ(inside.cells[1], (std::vector<std::string>{"1", "7", "steel", "metals", "extraction", "RER",
                                                         "unit process", "-"}));
    // A file that is no document gets empty texts and the listing goes on.
    EXPECT_EQ(inside.cells[0], std::vector<std::string>(8));
    EXPECT_EQ(inside.cells[2], std::vector<std::string>(8));

    ScanTicks ticks;
    // The ticks must be sized to the listing before one is set. They count from 1 like the grid
    // rows, so `toggle(2)` ticks b.xml, which is `files[1]`.
    ticks.reset(inside.files.size());
    ticks.toggle(2);
    // Cells are addressed by column, then row. The scanned texts start at column 2, so
    // `Cells[3][2]` is the second text of b.xml, "7"; with four headings the remaining six texts
    // are not checked here.
    const GridData grid = scangrid(inside, {{"+", 12}, {"File", 64}, {"#", 12}, {"ID", 24}}, ticks);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells[0][2], "+");
    EXPECT_EQ(grid.Cells[1][2], "b.xml");
    EXPECT_EQ(grid.Cells[3][2], "7");
    EXPECT_EQ(grid.Cells[0][1], "");
    EXPECT_EQ(ticks.chosen(inside), std::vector<std::string>{(f.dir.path / "b.xml").string()});

    // An empty or missing folder: a grey grid with its headings and one empty row.
    const ScanListing none = listfolder((f.dir.path / "missing").string(), ".xml", {}, nullptr);
    EXPECT_TRUE(none.files.empty());
    const GridData empty = scangrid(none, {{"+", 12}, {"File", 240}}, ScanTicks());
    EXPECT_EQ(empty.RowCount(), 2);
    EXPECT_FALSE(empty.Enabled);
}

TEST(listfolder, CancelLeavesTheRemainingFilesUnscanned)
{
    ScanFolder f;
    ScriptedProgress progress;
    // With this limit just one file is looked into. The listing still names all three, and those
    // not reached keep empty cells.
    progress.cancelafter = 2;
    int scanned = 0;
    const ScanListing listing = listfolder(f.folder(), ".xml", [&](const std::string&) {
        ++scanned;
        return std::vector<std::string>{"x"};
    }, &progress);
    EXPECT_EQ(scanned, 1);
    EXPECT_EQ(listing.files.size(), 3U);
    EXPECT_TRUE(listing.cells[1].empty());
    EXPECT_EQ(progress.messages.front(), "Scanning 3 files");
}

TEST(scanbuttons, FollowTheTicksTheCurrentRowAndTheSelection)
{
    ScanTicks ticks;
    // Before `reset` the ticks cover no files, so every button is off even though a row number is
    // passed.
    const ScanButtons none = scanbuttons(ticks, 1, 1);
    EXPECT_FALSE(none.selectall || none.unselectall || none.select || none.print || none.ok || none.view);

    ticks.reset(3);
    ScanButtons b = scanbuttons(ticks, 1, 1);
    EXPECT_TRUE(b.selectall && b.select && b.print);
    EXPECT_FALSE(b.unselectall || b.ok || b.view || b.selectgroup);
    EXPECT_EQ(b.selectcaption, "&Select");

    ticks.toggle(2);
    // The second argument is the row whose tick decides the caption: row 2 is ticked, so the
    // button offers to unselect it.
    b = scanbuttons(ticks, 2, 1);
    EXPECT_TRUE(b.view && b.ok && b.unselectall);
    EXPECT_EQ(b.selectcaption, "Un&select");
    EXPECT_EQ(ticks.single(), 2);

    // Setting a range is no toggle: row 2, ticked already, stays ticked and the count becomes 3.
    ticks.setrange(3, 1, true);   // either order
    b = scanbuttons(ticks, 1, 3);
    // Three ticks rule out viewing, nothing is left for select all, and with several rows selected
    // the group buttons replace the single one.
    EXPECT_FALSE(b.view || b.selectall || b.select);
    EXPECT_TRUE(b.selectgroup && b.unselectgroup);
    // Rows start at 1, so 0 can stand for "not exactly one ticked".
    EXPECT_EQ(ticks.single(), 0);
    EXPECT_EQ(scanselectedtext(ticks), "Selected: 3");
    EXPECT_EQ(scantotaltext(ticks), "Total: 3");
    // Of rows 2 to 9 just 2 and 3 exist; clearing them leaves row 1.
    ticks.setrange(2, 9, false);   // rows beyond the list are left out
    EXPECT_EQ(ticks.count(), 1U);
}

}  // namespace
