// The rules of the import window without the window: what each page enables, what the window
// opens with, and the folder and author rules of its handlers.
#include "exchange/importpage.h"

#include "model/processes.h"
#include "model/settings.h"
#include "tests/exchange/exchangefixture.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

namespace {

TEST(refreshimportpage, EachPageEnablesOkByItsOwnFields)
{
    ExchangeProject p;
    ImportPageOptions o;
    // Without a file name OK is disabled, while the sample stays available.
    EXPECT_FALSE(refreshimportpage(o).ok);
    EXPECT_TRUE(refreshimportpage(o).sample);
    o.tab.filename = "sheet.txt";
    EXPECT_TRUE(refreshimportpage(o).ok);

    o.page = ImportPage::zefia;
    o.zefia.filename = "zefia.xls";
    ImportPageState state = refreshimportpage(o);
    EXPECT_TRUE(state.ok && state.zefiatext && state.organizefamilies);
    EXPECT_FALSE(state.sample);
    // The families can be organised only with the first kind of table data; any text format
    // setting stays untouched here.
    o.zefia.tabdata = 1;
    EXPECT_FALSE(refreshimportpage(o).organizefamilies);
    o.zefia.format = zefformat::workbook;
    o.zefia.xlscategories = false;
    state = refreshimportpage(o);
    EXPECT_FALSE(state.zefiatext || state.organizefamilies);
    // OK holds because the totals are still chosen. Once they go as well, nothing is left to
    // import and it is disabled.
    EXPECT_TRUE(state.ok);
    o.zefia.xlstotals = false;
    EXPECT_FALSE(refreshimportpage(o).ok);

    // The pages of later readers keep OK disabled until their readers are installed.
    o.page = ImportPage::elcd;
    o.elcd.importenvironmentalflows = true;
    EXPECT_FALSE(refreshimportpage(o).ok);
    // The hook lasts until the end of the test. The five readers do nothing, as only their
    // presence counts; the sixth member is empty and OK is enabled all the same.
    const auto installed = ScopedHook<ELCDReaders>(
        setelcdreaders, ELCDReaders{[](ImportRun&, const std::string&) {}, [](ImportRun&, const std::string&) {},
                                    [](ImportRun&, const std::string&) {}, [](ImportRun&, const std::string&) {},
                                    [](ImportRun&, const std::string&) {}, {}});
    EXPECT_TRUE(refreshimportpage(o).ok);
    // Installed readers are not enough: something to import must also be chosen.
    o.elcd.importenvironmentalflows = false;
    EXPECT_FALSE(refreshimportpage(o).ok);
}

TEST(refreshimportpage, InsertMissingIndustriesOnlyForIndustriesInAProjectWithSome)
{
    ExchangeProject p;
    ImportPageOptions o;
    o.tab.kind = sheetkind::industries;
    EXPECT_FALSE(refreshimportpage(o).insertindustries);
    EXPECT_FALSE(o.tab.insertindustries);
    industries->insertitem(1);
    o.tab.insertindustries = true;
    EXPECT_TRUE(refreshimportpage(o).insertindustries);
    EXPECT_TRUE(o.tab.insertindustries);
    o.tab.kind = sheetkind::processes;
    EXPECT_FALSE(refreshimportpage(o).insertindustries);
    // The call takes the options by reference and clears the tick set above, so that a disabled
    // box cannot leave its choice on.
    EXPECT_FALSE(o.tab.insertindustries);
}

TEST(openingimportoptions, AppendOnlyWithDataAndTheFoldersFromTheSettings)
{
    ExchangeProject p;
    programsettings->ETH3path = "/cd/EIN";
    EXPECT_FALSE(openingimportoptions().tab.append);
    EXPECT_EQ(openingimportoptions().eth3.path, "/cd/EIN");
    alternatives->insertitem(1);   // alternatives are not looked at
    EXPECT_FALSE(projecthasdata());
    // One process is enough to count as data, and the window then opens with append ticked.
    processes->insertitem(1);
    EXPECT_TRUE(openingimportoptions().tab.append);
}

TEST(switcheth3folder, EinAndResSwapAndOtherFoldersStay)
{
    // Only the last folder of the path is swapped; "EINRES" in the middle stays. The match follows
    // letter case, so "/cd/ein" is returned as it came.
    EXPECT_EQ(switcheth3folder("/cd/EXCELDAT/EINRES/EIN"), "/cd/EXCELDAT/EINRES/RES");
    EXPECT_EQ(switcheth3folder("/cd/RES"), "/cd/EIN");
    EXPECT_EQ(switcheth3folder("/cd/ein"), "/cd/ein");
    EXPECT_EQ(switcheth3folder(""), "");
    // The two default authors replace each other as the first argument changes, but a name that
    // someone typed is kept.
    EXPECT_EQ(ecoinventauthor(true, "Anonymous"), "ecoinvent");
    EXPECT_EQ(ecoinventauthor(true, "J. Doe"), "J. Doe");
    EXPECT_EQ(ecoinventauthor(false, "ecoinvent"), "Anonymous");
}

}  // namespace
