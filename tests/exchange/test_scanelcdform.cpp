// The window "Scan ELCD data files" offscreen: the listing with and without looking inside, a
// flow data set and a broken file listed with empty cells among the process data sets, "&View"
// on the one ticked file, OK handing over the ticked files, and the install that makes it the
// ELCD page's scanner.
#include "exchange/scanelcdform.h"

#include "tests/exchange/elcdfixture.h"
#include "toolkit/qtuiservices.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

TEST(TScanELCDForm, ListsProcessDataSetsAndGoesOnPastOtherFiles)
{
    ElcdProject w;
    const std::string folder = w.folder + "/processes";
    fs::copy_file(w.folder + "/flows/08a91e70-3ddc-11dd-96a5-0050c2490048.xml", folder + "/co2.xml");
    testfiles::spit(folder + "/broken.xml", "<processDataSet><processInformation>");
    TScanELCDForm form;
    form.folder = folder;
    form.screenshot();   // shown, and so listed, once as the dialog is
    EXPECT_NE(form.windowTitle().toStdString().find("Scan ELCD data files"), std::string::npos);
    EXPECT_EQ(form.FilesStringGrid->gridcols(), 2);
    EXPECT_EQ(form.TotalLabel->text(), "Total: 4");

    form.ScanFilesCheckBox->click();
    ASSERT_EQ(form.FilesStringGrid->gridcols(), 8);
    EXPECT_EQ(form.FilesStringGrid->celltext(2, 0), "ID");
    EXPECT_EQ(form.FilesStringGrid->celltext(7, 0), "Type");
    // broken.xml and co2.xml: empty cells, and the listing went on.
    for (const int row : {1, 2})
        for (int col = 2; col < 8; ++col) EXPECT_EQ(form.FilesStringGrid->celltext(col, row), "") << row << col;
    EXPECT_EQ(form.FilesStringGrid->celltext(1, 4), "steel.xml");
    EXPECT_EQ(form.FilesStringGrid->celltext(3, 4), "steel");
    EXPECT_EQ(form.FilesStringGrid->celltext(4, 4), "Materials");
    EXPECT_EQ(form.FilesStringGrid->celltext(5, 4), "inorganic chemicals");
    EXPECT_EQ(form.FilesStringGrid->celltext(6, 4), "DE");
    EXPECT_EQ(form.FilesStringGrid->celltext(7, 4), "Unit process, single operation");

    form.FilesStringGridDblClick(4);
    EXPECT_TRUE(form.ViewButton->isEnabled());
    form.ViewButtonClick();
    EXPECT_EQ(w.user.texts(Shown::opened), std::vector<std::string>{folder + "/steel.xml"});
    form.screenshot().save(testpicture("scanelcdform.png"));
    form.FilesStringGridDblClick(3);
    EXPECT_FALSE(form.ViewButton->isEnabled());
    form.OKButtonClick();
    EXPECT_EQ(form.files, (std::vector<std::string>{folder + "/steel-again.xml", folder + "/steel.xml"}));
}

TEST(installelcd, TheElcdPageReadsAndBrowsesThroughTheReaders)
{
    ElcdProject w;
    const ELCDReaders before = elcdreaders();
    installelcd();
    EXPECT_TRUE(elcdreaders().scan);
    EXPECT_TRUE(pagereadersready(ImportPage::elcd));
    setelcdreaders(before);
    setdoubleentrywindow({});
}

}  // namespace
