// Print project offscreen: the caption and Print follow the choices; a "No" section shows 0 .. 0
// while its choices keep From 1 To 0.
#include "shell/printprojectform.h"

#include "model/categories.h"
#include "model/processes.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/testpictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// One form is taken through a series of clicks, and the number in the caption is checked after
// them. Each step builds on the state left by the one before, so their order matters.
TEST(TPrintProjectForm, TheCaptionCountsTheItemsChosen)
{
    InstalledProject project;
    for (int k = 0; k < 3; ++k) alternatives->insertitem(alternatives->count + 1);
    for (int k = 0; k < 2; ++k) totals->insertitem(totals->count + 1);
    TPrintProjectForm form;
    // Fills the form from the project without showing a window, so the items have to be inserted
    // before it.
    form.FormClick();
    EXPECT_EQ(form.windowTitle().toStdString(), "Print project");
    EXPECT_FALSE(form.PrintButton->isEnabled());
    const auto& alternativesection = form.Sections[static_cast<std::size_t>(PrintSection::alternatives)];
    EXPECT_EQ(alternativesection.from->value(), 0);
    EXPECT_EQ(alternativesection.to->value(), 0);
    EXPECT_FALSE(alternativesection.newpage->isEnabled());
    EXPECT_FALSE(form.Sections[static_cast<std::size_t>(PrintSection::industries)].group->isEnabled());
    // Button 0 is "No", 1 is all and 2 is a selection. All three alternatives plus the project
    // information make 4 items.
    alternativesection.buttons->button(1)->click();
    form.WithProjectRadioButton->click();
    EXPECT_EQ(form.windowTitle().toStdString(), "Print project (4 items)");
    EXPECT_TRUE(form.PrintButton->isEnabled());
    const auto& totalsection = form.Sections[static_cast<std::size_t>(PrintSection::totals)];
    totalsection.buttons->button(2)->click();
    EXPECT_TRUE(totalsection.from->isEnabled());
    EXPECT_EQ(totalsection.to->value(), 2);
    // The selection began as 1..2. Starting at 2 leaves one total, so the count is 3 + 1 + 1 = 5.
    totalsection.from->setValue(2);
    EXPECT_EQ(form.windowTitle().toStdString(), "Print project (5 items)");
    alternativesection.buttons->button(0)->click();
    EXPECT_EQ(form.choices().sections[0].from, 1);
    EXPECT_EQ(form.choices().sections[0].to, 0);
    // With the alternatives off, the project information and one total remain.
    EXPECT_EQ(form.windowTitle().toStdString(), "Print project (2 items)");
    form.screenshot().save(testpicture("printproject.png"));
}

}  // namespace
