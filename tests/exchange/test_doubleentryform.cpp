// The window "Double entry" offscreen: the four lines, the preselected action and the unticked
// "&Don't ask again" each time it opens, the answer read back, and the Qt services asking
// through it once it is installed.
#include "exchange/doubleentryform.h"

#include "toolkit/qtuiservices.h"
#include "tests/toolkit/testpictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

DoubleEntryQuestion steelquestion()
{
    DoubleEntryQuestion q;
    q.item = "Process: steel; at plant";
    q.flow = "Environmental flow: carbon dioxide";
    q.existing = "Existing value: 2 kg";
    q.imported = "Imported value: -0.5 kg";
    return q;
}

TEST(TDoubleEntryForm, OpensWithTheNetValueAndGivesTheChoiceBack)
{
    for (int opening = 0; opening < 2; ++opening) {
        TDoubleEntryForm form;
        form.setquestion(steelquestion());
        EXPECT_EQ(form.FlowLabel->text(), "Environmental flow: carbon dioxide");
        EXPECT_EQ(form.ImportedLabel->text(), "Imported value: -0.5 kg");
        EXPECT_EQ(form.ActionButtons->checkedId(), 2);
        EXPECT_FALSE(form.NoRepeatCheckBox->isChecked());
        EXPECT_EQ(form.CloseButton->text(), "Close");
        if (opening == 0) form.screenshot().save(testpicture("doubleentryform.png"));
        form.ActionButtons->button(1)->click();
        form.NoRepeatCheckBox->click();
        DoubleEntryQuestion answer = steelquestion();
        form.takeanswer(answer);
        EXPECT_EQ(answer.action, 1);
        EXPECT_TRUE(answer.norepeat);
    }
}

TEST(QtUiServices, AsksTheDoubleEntryThroughTheInstalledWindow)
{
    int asked = 0;
    const DoubleEntryWindow before = setdoubleentrywindow([&](DoubleEntryQuestion& q) {
        ++asked;
        q.action = 0;
    });
    QtUiServices services;
    DoubleEntryQuestion q = steelquestion();
    services.askdoubleentry(q);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(q.action, 0);
    setdoubleentrywindow(before);
}

}  // namespace
