// The Select alternatives window offscreen: the buttons follow the selected row, a double click
// on a heading sorts and on a row selects, and twenty thousand alternatives show through the
// grid's model.
#include "shell/selectalternativesform.h"

#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Grid rows count the headings as row 0, while the model holds only the alternatives, so grid row
// 1 is model row 0.
void selectrow(StringGrid* grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row - 1, 0));
}

TEST(TSelectAlternativesForm, TheButtonsFollowTheRowAndDoubleClicksSortOrSelect)
{
    InstalledProject p;
    programsettings->viewmode = 2;
    programsettings->includesizes = true;
    programsettings->includelabels = false;
    programsettings->autowidth = true;
    demo::builddemoproject();
    // The sort column is static and outlasts a window, so the test sets it at the start and puts
    // it back at the end; otherwise another test could find its rows in a different order.
    TSelectAlternativesForm::sortcolumn = 0;
    TSelectAlternativesForm form;
    form.FormClick();
    // The title gives the number of alternatives and then the number selected; it becomes 2/1 when
    // one is unselected below.
    EXPECT_EQ(form.windowTitle(), "Select alternatives (2/2)");
    EXPECT_TRUE(form.AlternativeGroupBox->isVisibleTo(&form));   // a scientist's details
    StringGrid* grid = form.AlternativesStringGrid;
    // Two alternatives and the row of headings. The star in a heading marks the column sorted by.
    ASSERT_EQ(grid->gridrows(), 3);
    EXPECT_EQ(grid->celltext(0, 0), "Label *");
    selectrow(grid, 2);
    form.FormClick();
    EXPECT_EQ(form.rowalternative(), 2);
    EXPECT_EQ(form.SelectButton->text(), "Un&select");
    form.SelectReferenceButton->click();
    EXPECT_EQ(alternativedata->currentalternative, 2);
    EXPECT_EQ(grid->celltext(6, 2), "yes");
    EXPECT_FALSE(form.SelectReferenceButton->isEnabled());
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr)
        form.screenshot().save(testpicture("selectalternatives.png"));

    // Double-clicking the reference's row unselects it, and it is the reference no longer.
    form.AlternativesStringGridDblClick(1, 2);
    // The items vector counts from 0, so items[1] is [A2], the alternative of row 2. A current
    // alternative of 0 means that there is no reference.
    EXPECT_EQ(alternatives->items[1].active, 0);
    EXPECT_EQ(alternativedata->currentalternative, 0);
    EXPECT_EQ(form.windowTitle(), "Select alternatives (2/1)");

    form.AlternativesStringGridDblClick(5, 0);   // sort by "Selected": "-" before "yes"
    EXPECT_EQ(TSelectAlternativesForm::sortcolumn, 5);
    EXPECT_EQ(grid->celltext(5, 0), "Selected *");
    EXPECT_EQ(grid->celltext(0, 0), "Label");
    // [A2] is the unselected one, so sorting by "Selected" brings it up to row 1.
    EXPECT_EQ(grid->celltext(0, 1), "[A2]");
    selectrow(grid, 1);
    form.SelectButtonClick();   // the row's label decides, not its number
    // Row 1 now shows [A2]; taking the row number for the alternative would have changed [A1]
    // instead.
    EXPECT_EQ(alternatives->items[1].active, 1);
    TSelectAlternativesForm::sortcolumn = 0;
}

TEST(TSelectAlternativesForm, WithoutAlternativesOnlyTheHeadingsShow)
{
    InstalledProject p;
    TSelectAlternativesForm form;
    form.FormClick();
    // The row of headings remains even for an empty list, and each button that needs an
    // alternative is off.
    EXPECT_EQ(form.AlternativesStringGrid->gridrows(), 1);
    EXPECT_FALSE(form.SelectAllButton->isEnabled());
    EXPECT_FALSE(form.UnselectAllButton->isEnabled());
    EXPECT_FALSE(form.SelectButton->isEnabled());
}

TEST(TSelectAlternativesForm, ShowsTwentyThousandAlternativesThroughItsModel)
{
    InstalledProject p;
    const std::int32_t n = 20000;
    economicflows->insertitem(1);
    alternatives->setcapacity(n);
    for (std::int32_t a = 1; a <= n; ++a) alternatives->insertitem(a);
    // Each alternative gets its own number as its amount, so the text of the last row shows that
    // the model reached alternative 20000.
    for (std::int32_t a = 1; a <= n; ++a)
        alternativedata->fmatrix.setelement(1, static_cast<std::uint32_t>(a), static_cast<float>(a));
    TSelectAlternativesForm form;
    form.FormClick();
    EXPECT_TRUE(form.AlternativesStringGrid->lazy());
    // One row more than the alternatives, for the headings: 20001.
    EXPECT_EQ(form.AlternativesStringGrid->gridrows(), n + 1);
    EXPECT_EQ(form.AlternativesStringGrid->celltext(2, n), "20000");
}

}  // namespace
