// The allocation window offscreen: the process list and its steps, the locks, Physical falling
// back to Equal, the surplus toggle by double click and Close.
#include "editors/allocationform.h"

#include "tests/editors/allocationproject.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/testpictures.h"
#include "toolkit/scoped.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using Shown = ScriptedUiServices::Shown;

struct AllocationWindow : AllocationProject {
    static void doubleclick(StringGrid* grid, int row, int col)
    {
        emit grid->doubleClicked(grid->model()->index(row - 1, col - 1));
    }
};

TEST(TAllocationForm, ListsTheMultifunctionalProcessesAndStepsThroughThem)
{
    AllocationWindow project;
    TAllocationForm form;
    EXPECT_EQ(form.processlist, (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(form.windowTitle().toStdString(), "Allocation (3)");
    form.process = 5;
    form.FormShow();
    EXPECT_EQ(form.ProcessNameComboBox->currentText().toStdString(), "refinery");
    EXPECT_TRUE(form.NextProcessButton->isEnabled() && form.PreviousProcessButton->isEnabled());
    EXPECT_EQ(form.FunctionalFlowsLabel->text().toStdString(), "Functional flows (2)");
    EXPECT_EQ(form.FunctionalFlowsStringGrid->celltext(2, 2), "input");
    form.NextProcessButtonClick();
    EXPECT_EQ(form.process, 6);
    EXPECT_FALSE(form.NextProcessButton->isEnabled());
    form.screenshot().save(testpicture("allocation_general.png"));
}

TEST(TAllocationForm, FromTheItemEditorOnlyItsProcessIsShown)
{
    AllocationWindow project;
    TAllocationForm form;
    form.process = 5;
    form.restricttoprocess();
    form.FormShow();
    form.AllocationMethodRadioGroupClick(allocationsurplus - 1);
    EXPECT_FALSE(form.NextProcessButton->isEnabled() || form.PreviousProcessButton->isEnabled());
    EXPECT_EQ(processes->item(5).allocationmethod, allocationsurplus);
}

// Physical over 1 kWh of electricity and 2 MJ of heat asks. Cancel leaves Equal; OK keeps the
// factors of the basis (gas 1/3 and 2/3), and Check names the units the basis adds.
TEST(TAllocationForm, PhysicalCancelledLeavesEqualAndOkdKeepsItsFactorsWithTheUnitsNamedByCheck)
{
    AllocationWindow project;
    TAllocationForm form;
    form.process = 4;
    form.FormShow();
    TAllocationForm::DetailsPage& page = form.Details[2];
    form.PageControl->setCurrentWidget(page.sheet);
    project.user.answerbutton(DialogButton::cancel);
    page.principle->button(1)->click();
    EXPECT_EQ(processes->item(4).basis1, basisequal);
    EXPECT_TRUE(page.principle->button(0)->isChecked());
    EXPECT_EQ(page.grid->celltext(2, 2), "0.5");   // gas shared equally
    form.screenshot().save(testpicture("allocation_partitioning.png"));

    project.user.answerbutton(DialogButton::ok);
    page.principle->button(basisphysical - 1)->click();
    ASSERT_EQ(processes->item(4).basis1, basisphysical);
    EXPECT_EQ(page.grid->celltext(2, 2), "0.333");
    EXPECT_EQ(page.grid->celltext(3, 2), "0.667");
    page.check->click();
    const ScriptedUiServices::Record& shown = project.user.shown.back();
    EXPECT_EQ(shown.kind, ScriptedUiServices::Shown::text);
    EXPECT_EQ(shown.text, "Check allocation details: combined heat and power");
    EXPECT_EQ(shown.lines, std::vector<std::string>{"Physical basis over different units: electricity in kWh, heat in MJ "
                                                    "(their amounts are added as they are) => one unit"});
}

TEST(TAllocationForm, UnderTheAttributePrincipleATypedDescriptionStaysAndEditIsOff)
{
    AllocationWindow project;
    editortest::addnames(*attributes, {"energy", "mass"});
    TAllocationForm form;
    form.process = 4;
    form.show();
    TAllocationForm::DetailsPage& page = form.Details[2];
    form.PageControl->setCurrentWidget(page.sheet);
    page.principle->button(basisattribute - 1)->click();
    ASSERT_EQ(page.description->text().toStdString(), "energy");
    page.description->selectAll();
    QTest::keyClicks(page.description, "by heating value");
    // A click into a factor cell refreshes the window, which recomputes the factors.
    StringGrid* grid = page.grid;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    ASSERT_EQ(grid->griddata().Col, 2);
    EXPECT_EQ(page.description->text().toStdString(), "by heating value");
    EXPECT_EQ(allocationdata->descr1.getelement(4), "by heating value");
    EXPECT_FALSE(page.edit->isEnabled());
    // Another attribute is another basis: its name replaces the text.
    page.attribute->setCurrentIndex(1);
    emit page.attribute->activated(1);
    EXPECT_EQ(page.description->text().toStdString(), "mass");
}

TEST(TAllocationForm, ALockedProcessOffersNoChange)
{
    AllocationWindow project;
    processes->item(4).locked = 1;
    TAllocationForm form;
    form.process = 4;
    form.FormShow();
    EXPECT_FALSE(form.AllocationMethodRadioGroup->isEnabled());
    form.PageControl->setCurrentWidget(form.Details[0].sheet);
    EXPECT_FALSE(form.Details[0].select->isEnabled());
    EXPECT_FALSE(form.Details[0].edit->isEnabled());
    // Reached some other way, the changes still do nothing.
    form.Details[0].select->setChecked(true);
    form.SelectCheckBoxClick(AllocationPage::surplus);
    AllocationWindow::doubleclick(form.Details[0].grid, 1, 2);
    EXPECT_EQ(processes->item(4).allocationmethod, allocationnone);
    EXPECT_EQ(surplustable(4).Cells[2][1], "-");
    EXPECT_FALSE(status->modified);
}

TEST(TAllocationForm, TheSurplusToggleMarksTheProjectAndCloseChecksTheStatusAgain)
{
    AllocationWindow project;
    processes->item(4).allocationmethod = allocationsurplus;
    TAllocationForm form;
    form.process = 4;
    form.show();
    EXPECT_EQ(form.DiagnosisLabel->text().toStdString(), "invalid");
    form.PageControl->setCurrentWidget(form.Details[0].sheet);
    EXPECT_TRUE(form.Details[0].select->isChecked());
    AllocationWindow::doubleclick(form.Details[0].grid, 2, 2);   // heat becomes the surplus
    EXPECT_EQ(form.Details[0].grid->celltext(2, 2), "yes");
    EXPECT_TRUE(status->modified);
    // The General page last said "invalid"; Close looks again and finds one function left.
    form.CloseButton->click();
    EXPECT_TRUE(project.user.texts(Shown::question).empty());
    EXPECT_FALSE(form.isVisible());
}

// F1 in "Select equivalent flow", as a double click on a row without one opens it, lands on the
// allocation page, which tells what the flow and its box "No equivalent flow" are, and not on the
// flow chooser's page, which tells of a box "New flow" the window does not have.
TEST(TAllocationForm, F1InSelectEquivalentFlowOpensTheAllocationPage)
{
    AllocationWindow project;
    const testfiles::HelpFolder help;
    TAllocationForm form;
    form.process = 4;
    form.show();
    form.PageControl->setCurrentWidget(form.Details[1].sheet);
    std::string title;
    std::string opened;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) return;
        title = chooser->windowTitle().toStdString();
        // The keys reach it once it is the application's active window, a moment after it shows.
        if (QTest::qWaitFor([chooser] { return QApplication::activeWindow() == chooser; }))
            opened = testfiles::pressF1(project.user);
        chooser->reject();
    });
    AllocationWindow::doubleclick(form.Details[1].grid, 1, 2);
    EXPECT_EQ(title, "Select equivalent flow");
    EXPECT_EQ(opened, help.page("allocation"));
    EXPECT_NE(testfiles::manualpage("allocation").find("\"Select equivalent flow\""), std::string::npos);
}

// Opened as the main window opens it, the window's prompts each say inside what they ask (no
// title bar shows it without a window manager), and F1 in a prompt opens the allocation page,
// not the contents. Names shown without labels, a factor's prompt names the output as its
// column heading does.
TEST(TAllocationForm, ItsPromptsSayWhatTheyAskAndF1InThemOpensTheAllocationPage)
{
    AllocationWindow project;
    const testfiles::HelpFolder help;
    testfiles::RealPrompts screen;
    const ScopedUiServices prompts(screen);
    setequivalentflow(4, 2, 6);   // the power of P4 stands in for coal
    std::vector<testfiles::SeenPrompt> labelled;
    std::vector<testfiles::SeenPrompt> unlabelled;
    std::vector<testfiles::SeenPrompt> rate;
    EXPECT_TRUE(testfiles::whilemodal<TAllocationForm>([] { openallocationwindow(4, false); }, [&](TAllocationForm& form) {
        TAllocationForm::DetailsPage& partitioning = form.Details[2];
        form.PageControl->setCurrentWidget(partitioning.sheet);
        QAbstractButton* standard = partitioning.principle->button(basisstandard - 1);
        {
            const ScopedValue labels(programsettings->includelabels, true);
            labelled = testfiles::promptsseen(screen, [&] { standard->click(); });
        }
        unlabelled = testfiles::promptsseen(screen, [&] { standard->click(); });
        form.PageControl->setCurrentWidget(form.Details[1].sheet);
        rate = testfiles::promptsseen(screen, [&] { AllocationWindow::doubleclick(form.Details[1].grid, 1, 3); });
    }));
    const std::string page = help.page("allocation");
    const auto seen = [&page](const std::string& question) {
        return testfiles::SeenPrompt{formcaption(question), question, page};
    };
    EXPECT_EQ(labelled, (std::vector{seen("Allocation factor for [P4a]"), seen("Allocation factor for [P4b]")}));
    EXPECT_EQ(unlabelled, (std::vector{seen("Allocation factor for output of electricity"),
                                       seen("Allocation factor for output of heat")}));
    EXPECT_EQ(rate, (std::vector{seen("Edit exchange rate: kg coal per kWh electricity")}));
}

}  // namespace
