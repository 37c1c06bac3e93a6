// The cell rules of the importers: zero cells, missing codes, numbers in the import's own
// separator, "<EI-ID-" codes, the override decision, region suffixes and waste marking.
#include "exchange/importoptions.h"

#include "exchange/readingprogress.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "tests/exchange/exchangefixture.h"

#include <gtest/gtest.h>

namespace {

TEST(normalisezerocell, PlaceholdersOfTheDefaultsReadZeroAndOthersConvertOrFail)
{
    const ImportOptions options;
    struct Case { const char* cell; bool zero; };
    // The zero strings are matched with their letter case: "n/a" and "N/A" read zero but "N/a"
    // does not. A leading x in either case is enough, as "x12" shows, while a hyphen counts only
    // alone, so "--" is left to fail as a number.
    const Case cases[] = {{"", true},    {" ", true},    {"-", true},     {"x12", true}, {"#", true},
                          {"n/a", true}, {"N/A", true},  {"N/a", false},  {"X", true},   {"--", false},
                          {"12", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        std::string cell = c.cell;
        normalisezerocell(options, cell);
        // For a case marked false this proves only that the cell did not become "0"; what it holds
        // afterwards is not compared.
        EXPECT_EQ(cell == "0", c.zero);
    }
    EXPECT_EQ(importednumber(options, "n/a"), 0.0F);
    // The inner catch compares the message and then throws again. Without that second throw
    // EXPECT_THROW would see no exception and the test would fail even with the right text.
    EXPECT_THROW(
        {
            try {
                importednumber(options, "N/a");
            } catch (const EConvertError& e) {
                EXPECT_STREQ(e.what(), "'N/a' is not a valid floating point value");
                throw;
            }
        },
        EConvertError);
}

TEST(normalisezerocell, EachRuleFollowsItsOwnOption)
{
    ImportOptions options;
    options.emptyiszero = options.spaceiszero = options.xiszero = options.hypheniszero = false;
    // The assignment replaces the list, so "n/a" loses its meaning of zero and must fail below,
    // while "nd" gains it.
    options.zerostrings = {"nd"};
    for (const char* cell : {"", " ", "x1", "-"}) {
        SCOPED_TRACE(cell);
        EXPECT_THROW(importednumber(options, cell), EConvertError);
    }
    EXPECT_EQ(importednumber(options, "nd"), 0.0F);
    EXPECT_THROW(importednumber(options, "n/a"), EConvertError);
}

TEST(importednumber, ReadsInTheImportsSeparatorWithoutChangingTheProgramsOne)
{
    ExchangeProject p;
    ImportOptions options;
    options.decimalseparator = ',';
    EXPECT_EQ(importednumber(options, "1,5"), 1.5F);
    // Sign and exponent work beside the comma: -2,5 times 1000 gives -2500.
    EXPECT_EQ(importednumber(options, "-2,5e3"), -2500.0F);
    EXPECT_THROW(importednumber(options, "1.5"), EConvertError);
    // This comes after two readings that succeeded and one that threw, so the program's separator
    // has to be intact on both ways out.
    EXPECT_EQ(DecimalSeparator, '.');
    options.decimalseparator = '.';
    EXPECT_EQ(importednumber(options, "1.7e4"), 17000.0F);
    EXPECT_THROW(importednumber(options, "1,5"), EConvertError);
    EXPECT_THROW(importednumber(options, "1e999"), EConvertError);   // beyond a single
}

TEST(normalisemissingcode, HashAndTheMissingStringsGiveNoCodeAndXStaysByDefault)
{
    ImportOptions options;
    struct Case { const char* code; const char* after; };
    // By default only the "#" rule and the missing strings empty a code. "x 12-a" passes through
    // with its blank and hyphen, since cleaning it into a key is the work of normalisecode.
    const Case defaults[] = {{"#77", ""}, {"n/a", ""}, {"N/A", ""}, {"x 12-a", "x 12-a"}, {"12", "12"}};
    for (const Case& c : defaults) {
        SCOPED_TRACE(c.code);
        std::string code = c.code;
        normalisemissingcode(options, code);
        EXPECT_EQ(code, c.after);
    }
    // The code that stays is matched under its key: blanks and hyphens gone, upper case.
    EXPECT_EQ(normalisecode("x 12-a", options.tolerance), "X12A");
    // Assigning a single flag drops the default ones. The code beginning with x is now emptied,
    // and "#77", emptied above, stays as it is.
    options.tolerance = codeflag::xgivesnokey;
    std::string code = "x 12-a";
    normalisemissingcode(options, code);
    EXPECT_EQ(code, "");
    code = "#77";
    normalisemissingcode(options, code);
    EXPECT_EQ(code, "#77");
}

TEST(eiidnumber, ReadsTheNumberOfAnEcoinventCodeAndRefusesAnythingElse)
{
    EXPECT_EQ(eiidnumber("<EI-ID-1234>"), 1234);
    // A code without the "<EI-ID-" prefix is no error: the result 0 tells the caller that it is
    // not of this kind.
    EXPECT_EQ(eiidnumber("124-38-9"), 0);
    EXPECT_THROW(
        {
            try {
                eiidnumber("<EI-ID-12a>");
            } catch (const EConvertError& e) {
                // The message quotes only the part between the prefix and the closing bracket, not
                // the whole code.
                EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
                throw;
            }
        },
        EConvertError);
    EXPECT_THROW(eiidnumber("<EI-ID->"), EConvertError);
    // 99999999999 lies above 2147483647, the largest 32-bit integer, and is refused instead of
    // being cut down to some other number.
    EXPECT_THROW(eiidnumber("<EI-ID-99999999999>"), EConvertError);
}

TEST(mayoverridevalue, NeverFillsOnlyZerosAlwaysWarnsWhenAskedAndOnlyZerosReplacesAll)
{
    ScriptedUiServices user;
    ImportOptions options;
    struct Case { std::uint16_t mode; float existing; bool may; };
    // Even "never" may fill a value that is still 0, as nothing is lost by it. The mode 7 is none
    // of the three named ones and refuses even a zero.
    const Case cases[] = {{overridemode::never, 0, true},     {overridemode::never, 3, false},
                          {overridemode::always, 3, true},    {overridemode::onlyzeros, 3, true},
                          {overridemode::onlyzeros, 0, true}, {7, 0, false}};
    for (const Case& c : cases) {
        options.override = c.mode;
        EXPECT_EQ(mayoverridevalue(options, 5, c.existing, user), c.may) << c.mode << " over " << c.existing;
    }
    // None of the cases asked for a warning, so replacing the 3 was silent.
    EXPECT_TRUE(user.shown.empty());
    options.override = overridemode::always;
    options.overridewarning = true;
    EXPECT_TRUE(mayoverridevalue(options, 5, 0, user));
    EXPECT_TRUE(mayoverridevalue(options, 5, 3, user));
    options.override = overridemode::onlyzeros;
    EXPECT_TRUE(mayoverridevalue(options, 5, 3, user));
    // Three permitted calls leave one warning, that of "always" over 3. Replacing a 0 is not worth
    // one, and "onlyzeros" over 3 gives none either.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning), std::vector<std::string>{"Overriding existing value"});
}

TEST(extractregionsuffix, CutsATrailingRegionOnlyWhenRegionsAreNotIgnored)
{
    ExchangeProject p;
    ImportOptions options;
    std::string name = "CO2 [NL]";
    // Regions are ignored by default: the result is item 1, which stands for no region found, and
    // the name keeps its suffix.
    EXPECT_EQ(extractregionsuffix(options, name, nullptr), 1);
    EXPECT_EQ(name, "CO2 [NL]");

    options.ignoreregions = false;
    ReadingProgress reading;
    const std::int32_t nl = extractregionsuffix(options, name, &reading);
    // Only the bracketed part is cut. The blank before it stays, so a caller that needs a trimmed
    // name has to trim it.
    EXPECT_EQ(name, "CO2 ");
    EXPECT_EQ(regions->getname(nl), "NL");
    EXPECT_EQ(reading.counttext(CountLabel::regions), "Regions: 2");
    struct Case { const char* name; const char* after; bool region; };
    // The bracket must close the text, but needs no blank before it. An earlier closing bracket,
    // as in "a]b[c]", leaves the text whole.
    const Case cases[] = {{"CO2 [NL] air", "CO2 [NL] air", false}, {"steel[EU]", "steel", true},
                          {"a]b[c]", "a]b[c]", false},            {"no region", "no region", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.name;
        EXPECT_EQ(extractregionsuffix(options, text, nullptr) != 1, c.region);
        EXPECT_EQ(text, c.after);
    }
    std::string again = "N2O [NL]";
    EXPECT_EQ(extractregionsuffix(options, again, nullptr), nl);   // found, not added twice
}

TEST(wastekind, ClassBeginningWithWasteOrHoldingAKeywordWhenAsked)
{
    ExchangeProject p;
    // Item 1 of the list is left as the project has it; the cases below match it through "waste".
    // Items 2 and 3 add a second keyword and an empty one.
    programsettings->wastes.setelement(2, "scrap");
    programsettings->wastes.setelement(3, "");
    ImportOptions options;
    EXPECT_EQ(wastekind(options, "waste treatment"), 1);
    EXPECT_EQ(wastekind(options, "Waste treatment"), 0);
    // "scrap" is already in the list, but looking for keywords inside the class is off until
    // wastecontains is set.
    EXPECT_EQ(wastekind(options, "metal scrap"), 0);
    options.wastecontains = true;
    EXPECT_EQ(wastekind(options, "Waste treatment"), 0);   // letter case counts
    EXPECT_EQ(wastekind(options, "Hazardous waste"), 1);
    EXPECT_EQ(wastekind(options, "metal scrap"), 1);
    EXPECT_EQ(wastekind(options, "energy"), 0);            // the empty keyword marks nothing
    // With both rules off, the class that gave 1 at the start gives 0.
    options.wastebegin = false;
    options.wastecontains = false;
    EXPECT_EQ(wastekind(options, "waste treatment"), 0);
}

}  // namespace
