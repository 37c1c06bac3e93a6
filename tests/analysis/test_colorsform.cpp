// The "Colors" dialog offscreen: Add through the item selection, the list of one colour,
// Delete Selected and Delete All.
#include "analysis/colorsform.h"

#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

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
        colours = FlowchartColours::forlists(processes->count, economicflows->count, stages->count);
    }
    std::vector<std::string> listed(const TColorsForm& form) const
    {
        std::vector<std::string> items;
        const GridData& g = form.ColorStringGrid->griddata();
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
    std::vector<char> asked;
    std::vector<std::int32_t> answers = {3, 2, 0};
    const ScopedHook<SelectItemHook> select(setselectitemhook, [&](char kind) {
        asked.push_back(kind);
        const std::int32_t a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    colours.setcode('S', 1, 1);   // no control sets a stage colour; it is listed all the same
    TColorsForm form(nullptr, colours);
    form.screenshot();
    EXPECT_EQ(form.code(), 1u);   // "Red"
    form.AddProcessButton->click();
    form.AddEconomicFlowButton->click();
    form.AddProcessButton->click();   // nothing chosen
    EXPECT_EQ(asked, (std::vector<char>{'P', 'G', 'P'}));
    EXPECT_EQ(listed(form).size(), 3u);
    EXPECT_EQ(colours.code('P', 3), 1u);
    EXPECT_EQ(colours.code('G', 2), 1u);
    EXPECT_TRUE(form.screenshot().save("/tmp/structural_colors.png", "PNG"));

    form.ColorRadioGroup->button(1)->click();   // "Blue": nothing yet
    EXPECT_TRUE(listed(form).empty());
    form.ColorRadioGroup->button(0)->click();

    form.ColorStringGrid->griddata().Row = 1;   // the process
    form.DeleteSelectedButton->click();
    EXPECT_EQ(colours.code('P', 3), 0u);
    EXPECT_EQ(listed(form).size(), 2u);
    form.DeleteAllButton->click();
    EXPECT_EQ(colours.code('G', 2), 0u);
    EXPECT_EQ(colours.code('S', 1), 1u);   // stage colours stay
    EXPECT_EQ(listed(form).size(), 1u);
}

TEST_F(ColoursDialog, WithoutTheDataEditorsDialogTheItemIsChosenFromTheDisplayNames)
{
    user.answerchoice(2);
    EXPECT_EQ(selectitem('P'), 2);
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].kind, ScriptedUiServices::Shown::choice);
    user.answercancel();
    EXPECT_EQ(selectitem('G'), 0);
}
