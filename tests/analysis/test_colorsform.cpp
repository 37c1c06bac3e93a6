// The "Colors" dialog offscreen: Add through the data editors' "Select item", the list of one
// colour, Delete Selected and Delete All.
#include "analysis/colorsform.h"

#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "editors/smalldialogsform.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the Colors dialog on three processes, three economic flows and one stage, and checks the
// colour codes its buttons write. The form changes the fixture's own colours object, so the effect
// of a click can be read while the form exists. A code belongs to a kind letter and an item number
// from 1, and 0 means no colour; the grid shows the items that have the selected colour.
class ColoursDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::int32_t k = 1; k <= 3; ++k) {
            processes->insertitem(k);
            processes->items[static_cast<std::size_t>(k - 1)].name = "process " + std::to_string(k);
            economicflows->insertitem(k);
            economicflows->items[static_cast<std::size_t>(k - 1)].name = "flow " + std::to_string(k);
        }
        stages->insertitem(1);
        // Made from the lists' counts, so the lists must be filled first.
        colours = FlowchartColours::forlists(processes->count, economicflows->count, stages->count);
    }
    std::vector<std::string> listed(const TColorsForm& form) const
    {
        std::vector<std::string> items;
        const GridData& g = form.ColorStringGrid->griddata();
        // Row 0 is the heading, so an empty colour gives an empty list.
        for (int r = 1; r < g.RowCount(); ++r) items.push_back(g.Cells[0][r]);
        return items;
    }
    Tprojectdata project;
    FlowchartColours colours;
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(ColoursDialog, AddListsTheChosenItemsUnderTheirColourAndDeleteTakesThemOff)
{
    colours.setcode('S', 1, 1);   // no control sets a stage colour; it is listed all the same
    TColorsForm form(nullptr, colours);
    form.screenshot();
    EXPECT_EQ(form.code(), 1u);   // "Red"
    std::vector<std::string> captions;
    // The user picks entry `item` (from 1) in "Select item", or cancels for 0.
    const auto pick = [&captions](int item) {
        // Add opens a modal dialog and waits for it, so each pick is queued before the click that
        // it answers.
        QTimer::singleShot(0, [&captions, item] {
            auto* select = qobject_cast<TSelectItemForm*>(QApplication::activeModalWidget());
            if (select == nullptr) return;
            // Recorded before the choice is made, so a cancelled dialog counts too: three
            // captions, but two items added.
            captions.push_back(str(select->windowTitle()));
            if (item == 0) {
                select->reject();
                return;
            }
            // The combo box counts from 0: pick(3) sets index 2, which is process 3.
            select->ItemComboBox->setCurrentIndex(item - 1);
            select->accept();
        });
    };
    pick(3);
    form.AddProcessButton->click();
    pick(2);
    form.AddEconomicFlowButton->click();
    pick(0);
    form.AddProcessButton->click();
    EXPECT_EQ(captions.size(), 3u);
    // The order is processes, flows, stages, not the order of adding.
    EXPECT_EQ(listed(form), (std::vector<std::string>{processes->getdisplayname(3), economicflows->getdisplayname(2),
                                                      stages->getdisplayname(1)}));
    EXPECT_EQ(colours.code('P', 3), 1u);
    EXPECT_EQ(colours.code('G', 2), 1u);
    EXPECT_TRUE(form.screenshot().save(testpicture("structural_colors.png"), "PNG"));

    // Button ids count from 0 and colour codes from 1, so "Red" is button 0 with code 1.
    form.ColorRadioGroup->button(1)->click();   // "Blue": nothing yet
    EXPECT_TRUE(listed(form).empty());
    form.ColorRadioGroup->button(0)->click();

    // Row 1 is the first item under the heading, here process 3; Delete Selected acts on the
    // grid's current row.
    form.ColorStringGrid->griddata().Row = 1;   // the process
    form.DeleteSelectedButton->click();
    EXPECT_EQ(colours.code('P', 3), 0u);
    EXPECT_EQ(listed(form).size(), 2u);
    // Clears flow 2, the last item the buttons had added, so the list goes from two entries to the
    // stage alone.
    form.DeleteAllButton->click();
    EXPECT_EQ(colours.code('G', 2), 0u);
    EXPECT_EQ(colours.code('S', 1), 1u);   // stage colours stay
    EXPECT_EQ(listed(form).size(), 1u);
}
