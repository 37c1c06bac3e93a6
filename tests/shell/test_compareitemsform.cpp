// Compare items offscreen on the small steel project: the pages of the kind, item 2 chosen by its
// position whatever the names show, the details columns and the heading sort.
#include "shell/compareitemsform.h"

#include "tests/shell/itemmanagerfixture.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The fixture is the base class and so is built before the form and destroyed after it; the form
// therefore has the project around it for its whole life.
struct CompareForm : ItemManagerFixture {
    TCompareItemsForm form;

    // The kind and the first item have to be set before the window is drawn, as its title, pages
    // and grids follow from them.
    void show(char kind, std::int32_t item)
    {
        form.kind = kind;
        form.item1 = item;
        form.screenshot();
    }
};

}  // namespace

TEST_F(CompareForm, ItemTwoIsThePositionChosenEvenWithoutLabels)
{
    programsettings->includelabels = false;
    show('P', 1);
    EXPECT_EQ(str(form.windowTitle()), "Compare processes");
    EXPECT_EQ(str(form.Item1Edit->text()), "steel production");
    // Position 0 is item 1, so the window opens with the item compared to itself and the name row
    // shows "=".
    EXPECT_EQ(form.Item2ComboBox->currentIndex(), 0);
    EXPECT_EQ(form.activepage(), form.NameTabSheet);
    EXPECT_EQ(form.NameStringGrid->celltext(2, 1), "=");
    // The box counts from 0 and the items from 1, so position 2 gives item 3. With labels off the
    // text holds no number from which the item could be read.
    form.Item2ComboBox->setCurrentIndex(2);
    EXPECT_EQ(form.item2(), 3);
    EXPECT_EQ(form.NameStringGrid->celltext(3, 1), "scrap treatment");
    EXPECT_TRUE(form.PrintButton->isEnabled());
    EXPECT_TRUE(form.pagevisible(form.EnvironmentalFlowsTabSheet));
}

TEST_F(CompareForm, DetailsShowTheUncertaintiesAndAHeadingSortsItsColumn)
{
    programsettings->viewmode = 0;
    show('P', 1);
    form.Item2ComboBox->setCurrentIndex(1);
    form.showpage(form.EconomicFlowsTabSheet);
    form.FormClick();
    // Six columns without details; the button adds the two uncertainties and their comparison,
    // which makes nine.
    EXPECT_EQ(form.EconomicFlowsStringGrid->gridcols(), 6);
    form.DetailsButtonClick();
    EXPECT_EQ(form.EconomicFlowsStringGrid->gridcols(), 9);
    EXPECT_EQ(str(form.DetailsButton->text()), "^ Less");
    EXPECT_EQ(form.EconomicFlowsStringGrid->celltext(1, 1), "steel");
    // The arguments are column and then row, and row 0 holds the headings. Column 1 is the name,
    // so "electricity" moves ahead of "steel".
    form.griddoubleclick(form.EconomicFlowsStringGrid, 1, 0);   // by name: electricity first
    EXPECT_EQ(form.EconomicFlowsStringGrid->celltext(1, 1), "electricity");
    form.griddoubleclick(form.EconomicFlowsStringGrid, 0, 0);   // the top-left heading: built order
    EXPECT_EQ(form.EconomicFlowsStringGrid->celltext(1, 1), "steel");
    const QImage picture = form.screenshot();
    EXPECT_TRUE(picture.save(testpicture("compareitemsform.png"), "PNG"));
}

TEST_F(CompareForm, SimpleKindsShowOnlyTheirNames)
{
    show('K', 2);
    EXPECT_EQ(str(form.windowTitle()), "Compare classes");
    EXPECT_FALSE(form.pagevisible(form.EconomicFlowsTabSheet));
    EXPECT_FALSE(form.pagevisible(form.EnvironmentalFlowsTabSheet));
    // The headings and one field, the name, are all that a class has to compare.
    EXPECT_EQ(form.NameStringGrid->gridrows(), 2);
}
