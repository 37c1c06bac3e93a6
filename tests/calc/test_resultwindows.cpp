// The result windows offscreen on the hand-computed chain system: each is created, filled and
// read, prints through the output dialog, and leaves one screenshot in the folder of test pictures.
#include "calc/familyselection.h"
#include "calc/hooks.h"
#include "calc/impactresultsform.h"
#include "calc/inventoryresultsform.h"

#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/status.h"
#include "tests/calc/resultfixture.h"
#include "tests/calc/watchinguser.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/tempfolder.h"
#include "numerics/errors.h"
#include "toolkit/excelfile.h"
#include "toolkit/globals.h"
#include "toolkit/imagelist.h"
#include "toolkit/numtext.h"
#include "toolkit/outputform.h"
#include "toolkit/plot.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace {

namespace fs = std::filesystem;
using testfiles::slurp;

template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// A progress window whose Cancel button cannot be shown: the solve fails in the middle.
class FailingProgress : public ProgressReporter {
protected:
    void drawcancel(bool visible) override
    {
        if (visible) throw EInvalidOp("too many iterations");
    }
};

// A progress window whose user presses Cancel as soon as the inversion counts its steps.
class CancelledProgress : public ProgressReporter {
protected:
    void processmessages() override
    {
        if (stepcount() > 0 && state().visible) requestcancel();
    }
};

class ResultWindows : public ResultFixture {
protected:
    void SetUp() override
    {
        chain();
        in.alternatives = 2;
        fm.setelement(2, 2, 1);   // alternative 2: one unit of G2
        programsettings->viewmode = 2;   // details in both windows
        programsettings->viewdetails = true;
        programsettings->labelwidth = 40;
        projectdata->financialeconomicflows = true;
        projectdata->costunit = "EUR";
        in.processvalueadded = {10, 4};
    }

    ItemFactsSource itemfacts() const
    {
        return [this](char kind, std::int32_t item) { return facts(kind, item); };
    }

    // Print on the active page to a tab-delimited file; what the file holds afterwards.
    std::string printtofile(ResultsFormBase& form)
    {
        const fs::path target = dir.path / "print.txt";
        fs::remove(target);
        status->outputfilename = target.string();
        status->outputappend = false;
        whenmodal([&target](QWidget* modal) {
            auto* dialog = qobject_cast<TOutputForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->DestinationRadioGroupClick(3);
            dialog->FormatComboBox->setCurrentIndex(0);
            dialog->FileNameEdit->setText(qt(target.string()));
            dialog->FileNameEditChange();
            dialog->OKButtonClick();
        });
        form.PrintButtonClick();
        return fs::exists(target) ? slurp(target) : std::string();
    }

    // Print on the active page to a new sheet of the run's workbook; the first `count` rows of
    // that sheet as the workbook written reads them back, each as TExcelFile::rowtext gives it,
    // numbers with `readseparator` as their decimal separator.
    std::vector<std::string> printtosheet(ResultsFormBase& form, int count, char readseparator = '.')
    {
        whenmodal([](QWidget* modal) {
            auto* dialog = qobject_cast<TOutputForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->DestinationRadioGroupClick(5);
            dialog->OKButtonClick();
        });
        form.PrintButtonClick();
        const std::vector<std::string> opened = user.texts(ScriptedUiServices::Shown::opened);
        if (opened.empty()) return {};
        const ScopedValue separator(DecimalSeparator, readseparator);
        TExcelFile book(opened.back());
        book.selectsheet(prog.programname + std::to_string(prog.sheetcount));
        std::vector<std::string> rows;
        for (int r = 1; r <= count; ++r) rows.push_back(book.rowtext(r));
        return rows;
    }

    static void savescreenshot(ResultsFormBase& form, const char* name)
    {
        const QImage picture = form.screenshot();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(testpicture(name), "PNG"));
    }

    static std::string memotext(const QPlainTextEdit* memo) { return str(memo->toPlainText()); }

    ScriptedUiServices user;
    ScopedUiServices scope{user};
    testfiles::TempFolder dir;
};

TEST_F(ResultWindows, InventoryWindowFillsEveryPageAndPrintsIt)
{
    TInventoryResultsForm form(nullptr, itemfacts());
    form.alternative = 1;
    form.showpage(form.InventoryTableTabSheet);
    form.FormClick();
    const StringGrid* grid = form.InventoryTableStringGrid;
    ASSERT_EQ(grid->gridrows(), 4);
    EXPECT_EQ(grid->celltext(0, 0), "Label");
    EXPECT_EQ(grid->celltext(1, 1), "e1");
    EXPECT_EQ(grid->celltext(2, 1), "2.5");
    EXPECT_EQ(grid->celltext(2, 3), "-1");
    EXPECT_TRUE(form.PrintButton->isEnabled());
    EXPECT_TRUE(form.ProcessViewButton->isEnabled());
    EXPECT_FALSE(form.NormalizedCheckBox->isEnabled());   // the family normalises by its own values
    EXPECT_EQ(printtofile(form), "Alternative = [A1] a1\nLabel\tEnvironmental flow\tValue\tUnit\n"
                                 "[E1]\te1\t2.5\tkg\n[E2]\te2\t1.5\tkg\n[E3]\te3\t-1\tkg\n\n");
    savescreenshot(form, "inventoryresults.png");

    // Aggregated compartments: rows that stand for no single flow cannot be decomposed.
    QComboBox* compartments = form.InventoryTableCompartmentComboBox;
    compartments->setCurrentIndex(compartments->count() - 1);
    form.FormClick();
    EXPECT_EQ(grid->celltext(0, 1), "-");
    EXPECT_EQ(grid->celltext(2, 1), "2.5");
    EXPECT_FALSE(form.InventoryTableContributionsButton->isEnabled());
    EXPECT_FALSE(form.InventoryTableComparisonButton->isEnabled());
    EXPECT_FALSE(form.NormalizedCheckBox->isEnabled());
    compartments->setCurrentIndex(0);
    form.FormClick();
    EXPECT_TRUE(form.InventoryTableContributionsButton->isEnabled());
    EXPECT_TRUE(form.InventoryTableComparisonButton->isEnabled());

    form.showpage(form.ScalingFactorsTabSheet);
    form.FormClick();
    EXPECT_EQ(form.ScalingFactorsStringGrid->celltext(2, 2), "0.5");
    EXPECT_TRUE(form.ScalingFactorsComparisonButton->isEnabled());   // two alternatives

    form.showpage(form.EconomicFlowsTabSheet);
    form.EconomicFlowsRadioGroup->button(2)->click();   // discrepancy
    EXPECT_EQ(form.EconomicFlowsStringGrid->gridrows(), 1);   // an exact solve: none above or below
    form.EconomicZeroCheckBox->click();
    EXPECT_EQ(form.EconomicFlowsStringGrid->celltext(5, 1), "undefined");
    form.StatisticsButton->click();
    ASSERT_EQ(user.texts(ScriptedUiServices::Shown::text), std::vector<std::string>{"Discrepancies"});
    EXPECT_EQ(user.shown.back().lines.front(), "Number = 2");

    form.showpage(form.ValueAddedTabSheet);
    form.FormClick();
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(1, 3), "Total");
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(2, 3), "12");
    EXPECT_EQ(str(form.ValueAddedLabel->text()), "Value added:\r12");
    form.griddoubleclick(form.ValueAddedStringGrid, 2, 0);   // sort by value: the total stays last
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(0, 1), "[P2]");
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(1, 3), "Total");
    form.griddoubleclick(form.ValueAddedStringGrid, 0, 0);   // column 0: the order as built
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(0, 1), "[P1]");

    form.showpage(form.RescalingTabSheet);
    form.FormClick();
    EXPECT_EQ(form.RescalingStringGrid->celltext(2, 1), "1");   // the power of two for |(1, -0.5)| = 1.12
    EXPECT_EQ(printtofile(form), "");   // the rescaling page prints nothing

    form.showpage(form.InformationTabSheet);
    form.FormClick();
    EXPECT_EQ(str(form.CalculateButton->text()), "Recalculate");
    EXPECT_EQ(memotext(form.InformationMemo).rfind("Transformed technology matrix\n* analysis method: ", 0), 0u);
    EXPECT_EQ(printtofile(form).rfind("Transformed technology matrix\n", 0), 0u);   // the memo alone

    form.showpage(form.DiagnosisTabSheet);
    form.FormClick();
    EXPECT_EQ(memotext(form.DiagnosisMemo), "None of the problems ticked is found.");

    form.showpage(form.MatricesTabSheet);
    form.FormClick();
    EXPECT_EQ(form.Matrices.MatricesStringGrid->celltext(1, 0), "[P1]");
    EXPECT_EQ(form.Matrices.MatricesStringGrid->celltext(1, 2), "-0.5");
    EXPECT_EQ(user.pending(), 0u);
}

// The life-cycle costs of the project's alternative 1: it asks for G1 of P1, which pays for
// 0.5 G2 at 4 each: 2. Uploading them changes a saved field, so the project is modified.
TEST_F(ResultWindows, UploadCostsStoresTheLifeCycleCostsAndMarksTheProjectModified)
{
    for (int i = 1; i <= 2; ++i) economicflows->insertitem(i);
    processes->insertitem(1);
    alternatives->insertitem(1);
    economicflows->items[1].price = 4;
    processdata->tmatrix.setelement(1, 1, 1);
    processdata->tmatrix.setelement(2, 1, -0.5);
    alternativedata->fmatrix.setelement(1, 1, 1);
    projectdata->financialalternatives = true;
    status->modified = false;

    TInventoryResultsForm form(nullptr, itemfacts());
    form.alternative = 1;
    form.showpage(form.ValueAddedTabSheet);
    form.FormClick();
    EXPECT_EQ(str(form.LifeCycleCostsLabel->text()), "Life-cycle costs:\r2");
    EXPECT_EQ(str(form.CostsLabel->text()), "Costs:\r0");
    form.UploadCostsButtonClick();
    EXPECT_FLOAT_EQ(alternatives->items[0].cost, 2.0F);
    EXPECT_EQ(str(form.CostsLabel->text()), "Costs:\r2");
    EXPECT_TRUE(status->modified);

    status->modified = false;   // uploading the same costs again changes nothing
    form.UploadCostsButtonClick();
    EXPECT_FALSE(status->modified);
}

// Regression: the costs of a run and the runs were each a single, and their product was rounded
// again: 0.1 kg at 0.4 a run and 1 kg asked of a process that makes 0.1 kg stored 0.40000004, which
// the alternative's costs field and eco-efficiency showed so. The upload stores the single nearest
// the figure the data stand for: 0.4 in each of these, whose singles' products all gave 0.40000004.
TEST_F(ResultWindows, UploadCostsStoresTheSingleNearestTheFigureTheDataStandFor)
{
    struct Case {
        float input;       // per run, of G2
        float price;       // of G2
        float demanded;    // of G1
        float delivered;   // G1 per run
    };
    const Case cases[] = {{0.1F, 0.4F, 1, 0.1F}, {0.1F, 0.2F, 1, 0.05F}, {0.1F, 1.5F, 1.2F, 0.45F}};
    for (int i = 1; i <= 2; ++i) economicflows->insertitem(i);
    processes->insertitem(1);
    alternatives->insertitem(1);
    projectdata->financialalternatives = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        economicflows->items[1].price = c.price;
        processdata->tmatrix.setelement(1, 1, c.delivered);
        processdata->tmatrix.setelement(2, 1, -c.input);
        alternativedata->fmatrix.setelement(1, 1, c.demanded);
        processes->invalidatecalculation();
        alternatives->invalidatecalculation();
        TInventoryResultsForm form(nullptr, itemfacts());
        form.alternative = 1;
        form.showpage(form.ValueAddedTabSheet);
        form.FormClick();
        form.UploadCostsButtonClick();
        EXPECT_EQ(alternatives->items[0].cost, 0.4F)
            << "stored " << extendedtostrfull(decimalvalue(alternatives->items[0].cost));
        EXPECT_EQ(str(form.CostsLabel->text()), "Costs:\r0.4");
    }
}

// Return closes a result window, also on its Information page, where its Calculate stands.
TEST_F(ResultWindows, ReturnClosesAlsoBesideCalculate)
{
    TInventoryResultsForm inventory(nullptr, itemfacts());
    TImpactAssessmentResultsForm impact(nullptr, itemfacts());
    for (ResultsFormBase* form : std::initializer_list<ResultsFormBase*>{&inventory, &impact}) {
        form->showpage(form->InformationTabSheet);
        form->show();
        ASSERT_TRUE(form->CalculateButton->isVisible());
        testfiles::presskey(form, Qt::Key_Return);
        EXPECT_FALSE(form->isVisible()) << str(form->windowTitle());
    }
}

TEST_F(ResultWindows, EveryPagePrintsItsHeadingAndWhatItShows)
{
    struct Case {
        QWidget* page;
        const char* start;   // what the printed file begins with
    };
    const std::string alternative = "Alternative = [A1] a1\n";
    const auto printseach = [this, &alternative](ResultsFormBase& form, const auto& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(str(form.PageControl->tabText(form.PageControl->indexOf(c.page))));
            form.showpage(c.page);
            form.FormClick();
            EXPECT_EQ(printtofile(form).rfind(alternative + c.start, 0), 0u);
        }
    };
    TInventoryResultsForm form(nullptr, itemfacts());
    const Case inventory[] = {
        {form.ScalingFactorsTabSheet, "Label\tProcess\tValue\tUnit\n[P1]\tp1\t1\tkg\n"},
        {form.InventoryTableTabSheet, "Label\tEnvironmental flow\tValue\tUnit\n[E1]\te1\t2.5\tkg\n"},
        {form.MatricesTabSheet, "\t[P1]\t[P2]\t[A1]\n[G1]\t1\t\t1\n"},
        {form.EconomicFlowsTabSheet, "Label\tEconomic flow\tValue\tUnit\n"},
        {form.ValueAddedTabSheet, "Label\tProcess\tValue (EUR)\n[P1]\tp1\t10\n"},
    };
    printseach(form, inventory);
    form.showpage(form.DiagnosisTabSheet);
    form.FormClick();
    EXPECT_EQ(printtofile(form).rfind("None of the problems ticked is found.\n", 0), 0u);

    TImpactAssessmentResultsForm twin(nullptr, itemfacts());
    const Case impact[] = {
        {twin.CharacterisationTabSheet, "Label\tCategory\tValue\tUnit\n[C1]\tc1\t5.5\tkg\n"},
        {twin.NormalisationTabSheet, "Label\tCategory\tValue\tUnit\n[C1]\tc1\t0.55\tyear\n"},
        {twin.WeightingTabSheet, "Label\tName\tValue\tUnit\n\tWeighted index\t"},
        {twin.MatricesTabSheet, "\t[E1]\t[E2]\t[E3]\t[E4]\n[C1]\t1\t2\t\t\n"},
    };
    printseach(twin, impact);
    twin.showpage(twin.InformationTabSheet);
    twin.FormClick();
    // The twin heads its information memo with the alternative too.
    EXPECT_EQ(printtofile(twin).rfind(alternative + "Number of categories: 0\nNumber of selected categories: 2\n", 0), 0u);
}

// Printed to the spreadsheet, the value-added page keeps a process named "0012" as that text,
// not the number 12, while its values stay numbers, and ends in its Total group as the window
// shows it. The workbook written is read back.
TEST_F(ResultWindows, TheValueAddedPageInTheSpreadsheetKeepsNamesAsTextAndEndsInItsTotalGroup)
{
    ItemFacts named = facts('P', 1);
    named.name = named.fullname = "0012";
    named.displayname = "[P1] 0012";
    names[{'P', 1}] = named;
    in.processvalueadded = {1.2e7F, 4};   // a value the spreadsheet writes in its own form
    const ScopedValue sheets(prog.sheetcount, 0);
    TInventoryResultsForm form(nullptr, itemfacts());
    form.showpage(form.ValueAddedTabSheet);
    form.FormClick();
    EXPECT_EQ(printtosheet(form, 10), (std::vector<std::string>{"\tAlternative = [A1] a1\t\t", "\tLabel\tProcess\tValue (EUR)",
                                              "\t[P1]\t0012\t12000000", "\t[P2]\tp2\t2", "\t\tTotal\t12000000",
                                              "\t\t\t", "\tTotal (EUR)\t\t", "\tValue added:\t12000000\t",
                                              "\tLife-cycle costs:\t0\t", "\tCosts:\t-\t"}));
}

// Processes and categories named by codes that read as numbers (1010, 35.30) keep their names
// as text in the spreadsheet, under whatever heading their column has, while the values beside
// them are numbers. The workbook is read back with a decimal comma: a number cell reads "0,5",
// a text cell as it was written.
TEST_F(ResultWindows, NamesThatReadAsNumbersStayTextInTheSpreadsheet)
{
    for (const char kind : {'P', 'C'}) {
        for (const auto& [item, code] : {std::pair{1, "1010"}, std::pair{2, "35.30"}}) {
            ItemFacts named = facts(kind, item);
            named.name = named.fullname = code;
            named.displayname = named.label + " " + code;
            names[{kind, item}] = named;
        }
    }
    // Sheets of their own in the run's one workbook, whatever another test printed there before.
    const ScopedValue sheets(prog.sheetcount, 10);
    TInventoryResultsForm inventory(nullptr, itemfacts());
    TImpactAssessmentResultsForm impact(nullptr, itemfacts());
    struct Case {
        ResultsFormBase& form;
        QWidget* page;
        std::vector<std::string> rows;   // below the heading line "Alternative = [A1] a1"
    };
    const Case cases[] = {
        {inventory, inventory.ScalingFactorsTabSheet,
         {"\tLabel\tProcess\tValue\tUnit", "\t[P1]\t1010\t1\tkg", "\t[P2]\t35.30\t0,5\tkg"}},
        {impact, impact.CharacterisationTabSheet,
         {"\tLabel\tCategory\tValue\tUnit", "\t[C1]\t1010\t5,5\tkg", "\t[C2]\t35.30\t1,25\tkg"}},
    };
    for (const Case& c : cases) {
        c.form.showpage(c.page);
        c.form.FormClick();
        const std::vector<std::string> rows = printtosheet(c.form, 4, ',');
        ASSERT_EQ(rows.size(), 4U);
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), c.rows);
    }
}

TEST_F(ResultWindows, AlternativeNoneHidesTheResultPagesAndTheLastDisablesNext)
{
    TInventoryResultsForm form(nullptr, itemfacts());
    form.alternative = 0;
    form.FormClick();
    for (QWidget* page : {form.ScalingFactorsTabSheet, form.InventoryTableTabSheet, form.EconomicFlowsTabSheet,
                          form.RescalingTabSheet})
        EXPECT_FALSE(form.pagevisible(page)) << str(form.PageControl->tabText(form.PageControl->indexOf(page)));
    EXPECT_EQ(form.activepage(), form.InformationTabSheet);
    EXPECT_FALSE(form.PreviousAlternativeButton->isEnabled());
    EXPECT_FALSE(form.ProcessViewButton->isEnabled());
    EXPECT_EQ(str(form.AlternativeComboBox->currentText()), "none");
    form.NextAlternativeButton->click();
    form.NextAlternativeButton->click();
    EXPECT_EQ(form.alternative, 2u);
    EXPECT_FALSE(form.NextAlternativeButton->isEnabled());
    EXPECT_TRUE(form.pagevisible(form.InventoryTableTabSheet));
}

// Regression: with the alternative "none" the value-added page asked for the life-cycle costs of
// alternative 0, and every refresh of the page ended in "Range check error".
TEST_F(ResultWindows, ValueAddedOfNoAlternativeHasNoLifeCycleCosts)
{
    TInventoryResultsForm form(nullptr, itemfacts());
    form.alternative = 0;
    form.showpage(form.ValueAddedTabSheet);
    form.FormClick();
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(1, 1), "Total");   // nothing is scaled
    EXPECT_EQ(form.ValueAddedStringGrid->celltext(2, 1), "0");
    EXPECT_EQ(str(form.LifeCycleCostsLabel->text()), "Life-cycle costs:\r-");
    EXPECT_EQ(str(form.CostsLabel->text()), "Costs:\r-");
}

TEST_F(ResultWindows, AClickOnTheWindowItselfRefreshesIt)
{
    TInventoryResultsForm form(nullptr, itemfacts());
    form.setAttribute(Qt::WA_DontShowOnScreen, true);
    form.show();   // the show handler refreshes: E1, E2 and E3
    const StringGrid* grid = form.InventoryTableStringGrid;
    ASSERT_EQ(grid->gridrows(), 4);
    {
        const QSignalBlocker quiet(form.ResourcesCheckBox);   // changed without a refresh
        form.ResourcesCheckBox->setChecked(false);
    }
    const auto click = [](QWidget* target, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    };
    click(form.AlternativeLabel, {1, 1});   // a control of the window: no refresh
    EXPECT_EQ(grid->gridrows(), 4);
    click(&form, {2, 2});
    EXPECT_EQ(grid->gridrows(), 3);   // E3, a resource, left out
}

TEST_F(ResultWindows, NoSolutionShowsTheInformationPageAndOffersTheDiagnosis)
{
    tm.setelement(2, 2, 0);   // G2 is made by nobody: A is singular
    tm.setelement(2, 1, 0);
    tm.setelement(1, 2, 1);
    TInventoryResultsForm form(nullptr, itemfacts());
    form.showpage(form.InventoryTableTabSheet);
    user.answerbutton(DialogButton::cancel);
    form.FormClick();
    EXPECT_EQ(form.activepage(), form.InformationTabSheet);
    // What keeps the system from being solved stands in the question, as the Diagnosis lists it.
    EXPECT_EQ(user.shown.back().text,
              "Could not solve inventory. What keeps it from being solved:\n"
              "* flows that come from more than one process: economic flow [G1] g1 ([P1] and [P2])\n"
              "* flows without an entry in the system: economic flow [G2] g2\n"
              "Give diagnosis?");
}

// Cancel pressed while the inventory is inverted: the window says the calculation was cancelled
// and asks nothing, where it asked "Could not solve inventory. Give diagnosis?" as of a failure.
TEST_F(ResultWindows, ACancelledSolveSaysSoAndOffersNoDiagnosis)
{
    const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancelledProgress>(); });
    TInventoryResultsForm form(nullptr, itemfacts());
    form.showpage(form.InventoryTableTabSheet);
    form.FormClick();
    EXPECT_EQ(results->solved, 0);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
              std::vector<std::string>{"The inventory is not solved: the calculation was cancelled."});
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
    form.showpage(form.InformationTabSheet);
    form.FormClick();
    const std::string memo = form.InformationMemo->toPlainText().toStdString();
    EXPECT_NE(memo.find("* not solved\n* calculation cancelled"), std::string::npos);
}

// A3 asks for G3, which no process provides: the automatic cut-off leaves G3 without a row and
// A3's results are empty. The user is told once per calculation, when A3 is computed, and the
// information pages of both windows say it for A3.
TEST_F(ResultWindows, AnAlternativeOnAFlowNoProcessProvidesIsToldOnceAndItsInformationSaysSo)
{
    in.economicflows = 3;
    in.flowcutoff = {1, 1, 2};
    in.alternatives = 3;
    fm.setelement(3, 3, 1);
    WatchingUser watching;
    const ScopedUiServices watched(watching);
    const auto told = [&watching] { return watching.texts(ScriptedUiServices::Shown::warning).size(); };
    const std::string line = "economic flow [G3] g3 comes from no process: its demand is missing from the results";

    TInventoryResultsForm form(nullptr, itemfacts());
    // The box comes when the page shows what it explains, not over the progress window.
    watching.look = [&form] { return std::to_string(form.InventoryTableStringGrid->gridrows()) + " rows"; };
    form.alternative = 1;
    form.showpage(form.InventoryTableTabSheet);
    form.FormClick();
    form.NextAlternativeButton->click();
    EXPECT_EQ(form.InventoryTableStringGrid->celltext(2, 2), "3");   // A2: one G2 of P2 emits 3 E2
    EXPECT_EQ(told(), 0U);
    form.NextAlternativeButton->click();
    ASSERT_EQ(told(), 1U);
    EXPECT_NE(watching.texts(ScriptedUiServices::Shown::warning)[0].find(
                  "* alternative [A3] a3: economic flow [G3] g3 comes from no process\n"),
              std::string::npos);
    EXPECT_EQ(watching.log, std::vector<std::string>{"warning over: 1 rows"});   // A3's table, with nothing to list, not A2's

    form.showpage(form.InformationTabSheet);
    form.FormClick();
    EXPECT_NE(memotext(form.InformationMemo).find("* alternative solved: [A3] a3\n* " + line + "\n"), std::string::npos);
    savescreenshot(form, "noproducerinformation.png");
    form.showpage(form.InventoryTableTabSheet);
    form.PreviousAlternativeButton->click();
    form.NextAlternativeButton->click();
    form.FormClick();
    EXPECT_EQ(told(), 1U);   // the same calculation, refreshed
    form.showpage(form.InformationTabSheet);
    form.CalculateButton->click();
    EXPECT_EQ(told(), 2U);   // Calculate: a new one

    TImpactAssessmentResultsForm impact(nullptr, itemfacts());
    impact.alternative = 3;
    impact.showpage(impact.InformationTabSheet);
    impact.FormClick();
    EXPECT_EQ(told(), 3U);   // the window dimensions the system anew
    EXPECT_NE(memotext(impact.InformationMemo).find("Alternative solved: [A3] a3\nE" + line.substr(1)), std::string::npos);
    EXPECT_EQ(watching.pending(), 0u);
}

TEST_F(ResultWindows, InvertedUnderPartialCompletenessLeavesTheOptionAsItWas)
{
    TInventoryResultsForm form(nullptr, itemfacts());
    form.showpage(form.MatricesTabSheet);
    form.FormClick();
    form.Matrices.TransformationComboBox->setCurrentIndex(variety::inverted);
    form.FormClick();
    EXPECT_EQ(form.Matrices.MatricesStringGrid->celltext(1, 2), "0.5");   // inverse of A, row P2
    EXPECT_FALSE(projectdata->completeness);

    // A solve that throws puts the option back too.
    results->clear();
    results->fullinverse = false;
    {
        const ScopedHook<ProgressFactory> failing(setprogressfactory,
                                                  [] { return std::make_unique<FailingProgress>(); });
        EXPECT_THROW(form.FormClick(), EInvalidOp);
    }
    EXPECT_FALSE(projectdata->completeness);
    EXPECT_EQ(results->solved, 0);
}

// Regression: the scaled intensity matrix took only the scaling preparation, so under partial
// completeness it showed an intensity matrix that was never built: every cell empty.
TEST_F(ResultWindows, ScaledIntensityMatrixBuildsTheIntensityMatrixFirst)
{
    TInventoryResultsForm form(nullptr, itemfacts());
    form.showpage(form.MatricesTabSheet);
    form.FormClick();
    form.Matrices.TransformationComboBox->setCurrentIndex(variety::scaled);
    form.FormClick();   // the scaled technology matrix: solved, no intensity matrix
    form.Matrices.MatrixComboBox->setCurrentIndex(3);   // "Intensity matrix", the variety kept
    form.FormClick();
    ASSERT_EQ(str(form.Matrices.TransformationComboBox->currentText()), "Scaled");
    // M = B x inverse(A): E1 row (2.5, 1); times f = (1, 0); the last column g(E1) = 2.5.
    const StringGrid* grid = form.Matrices.MatricesStringGrid;
    EXPECT_EQ(grid->celltext(0, 1), "[E1]");
    EXPECT_EQ(grid->celltext(1, 1), "2.5");
    EXPECT_EQ(grid->celltext(2, 1), "");
    EXPECT_EQ(grid->celltext(3, 1), "2.5");
    EXPECT_EQ(grid->celltext(1, 2), "1.5");   // E2: 3 x 0.5
    EXPECT_FALSE(projectdata->completeness);
}

TEST_F(ResultWindows, AShowingInventoryWindowIsKnownToTheDiagnosisCommand)
{
    EXPECT_EQ(inventoryresultsform, nullptr);
    {
        TInventoryResultsForm form(nullptr, itemfacts());
        form.setAttribute(Qt::WA_DontShowOnScreen, true);
        form.show();
        EXPECT_EQ(inventoryresultsform, &form);
        form.hide();
        EXPECT_EQ(inventoryresultsform, nullptr);
        form.show();
        EXPECT_EQ(inventoryresultsform, &form);
    }
    EXPECT_EQ(inventoryresultsform, nullptr);   // freed while showing
}

TEST_F(ResultWindows, InvertedOnALargeSystemAsksFirst)
{
    constexpr std::uint32_t n = 5001;   // just above the dense-inverse limit
    lists(n, 1, n);
    for (std::uint32_t i = 1; i <= n; ++i) tm.setelement(i, i, 1);
    TInventoryResultsForm form(nullptr, itemfacts());
    form.showpage(form.MatricesTabSheet);
    form.FormClick();
    form.Matrices.TransformationComboBox->setCurrentIndex(variety::inverted);
    user.answerbutton(DialogButton::cancel);
    form.FormClick();
    const std::vector<std::string> questions = user.texts(ScriptedUiServices::Shown::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind("The inverse of the technology matrix (5001 x 5001) needs about 95.4 MB", 0), 0u);
    EXPECT_EQ(form.Matrices.TransformationComboBox->currentIndex(), variety::original);
    // The original matrix is shown through the grid's cell source: the widget holds no cells.
    EXPECT_EQ(form.Matrices.MatricesStringGrid->gridrows(), static_cast<int>(n) + 1);
    EXPECT_LE(form.Matrices.MatricesStringGrid->griddata().RowCount(), 1);
    EXPECT_EQ(form.Matrices.MatricesStringGrid->celltext(4000, 4000), "1");
}

TEST_F(ResultWindows, ContributionsHandsOverTheRowShownAfterSorting)
{
    ContributionPreset asked;
    asked.level = 0;
    ResultWindowHooks hooks;
    hooks.contributionanalysis = [&asked](const ContributionPreset& p) { asked = p; };
    const ScopedHook<ResultWindowHooks> handoffs(setresultwindowhooks, hooks);
    TImpactAssessmentResultsForm form(nullptr, itemfacts());
    impactresultsdetails = true;
    form.FormClick();
    form.griddoubleclick(form.CharacterisationStringGrid, 2, 0);   // by value: C2 (1.25) first
    form.griddoubleclick(form.CharacterisationStringGrid, 1, 1);
    EXPECT_EQ(asked.level, 3);
    EXPECT_EQ(asked.category, 2u);
}

TEST_F(ResultWindows, ImpactWindowFillsEveryPageAndPrintsTheClassification)
{
    TImpactAssessmentResultsForm form(nullptr, itemfacts());
    impactresultsdetails = true;
    form.FormClick();
    EXPECT_EQ(form.activepage(), form.CharacterisationTabSheet);
    EXPECT_EQ(form.CharacterisationStringGrid->celltext(2, 1), "5.5");
    savescreenshot(form, "impactresults.png");

    form.showpage(form.NormalisationTabSheet);
    form.UnitRadioGroup->button(1)->click();   // per day
    EXPECT_EQ(form.NormalisationStringGrid->celltext(2, 1), "201");
    EXPECT_EQ(form.NormalisationStringGrid->celltext(3, 1), "day");
    EXPECT_EQ(sessionsettings->timeunit, 2);
    EXPECT_TRUE(form.GraphButton->isEnabled());

    form.showpage(form.WeightingTabSheet);
    form.FormClick();
    EXPECT_EQ(form.WeightingStringGrid->celltext(1, 1), "Weighted index");
    EXPECT_EQ(form.WeightingStringGrid->celltext(2, 1), "429");

    form.showpage(form.ClassificationTabSheet);
    form.FormClick();
    EXPECT_EQ(form.CategoryComboBox->count(), 5);
    EXPECT_EQ(form.ClassificationStringGrid->gridrows(), 3);   // C1 covers E1 and E2
    EXPECT_EQ(printtofile(form), "Alternative = [A1] a1\nCategory = [C1] c1\n"
                                 "Label\tEnvironmental flow\tValue\tUnit\n[E1]\te1\t2.5\tkg\n[E2]\te2\t1.5\tkg\n\n");
    form.NextCategoryButton->click();
    EXPECT_EQ(form.ClassificationStringGrid->gridrows(), 2);

    form.showpage(form.InformationTabSheet);
    form.FormClick();
    EXPECT_EQ(memotext(form.InformationMemo).rfind("Number of categories: 0\n", 0), 0u);   // the project's list is empty

    form.showpage(form.MatricesTabSheet);
    form.FormClick();
    EXPECT_EQ(form.Matrices.MatricesStringGrid->celltext(2, 1), "2");   // Q(C1, E2)
}

// F1 in either result window opens the page of the tab that shows, wherever the keyboard is.
TEST_F(ResultWindows, F1OpensThePageOfTheTabThatShows)
{
    const testfiles::HelpFolder help;
    struct Case { bool impact; QWidget* ResultsFormBase::*tab; const char* page; };
    using I = TInventoryResultsForm;
    using A = TImpactAssessmentResultsForm;
    const auto inventorytab = [](QWidget* I::*tab) { return static_cast<QWidget* ResultsFormBase::*>(tab); };
    const auto impacttab = [](QWidget* A::*tab) { return static_cast<QWidget* ResultsFormBase::*>(tab); };
    const Case cases[] = {
        {false, inventorytab(&I::ScalingFactorsTabSheet), "inventorytable"},
        {false, inventorytab(&I::InventoryTableTabSheet), "inventorytable"},
        {false, &ResultsFormBase::InformationTabSheet, "inventoryinformation"},
        {false, inventorytab(&I::DiagnosisTabSheet), "inventoryinformation"},
        {false, inventorytab(&I::MatricesTabSheet), "inventoryinformation"},
        {true, impacttab(&A::ClassificationTabSheet), "classification"},
        {true, impacttab(&A::CharacterisationTabSheet), "characterisation"},
        {true, impacttab(&A::NormalisationTabSheet), "normalisationresults"},
        {true, impacttab(&A::WeightingTabSheet), "weightingresults"},
        {true, &ResultsFormBase::InformationTabSheet, "impactinformation"},
        {true, impacttab(&A::MatricesTabSheet), "impactinformation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::unique_ptr<ResultsFormBase> form;
        if (c.impact)
            form = std::make_unique<A>(nullptr, itemfacts());
        else
            form = std::make_unique<I>(nullptr, itemfacts());
        QWidget* tab = (*form).*c.tab;
        form->showpage(tab);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(form->activepage(), tab);
        EXPECT_EQ(testfiles::pressF1(user), help.page(c.page));
        // Also with the keyboard on the tabs themselves, outside the page.
        form->PageControl->tabBar()->setFocus();
        EXPECT_EQ(testfiles::pressF1(user), help.page(c.page));
    }
}

// C2 without a normalisation value: its row is "undefined" and cannot be decomposed; the
// normalisation page hands its uncertainties to level 4; "Family ..." keeps a family.
TEST_F(ResultWindows, NormalisationRowsUncertaintiesAndFamilyOfTheImpactWindow)
{
    in.familytotals = {10, 0};
    totaldata->totmatrixunc.setelement(1, 1, 0.5F);   // only the totals are uncertain
    int uncertaintylevel = 0;
    ResultWindowHooks hooks;
    hooks.uncertaintyanalysis = [&uncertaintylevel](int level, std::uint32_t) { uncertaintylevel = level; };
    const ScopedHook<ResultWindowHooks> handoffs(setresultwindowhooks, hooks);
    {
        TImpactAssessmentResultsForm form(nullptr, itemfacts());
        form.showpage(form.NormalisationTabSheet);
        form.FormClick();
        EXPECT_EQ(form.NormalisationStringGrid->celltext(2, 2), "undefined");
        EXPECT_EQ(form.NormalisationStringGrid->celltext(3, 2), "");
        form.NormalisationStringGrid->griddata().Row = 2;
        form.NormalisationStringGridClick();
        EXPECT_FALSE(form.NormalisationContributionsButton->isEnabled());
        form.NormalisationStringGrid->griddata().Row = 1;
        form.NormalisationStringGridClick();
        EXPECT_TRUE(form.NormalisationContributionsButton->isEnabled());

        EXPECT_FALSE(form.CharacterisationUncertaintiesButton->isEnabled());
        ASSERT_TRUE(form.NormalisationUncertaintiesButton->isEnabled());
        form.NormalisationUncertaintiesButton->click();
        EXPECT_EQ(uncertaintylevel, 4);

        bool nofamilyenabled = true;
        whenmodal([&nofamilyenabled](QWidget* modal) {
            auto* dialog = qobject_cast<TSelectFamilyForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            nofamilyenabled = dialog->NoFamilyCheckBox->isEnabled();
            dialog->CancelButton->click();
        });
        form.FamilyButtonClick();
        EXPECT_FALSE(nofamilyenabled);
    }
}

// Regression: the graph read its numbers back from the grid, so with the digits setting 0 (texts
// "+" and "-") it failed with a conversion error instead of drawing.
TEST_F(ResultWindows, NormalisationGraphDrawsFromTheNumbersAtZeroDigits)
{
    int charts = 0;
    const ScopedHook<ChartWindow> chart(setchartwindow,
                                        [&charts](const std::string&, const ChartDrawing&) { ++charts; });
    const ScopedValue nodigits(digits, 0);
    TImpactAssessmentResultsForm form(nullptr, itemfacts());
    form.showpage(form.NormalisationTabSheet);
    form.FormClick();
    EXPECT_EQ(form.NormalisationStringGrid->celltext(2, 1), "+");
    form.GraphButton->click();
    EXPECT_EQ(charts, 1);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

TEST_F(ResultWindows, SelectFamilyWithNoFamilyAndWithoutFamilies)
{
    {
        TSelectFamilyForm dialog;
        EXPECT_EQ(imageindex(&dialog), 14);                   // the families' picture
        EXPECT_TRUE(dialog.NoFamilyCheckBox->isChecked());   // no current family
        EXPECT_FALSE(dialog.FamilyListBox->isEnabled());     // and no families
        dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().toImage().save(testpicture("selectfamily.png"), "PNG"));
    }
    families->insertitem(1);
    families->insertitem(2);
    familydata->currentfamily = 2;
    status->modified = false;
    TSelectFamilyForm dialog;
    EXPECT_EQ(dialog.FamilyListBox->currentRow(), 1);
    EXPECT_TRUE(dialog.FamilyListBox->isEnabled());
    dialog.NoFamilyCheckBox->click();
    EXPECT_FALSE(dialog.FamilyListBox->isEnabled());
    dialog.OKButton->click();
    EXPECT_EQ(familydata->currentfamily, 0);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}


// Whether every cell of a numeric, unit or label column is drawn whole: the grid's rule for
// every grid of the program.
void expectwholecells(const StringGrid* grid)
{
    for (int c = 0; c < grid->gridcols(); ++c) {
        const std::string heading = grid->celltext(c, 0);
        if (heading != "Label" && heading != "Unit" && heading.rfind("Value", 0) != 0) continue;
        const int width = c == 0 ? grid->verticalHeader()->width() : grid->columnWidth(c - 1);
        for (int r = 0; r < grid->gridrows(); ++r) {
            const QFontMetrics metrics(r == 0 || c == 0 ? grid->horizontalHeader()->font() : grid->font());
            EXPECT_LT(metrics.horizontalAdvance(qt(grid->celltext(c, r))), width) << grid->celltext(c, r);
        }
    }
}

// Ten emissions and resources from 1e-7 to 1e3 of one process, five categories with their units,
// at the default label width: every number, unit and label shows whole. The pictures stay in
// the folder of test pictures for a person to look at.
TEST_F(ResultWindows, ScreenshotsOfRealisticResultsShowEveryNumberAndUnitWhole)
{
    struct Flow {
        const char* name;
        const char* unit;
        float amount;
    };
    const Flow flows[] = {
        {"Carbon dioxide, fossil", "kg", 1000}, {"Methane, fossil", "kg", 250.5F},
        {"Nitrogen oxides", "kg", 12.34F},      {"Sulfur dioxide", "kg", 1.5F},
        {"Particulates, < 2.5 um", "kg", 0.123F}, {"Ammonia", "kg", 0.0451F},
        {"Lead", "kg", 0.000451F},             {"Water, river", "m3", -3.2E-5F},
        {"Cadmium", "kg", 1.1E-6F},            {"Mercury", "kg", 1E-7F},
    };
    struct Category {
        const char* name;
        const char* unit;
    };
    const Category methods[] = {{"Climate change", "kg CO2 eq"}, {"Acidification", "mol H+ eq"},
                                {"Eutrophication, marine", "kg N eq"}, {"Particulate matter", "disease inc."},
                                {"Ozone depletion", "kg CFC11 eq"}};
    tm = Tnummatrix::createempty();
    im = Tnummatrix::createempty();
    fm = Tnummatrix::createempty();
    cm = Tnummatrix::createempty();
    lists(1, 10, 1, 1);
    tm.setelement(1, 1, 1);
    fm.setelement(1, 1, 1);
    for (std::int32_t i = 1; i <= 10; ++i) {
        const Flow& f = flows[i - 1];
        im.setelement(static_cast<std::uint32_t>(i), 1, f.amount);
        ItemFacts facts = ResultFixture::facts('E', i);
        facts.name = facts.fullname = f.name;
        facts.displayname = facts.label + " " + f.name;
        facts.unitname = f.unit;
        names[{'E', i}] = facts;
    }
    for (std::int32_t c = 1; c <= 5; ++c) {
        ItemFacts facts = ResultFixture::facts('C', c);
        facts.name = facts.fullname = methods[c - 1].name;
        facts.displayname = facts.label + " " + methods[c - 1].name;
        facts.unitname = methods[c - 1].unit;
        names[{'C', c}] = facts;
    }
    in.categories = 5;
    struct Factor {
        std::uint32_t category, flow;
        float factor;
    };
    for (const Factor& f : {Factor{1, 1, 1}, Factor{1, 2, 29.7F}, Factor{2, 3, 0.74F}, Factor{2, 4, 1.31F},
                            Factor{3, 3, 0.389F}, Factor{3, 6, 0.092F}, Factor{4, 5, 6.3E-4F}, Factor{5, 10, 1.2E-3F}})
        cm.setelement(f.category, f.flow, f.factor);
    in.categoryselected = {1, 1, 1, 1, 1};
    in.familytotals = {7.9E12F, 3.8E11F, 1.9E11F, 4.3E5F, 0};
    in.familyweights = {0.21F, 0.062F, 0.03F, 0.09F, 0.063F};
    names[{'A', 1}].displayname = "[A1] 1 kWh electricity, low voltage";
    names[{'P', 1}].displayname = "[P1] electricity production, hard coal";
    programsettings->labelwidth = 40;   // the default

    TInventoryResultsForm inventory(nullptr, itemfacts());
    inventory.resize(900, 520);
    inventory.showpage(inventory.InventoryTableTabSheet);
    inventory.FormClick();
    ASSERT_EQ(inventory.InventoryTableStringGrid->gridrows(), 11);
    expectwholecells(inventory.InventoryTableStringGrid);
    EXPECT_TRUE(inventory.screenshot().save(testpicture("kavla-inventoryresults.png"), "PNG"));

    TImpactAssessmentResultsForm impact(nullptr, itemfacts());
    impact.resize(900, 520);
    impact.FormClick();
    ASSERT_EQ(impact.CharacterisationStringGrid->gridrows(), 6);
    expectwholecells(impact.CharacterisationStringGrid);
    EXPECT_TRUE(impact.screenshot().save(testpicture("kavla-impactresults.png"), "PNG"));
    impact.showpage(impact.NormalisationTabSheet);
    impact.FormClick();
    expectwholecells(impact.NormalisationStringGrid);
    EXPECT_TRUE(impact.screenshot().save(testpicture("kavla-normalisation.png"), "PNG"));
}

}  // namespace
