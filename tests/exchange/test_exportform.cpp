// The "Export data" window offscreen: what it opens with, OK and Preview following the page and
// the choice, the selection built with Add and All, OK running the writer of the page shown and
// closing the window, Preview in a grid window, and the main window's Export command.
#include "exchange/exportform.h"

#include "editors/smalldialogsform.h"
#include "exchange/ecospoldexport.h"
#include "exchange/ecospoldwriter.h"
#include "model/settings.h"
#include "shell/commands.h"
#include "tests/exchange/exportfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/dialogs.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Shown = ScriptedUiServices::Shown;

// Runs `act` on the modal window once the event loop of the next modal window runs.
void whenmodal(std::function<void(QWidget*)> act)
{
    // The zero timer fires only when an event loop runs, so whenmodal goes before the click that
    // opens the window: the click blocks the test, and `act` then runs from inside the modal loop.
    // With no modal window up, activeModalWidget() is null, and the casts in the callers turn that
    // into a failed ASSERT_NE.
    QTimer::singleShot(0, [act = std::move(act)] { act(QApplication::activeModalWidget()); });
}

// Build it before the form: the boxes and buttons of a TExportForm are already filled from the
// project's lists when its constructor returns. The base and `labels` are set up first, so
// steel(true) fills a project whose includelabels is false.
struct ExportWindow : ExportProject {
    ScopedValue<bool> labels{programsettings->includelabels, false};
    ExportWindow() { steel(true); }

    static void choose(QComboBox* box, int index)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is emitted by hand. The index is set first, so that a slot reading the box
        // finds the new entry.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void screenshot(TExportForm& form, QWidget* page, const char* name)
    {
        // The form stays on `page` afterwards. After the three calls in the first test the
        // hypertext page is shown, and the later clicks on the tab page still work because click()
        // needs a button enabled, not visible.
        form.PageControl->setCurrentWidget(page);
        form.screenshot().save(testpicture(std::string("exportform-") + name + ".png"));
    }
};

TEST(TExportForm, OpensOnTheProcessMatrixWithItsFilesInTheCurrentFolder)
{
    ExportWindow p;
    TExportForm form;
    EXPECT_EQ(form.windowTitle(), "Export data");
    EXPECT_EQ(form.activepage(), form.TabDelimitedTabSheet);
    EXPECT_EQ(form.alternative, 0);
    // "None" and the project's one alternative. The index in this box doubles as the number in
    // `alternative`: 0 is none, and choosing index 1 in a later test gives 1.
    EXPECT_EQ(form.TabDelimitedAlternativeComboBox->count(), 2);
    EXPECT_EQ(form.TabDelimitedAlternativeComboBox->currentText(), "None");
    // The buttons carry the enum values as their ids. checkedId() gives -1 when nothing is
    // checked, so this also shows that one button is checked on opening.
    EXPECT_EQ(form.TabDelimitedActionButtons->checkedId(), static_cast<int>(TabData::process));
    EXPECT_EQ(form.TabDelimitedOptionsButtons->checkedId(), static_cast<int>(TabOption::unallocated));
    EXPECT_TRUE(form.TabDelimitedCodesCheckBox->isChecked());
    EXPECT_EQ(form.TabDelimitedSelectionComboBox->count(), 3);   // All, p, q
    EXPECT_EQ(form.TabDelimitedSelectionComboBox->currentText(), "All");
    // Taken when the test runs, because the three default names are built on the current folder;
    // the test therefore passes from whatever folder it is started in.
    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(str(form.TabDelimitedFileEdit->text()), (here / "Data.txt").string());
    EXPECT_EQ(str(form.EcospoldFileEdit->text()), (here / "Data.xml").string());
    EXPECT_EQ(str(form.HypertextFileEdit->text()), (here / "Data.html").string());
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.PreviewButton->isEnabled());
    EXPECT_TRUE(form.AllProcessesButton->isEnabled());
    EXPECT_TRUE(form.AddCategoryButton->isEnabled());
    EXPECT_TRUE(form.WithQuantitiesCheckBox->isChecked());
    EXPECT_FALSE(form.WithMetaInformationCheckBox->isChecked());
    EXPECT_TRUE(form.FramesCheckBox->isChecked());
    ExportWindow::screenshot(form, form.TabDelimitedTabSheet, "tab");
    ExportWindow::screenshot(form, form.EcospoldTabSheet, "ecospold");
    ExportWindow::screenshot(form, form.HypertextTabSheet, "hypertext");

    // Transformed lists the columns of the system; the characterisation matrix its categories.
    form.TabDelimitedOptionsButtons->button(static_cast<int>(TabOption::transformed))->click();
    // Index 2 was the process q on opening (All, p, q). That it reads "acid" after this click
    // shows the box was filled again from the categories; itemText gives an empty string for an
    // index out of range, so too short a list fails the check without a crash.
    form.TabDelimitedActionButtons->button(static_cast<int>(TabData::characterisation))->click();
    EXPECT_EQ(form.TabDelimitedSelectionComboBox->itemText(2), "acid");
}

TEST(TExportForm, WithoutListsTheSelectionButtonsStayDisabled)
{
    // The plain ExportProject, without the steel data, so there is nothing to add to a selection
    // and "All" is the only entry left in the box.
    ExportProject p;
    TExportForm form;
    for (QPushButton* b : {form.AddProcessButton, form.AllProcessesButton, form.AddCategoryButton,
                           form.AllCategoriesButton, form.AddEnvironmentalFlowButton, form.AllEnvironmentalFlowsButton})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(form.TabDelimitedSelectionComboBox->count(), 1);
}

TEST(TExportForm, OkAndPreviewFollowThePageShownAndWhatItsChoiceNeeds)
{
    ExportWindow p;
    TExportForm form;
    // Scaled needs an alternative and the form opens on none, so the page can neither be written
    // nor previewed until index 1 is chosen below.
    form.TabDelimitedOptionsButtons->button(static_cast<int>(TabOption::scaled))->click();
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.PreviewButton->isEnabled());
    // The scaled choice still stands on the tab page, yet OK comes on: the buttons answer for the
    // page shown alone. Going back, with nothing else touched, turns OK off again.
    form.PageControl->setCurrentWidget(form.HypertextTabSheet);
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.PreviewButton->isEnabled());
    form.PageControl->setCurrentWidget(form.TabDelimitedTabSheet);
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.PreviewButton->isEnabled());
    ExportWindow::choose(form.TabDelimitedAlternativeComboBox, 1);
    EXPECT_EQ(form.alternative, 1);
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.PreviewButton->isEnabled());

    // The EcoSpold page needs a selection, and a writer to hand it to.
    form.PageControl->setCurrentWidget(form.EcospoldTabSheet);
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Two clicks show that All appends and keeps duplicates: the first gives "[P1],[P2]", the
    // second adds a comma and the same two labels once more.
    form.AllProcessesButton->click();
    form.AllProcessesButton->click();
    EXPECT_EQ(form.DatasetEdit->text(), "[P1],[P2],[P1],[P2]");
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Until here OK stayed off although the selection had text, because no writer was set. This
    // one does nothing; that it exists is enough to enable OK.
    const ScopedHook<EcospoldWriter> writer(setecospoldwriter, [](const std::string&, const std::string&) {});
    // Setting the hook sends the form no signal, so FormClick makes it look at the state again.
    // The clear() below needs no such call, since a change of the text updates the button by
    // itself.
    form.FormClick();
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.DatasetEdit->clear();
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST(TExportForm, AddAppendsTheLabelChosenInSelectItem)
{
    ExportWindow p;
    TExportForm form;
    // Queues the answer to one dialog, so a pick is needed before each click. The click returns
    // only once the dialog is closed. A negative index cancels; otherwise it is the 0-based row,
    // so 1 gives [P2] and 0 gives [C1].
    const auto pick = [](int index) {
        // `index` is captured by value because the inner lambda runs after pick has returned, when
        // a reference to it would dangle.
        whenmodal([index](QWidget* modal) {
            auto* dialog = qobject_cast<TSelectItemForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            if (index < 0) {
                dialog->reject();
                return;
            }
            dialog->ItemComboBox->setCurrentIndex(index);
            dialog->accept();
        });
    };
    pick(1);
    form.AddProcessButton->click();
    EXPECT_EQ(form.DatasetEdit->text(), "[P2]");
    pick(1);
    form.AddEnvironmentalFlowButton->click();
    // Cancel must leave the text alone, comma included: the field stays "[P2],[E2]" until the next
    // pick adds ",[C1]".
    pick(-1);
    form.AddCategoryButton->click();
    pick(0);
    form.AddCategoryButton->click();
    EXPECT_EQ(form.DatasetEdit->text(), "[P2],[E2],[C1]");
}

TEST(TExportForm, OkRunsTheWriterOfThePageShownAndClosesTheWindow)
{
    // One project serves the four windows, and its record of what the user saw runs on. The lists
    // of opened files and of messages checked below therefore also show that the earlier windows
    // added nothing to them.
    ExportWindow p;
    {
        TExportForm form;
        form.TabDelimitedFileEdit->setText(qt(p.file("matrix.txt")));
        // Index 2 is q, so the file has one column of numbers, where All would give p and q.
        ExportWindow::choose(form.TabDelimitedSelectionComboBox, 2);
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The two heading lines begin with four tabs, over the columns of name, code, class or
        // compartment, and unit. Zeros are written out, an empty line parts economic from
        // environmental flows, and the last line has no line break.
        EXPECT_EQ(testfiles::slurp(p.file("matrix.txt")),
                  "\t\t\t\tq\t\r\n\t\t\t\t-\t\r\nsteel\tS1\tmetal\tkg\t0\t\r\nscrap\tS2\tmetal\tkg\t1\t\r\n\r\n"
                  "SO2\t\tair\tkg\t0\t\r\nCO2\t\tair\tkg\t3\t");
    }
    {
        // Declared before the hook, whose lambda holds a reference to it, so that it is destroyed
        // after the hook.
        std::vector<std::string> written;
        const ScopedHook<EcospoldWriter> writer(
            setecospoldwriter, [&written](const std::string& file, const std::string& selection) {
                written = {file, selection};
            });
        TExportForm form;
        form.PageControl->setCurrentWidget(form.EcospoldTabSheet);
        form.EcospoldFileEdit->setText(qt(p.file("set.xml")));
        form.DatasetEdit->setText("[P1],[E2]");
        form.OKButton->click();
        EXPECT_EQ(written, (std::vector<std::string>{p.file("set.xml"), "[P1],[E2]"}));
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        TExportForm form;
        form.PageControl->setCurrentWidget(form.HypertextTabSheet);
        form.HypertextFileEdit->setText(qt(p.file("site.html")));
        // The box starts checked, so this click turns frames off and the typed name receives the
        // data page itself, starting its body right after the head, not a frameset.
        form.FramesCheckBox->click();
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(testfiles::slurp(p.file("site.html")).starts_with("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n</head>\r\n<body>\r\n"));
        EXPECT_EQ(p.user.texts(Shown::opened), (std::vector<std::string>{p.file("site.html")}));
    }
    {
        // A file that cannot be written is told; the window closes all the same.
        TExportForm form;
        // None of these folders exists and the export does not create them, so the file cannot be
        // opened for writing.
        form.TabDelimitedFileEdit->setText(qt(p.file("no/such/folder/Data.txt")));
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(p.user.texts(Shown::information), (std::vector<std::string>{"File could not be exported"}));
    }
}

// OK once wrote over whatever file the File field named: a project file typed there, or the last
// export, whose name the field keeps. On every page it now asks first, naming each file that
// exists (with frames, the pages beside the typed name too); Cancel leaves every byte as it was
// and the window open for another name, OK writes.
TEST(TExportForm, OkAsksBeforeWritingOverAFileOnEveryPageAndCancelLeavesItAsItWas)
{
    ExportWindow p;
    // The real writer is put in, because the test compares the bytes on disk before and after.
    const ScopedHook<EcospoldWriter> writer(setecospoldwriter, [](const std::string& file, const std::string& selection) {
        ExportEcospoldData(file, selection);
    });
    // The members are named by pointers to members because the cases are listed before a form
    // exists; each turn of the loop applies them to its own form.
    struct Case {
        QWidget* TExportForm::*page;
        QLineEdit* TExportForm::*edit;
        const char* typed;
        const char* existing;   // the file that exists: the typed one, or one written beside it
        const char* written;    // how the file starts once written
    };
    const Case cases[] = {
        {&TExportForm::TabDelimitedTabSheet, &TExportForm::TabDelimitedFileEdit, "Data.txt", "Data.txt", "\t\t\t\tp"},
        {&TExportForm::EcospoldTabSheet, &TExportForm::EcospoldFileEdit, "Data.xml", "Data.xml", "<?xml"},
        {&TExportForm::HypertextTabSheet, &TExportForm::HypertextFileEdit, "site.html", "site_index.html", "<html>"}};
    const std::string before = "KAVLA project file, not to be lost\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string existing = p.write(c.existing, before);
        TExportForm form;
        form.PageControl->setCurrentWidget(form.*c.page);
        (form.*c.edit)->setText(qt(p.file(c.typed)));
        // Only the EcoSpold page needs a selection. It is set for all three pages so that one loop
        // body serves them.
        form.DatasetEdit->setText("[P1]");
        form.LaunchBrowserCheckBox->setChecked(false);
        // `p` is shared by the cases, so the question of the case before must go, or the exact
        // comparison below would find it too. The answer is queued before the click that consumes
        // it.
        p.user.shown.clear();
        p.user.answerbutton(DialogButton::cancel);
        form.OKButton->click();
        EXPECT_EQ(p.user.texts(Shown::question),
                  std::vector<std::string>{"Overwrite existing file \"" + existing + "\"?"});
        EXPECT_EQ(testfiles::slurp(existing), before);
        EXPECT_NE(form.result(), QDialog::Accepted);
        // On the first two pages the typed file is the existing one and must still be there. On
        // the hypertext page only site_index.html existed, so site.html must not have been made by
        // the cancelled run. The std::string makes == compare the texts and not two addresses.
        EXPECT_EQ(std::filesystem::exists(p.file(c.typed)), c.typed == std::string(c.existing));

        p.user.answerbutton(DialogButton::ok);
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(testfiles::slurp(existing).starts_with(c.written)) << testfiles::slurp(existing);
        // No answer is left over, so the second OK asked again: the cancelled question was not
        // remembered as settled.
        EXPECT_EQ(p.user.pending(), 0U);
    }
    // A name that no file has is written without a question.
    TExportForm form;
    form.TabDelimitedFileEdit->setText(qt(p.file("new.txt")));
    p.user.shown.clear();
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(p.user.texts(Shown::question).empty());
    EXPECT_TRUE(std::filesystem::exists(p.file("new.txt")));
}

// "All processes" of 20,000 processes makes a selection of some 160,000 characters: the field
// once cut it at 32,767, a line edit's default, and the file held 4,234 data sets. Every label
// stays, and the writer writes a data set for each.
TEST(TExportForm, AllProcessesOfABigProjectReachTheWriterWhole)
{
    ExportWindow p;
    constexpr std::int32_t n = 20'000;
    // The fixture's p and q count towards the 20,000, so the loop below appends 19,998 processes
    // and the last label is [P20000].
    processes->setcapacity(n);
    while (processes->count < n) processes->insertitem(processes->count + 1);
    const ScopedHook<EcospoldWriter> writer(setecospoldwriter, [](const std::string& file, const std::string& selection) {
        ExportEcospoldData(file, selection);
    });
    TExportForm form;
    form.PageControl->setCurrentWidget(form.EcospoldTabSheet);
    form.EcospoldFileEdit->setText(qt(p.file("all.xml")));
    form.AllProcessesButton->click();
    const std::string selection = str(form.DatasetEdit->text());
    // The labels alone take 148,894 characters (9 of 4, 90 of 5, 900 of 6, 9,000 of 7 and 10,001
    // of 8), and 19,999 commas bring the text to 168,893, over five times the old limit.
    EXPECT_GT(selection.size(), 32'767U);
    EXPECT_TRUE(selection.ends_with(",[P20000]"));
    form.OKButton->click();
    const std::string document = testfiles::slurp(p.file("all.xml"));
    std::size_t datasets = 0;
    // The space after the name keeps out longer element names that start alike, and `at + 1`
    // resumes the search just past the start of the last match.
    for (std::size_t at = document.find("<dataset "); at != std::string::npos; at = document.find("<dataset ", at + 1))
        ++datasets;
    EXPECT_EQ(datasets, static_cast<std::size_t>(n));
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{});
}

TEST(TExportForm, PreviewShowsTheTableInAGridWindowAndTheWindowStaysOpen)
{
    ExportWindow p;
    // Names and numbers as a database has them, for the picture.
    processes->items[0].name = "steel, converter, low-alloyed, at plant";
    environmentalflows->items[1].name = "Carbon dioxide, fossil";
    // Matrix numbers start at 1 and items at 0: row 2 is items[1], the carbon dioxide renamed
    // above, and column 2 is the process q.
    processdata->imatrix.setelement(2, 2, 0.000123456);
    TExportForm form;
    ExportWindow::choose(form.TabDelimitedAlternativeComboBox, 1);
    // Filled while the grid is open and compared after it has closed. Were the callback not run,
    // the list would stay empty and the comparison would fail.
    std::vector<std::string> seen;
    whenmodal([&seen](QWidget* modal) {
        auto* grid = qobject_cast<TStringGridForm*>(modal);
        ASSERT_NE(grid, nullptr);
        seen = {std::to_string(grid->Grid->gridcols()), std::to_string(grid->Grid->gridrows()),
                grid->Grid->celltext(0, 3), grid->Grid->celltext(5, 3), grid->Grid->celltext(7, 7)};
        grid->screenshot();   // the numbers drawn first widen their columns
        grid->screenshot().save(testpicture("exportform-preview.png"));
        grid->reject();
    });
    form.PreviewButton->click();
    // The label [G/W1] stands in the grid although the fixture sets includelabels to false; the
    // file written by OK under the same setting has no labels.
    EXPECT_EQ(seen, (std::vector<std::string>{"8", "8", "[G/W1]", "2", "1"}));
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(p.user.shown.empty());   // no message, no error
}

TEST(installexportwindow, TheExportCommandOpensTheWindowOnNone)
{
    ExportWindow p;
    // Starts from an empty hook, so that the check below can succeed only through
    // installexportwindow.
    const ScopedCommandHook installed(Cmd::exportdata, {});
    installexportwindow();
    ASSERT_TRUE(hascommandhook(Cmd::exportdata));
    std::string shown;
    whenmodal([&shown](QWidget* modal) {
        auto* form = qobject_cast<TExportForm*>(modal);
        ASSERT_NE(form, nullptr);
        shown = str(form->TabDelimitedAlternativeComboBox->currentText());
        form->reject();
    });
    // Runs the command with the preset of its own entry, as the menu would hand it over, and
    // returns once the callback queued above has rejected the window.
    EXPECT_TRUE(runcommandhook(Cmd::exportdata, commandspec(Cmd::exportdata).preset));
    EXPECT_EQ(shown, "None");
}

}  // namespace
