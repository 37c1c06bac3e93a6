// The window "Scan EcoSpold data sets" offscreen: listing with and without looking inside, the
// buttons as files are ticked, "&View" on the one ticked file, "&Browse ..." clearing the
// ticks, OK handing over the ticked files, and the import window's Browse through it.
#include "exchange/scanecospoldform.h"

#include "exchange/importform.h"
#include "model/settings.h"
#include "tests/exchange/ecospoldfixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QTimer>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Shown = ScriptedUiServices::Shown;

// Fixture for the scanner tests: an EcoSpold project with a folder of three copied data files. The
// base is built before the members, so `file()` can already supply the path in the initializer of
// `folder`, and the constructor body then creates and fills that folder.
struct ScanWindow : EcospoldProject {
    std::string folder = file("ecoinvent");
    ScanWindow()
    {
        std::filesystem::create_directory(folder);
        for (const char* name : {"unitprocess.xml", "multioutput.xml", "mixed.xml"})
            std::filesystem::copy_file(ecospolddata(name), std::filesystem::path(folder) / name);
    }
};

TEST(TScanEcospoldForm, TicksFilesViewsTheOneTickedAndHandsOverTheTicked)
{
    ScanWindow w;
    TScanEcospoldForm form;
    form.folder = w.folder;
    form.screenshot();   // shown, and so listed, once as the dialog is
    EXPECT_EQ(form.windowTitle().toStdString().find("Scan EcoSpold data sets") != std::string::npos, true);
    EXPECT_EQ(form.FolderEdit->text().toStdString(), w.folder);
    EXPECT_EQ(form.FilesStringGrid->gridcols(), 2);
    // Grid row 0 holds the headings and the files follow by name from row 1, so mixed.xml is row
    // 1, multioutput.xml row 2 and unitprocess.xml row 3. The row numbers below rely on this
    // order.
    EXPECT_EQ(form.FilesStringGrid->celltext(1, 1), "mixed.xml");
    EXPECT_EQ(form.TotalLabel->text(), "Total: 3");
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.ViewButton->isEnabled());

    // Looking inside adds eight columns to the tick and file name columns, hence 10.
    form.ScanFilesCheckBox->click();
    EXPECT_EQ(form.FilesStringGrid->gridcols(), 10);
    EXPECT_EQ(form.FilesStringGrid->celltext(2, 1), "3");
    // The numbers of all data sets in one file share a cell, joined by "; ": three here, matching
    // the count of 3 in column 2.
    EXPECT_EQ(form.FilesStringGrid->celltext(3, 1), "1941; 1942; 6001");
    EXPECT_EQ(form.FilesStringGrid->celltext(8, 1), "mixed");
    EXPECT_EQ(form.FilesStringGrid->celltext(8, 2), "multioutput process");
    EXPECT_EQ(form.FilesStringGrid->celltext(9, 3), "-");

    form.FilesStringGridDblClick(3);
    EXPECT_EQ(form.FilesStringGrid->celltext(0, 3), "+");
    EXPECT_EQ(form.SelectedLabel->text(), "Selected: 1");
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.ViewButton->isEnabled());
    form.ViewButtonClick();
    EXPECT_EQ(w.user.texts(Shown::opened), std::vector<std::string>{w.folder + "/unitprocess.xml"});
    form.screenshot().save(testpicture("scanecospoldform.png"));

    // A second tick turns "&View" off, since it opens exactly one file, while OK still accepts
    // several.
    form.FilesStringGridDblClick(1);
    EXPECT_FALSE(form.ViewButton->isEnabled());
    form.OKButtonClick();
    // Row 3 was ticked before row 1, yet the files come back in listing order, not in the order of
    // ticking.
    EXPECT_EQ(form.files, (std::vector<std::string>{w.folder + "/mixed.xml", w.folder + "/unitprocess.xml"}));

    // Another folder lists afresh, with no file ticked.
    w.user.answertext(w.file(""));
    // The answer has to be queued before this call, which takes the new folder from it.
    form.BrowseButtonClick();
    EXPECT_EQ(form.ticks().count(), 0U);
    EXPECT_EQ(form.TotalLabel->text(), "Total: 0");
    EXPECT_FALSE(form.SelectAllButton->isEnabled());
    EXPECT_FALSE(form.PrintButton->isEnabled());
}

TEST(TScanEcospoldForm, SelectAllAndGroupButtons)
{
    ScanWindow w;
    TScanEcospoldForm form;
    form.folder = w.folder;
    // Calling the handler directly fills the list without showing the window.
    form.FormShow();
    form.SelectAllButtonClick();
    EXPECT_EQ(form.ticks().count(), 3U);
    EXPECT_FALSE(form.SelectAllButton->isEnabled());
    EXPECT_EQ(form.SelectButton->text(), "Un&select");
    form.FilesStringGrid->selectRow(0);
    // Model rows leave out the heading, so model rows 0 and 2 are grid rows 1 and 3. Row 2 between
    // them is not selected, but `selectedrows()` gives the span from first to last, and
    // unselecting the group therefore clears all three ticks.
    form.FilesStringGrid->selectionModel()->select(form.FilesStringGrid->model()->index(2, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(form.selectedrows(), std::make_pair(1, 3));
    form.UnselectGroupButtonClick();
    EXPECT_EQ(form.ticks().count(), 0U);
    EXPECT_TRUE(form.SelectGroupButton->isEnabled());
    EXPECT_FALSE(form.SelectButton->isEnabled());
}

// In a folder of hundreds of files the one Find reaches is in view and marked, and "Select" ticks it.
TEST(TScanEcospoldForm, FindShowsAndMarksTheFileItReaches)
{
    ScanWindow w;
    // The 500 copies, set100.xml to set599.xml, put set450.xml far below the rows first in view,
    // so the list must scroll to show it.
    for (int k = 100; k < 600; ++k)
        std::filesystem::copy_file(ecospolddata("unitprocess.xml"),
                                   std::filesystem::path(w.folder) / ("set" + std::to_string(k) + ".xml"));
    TScanEcospoldForm form;
    form.folder = w.folder;
    form.show();
    QApplication::processEvents();
    // The click on Find runs a modal dialog and returns only once that closes. The timer must be
    // set beforehand, so that it fires inside the dialog's own event loop, types the text and
    // presses OK.
    QTimer::singleShot(0, [] {
        auto* find = qobject_cast<TFindForm*>(QApplication::activeModalWidget());
        ASSERT_NE(find, nullptr);
        find->TextEdit->setText("set450");
        find->OKButton->click();
    });
    form.FindButtonClick();
    StringGrid* list = form.FilesStringGrid;
    const int row = list->griddata().Row;
    ASSERT_EQ(list->celltext(1, row), "set450.xml");
    // `Row` counts the heading and the model does not, hence `row - 1`.
    const QRect cell = list->visualRect(list->model()->index(row - 1, 1));
    EXPECT_TRUE(cell.isValid() && list->viewport()->rect().contains(cell));
    EXPECT_EQ(form.selectedrows(), std::make_pair(row, row));
    EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(row - 1, 1)));
    form.SelectButtonClick();
    EXPECT_EQ(list->celltext(0, row), "+");
    EXPECT_EQ(form.ticks().count(), 1U);
    form.hide();
}

TEST(installecospold, TheImportWindowsBrowseChoosesThroughTheScanner)
{
    ScanWindow w;
    // The readers are shared by the whole process, so the test keeps a copy and puts it back at
    // the end; otherwise later tests would run with the installed ones.
    const EcospoldReaders before = ecospoldreaders();
    installecospold();
    EXPECT_TRUE(ecospoldreaders().scan);
    EXPECT_TRUE(pagereadersready(ImportPage::ecospold));
    setecospoldreaders(before);
}

}  // namespace
