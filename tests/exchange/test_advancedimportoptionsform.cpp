// The advanced import options offscreen: the controls show the options and give them back
// unchanged, every control reads back into its own field, and the program's decimal
// separator never follows the import's.
#include "exchange/advancedimportoptionsform.h"

#include "tests/exchange/exchangefixture.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(TAdvancedImportOptionsForm, ShownAndClosedUnchangedLeavesEveryOption)
{
    ExchangeProject p;
    ImportOptions options;
    options.override = overridemode::onlyzeros;
    // The tolerance is a sum of bit values: 1 + 8 must come back as 9 below.
    options.tolerance = 1 + 8;
    // The empty entry stands between two others, so a round trip that drops or moves blank entries
    // fails the comparison.
    options.zerostrings = {"n/a", "", "nd"};
    TAdvancedImportOptionsForm form;
    form.showoptions(options);
    ImportOptions back;
    // Emptied first, so that the strings compared below can only come from the form and not from
    // the defaults of a new ImportOptions.
    back.zerostrings.clear();
    form.readoptions(back);
    EXPECT_EQ(back.override, overridemode::onlyzeros);
    EXPECT_EQ(back.tolerance, 9);
    EXPECT_EQ(back.zerostrings, options.zerostrings);
    EXPECT_EQ(back.missingcodes, options.missingcodes);
    EXPECT_EQ(back.decimalseparator, '.');
    form.screenshot().save(testpicture("advancedimportoptions.png"));
}

TEST(TAdvancedImportOptionsForm, EachControlReadsBackIntoItsField)
{
    ExchangeProject p;
    TAdvancedImportOptionsForm form;
    form.showoptions(ImportOptions{});
    form.DecimalSeparatorComboBox->setCurrentIndex(1);
    // A click toggles, so the values expected below depend on the default options shown above;
    // changing a default changes them too.
    form.IgnoreCaseCheckBox->click();
    form.MissingXCheckBox->click();
    form.MatchCodesCheckBox->click();
    form.WasteContainsCheckBox->click();
    // One code per line: the two lines read back as the entries "?" and "-".
    form.MissingCodesMemo->setPlainText("?\n-");
    ImportOptions back;
    form.readoptions(back);
    EXPECT_EQ(back.decimalseparator, ',');
    EXPECT_EQ(back.tolerance, 1 + 2 + 8 + 16);
    EXPECT_FALSE(back.matchcodes);
    EXPECT_TRUE(back.wastecontains);
    EXPECT_EQ(back.missingcodes, (std::vector<std::string>{"?", "-"}));
    // The comma chosen above belongs to the import options alone; the program's global separator
    // must still be the point.
    EXPECT_EQ(DecimalSeparator, '.');
}

}  // namespace
