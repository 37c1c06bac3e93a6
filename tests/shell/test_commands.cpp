// The command table: numbering, keys, the panels built from it and the hook registry.
#include "shell/commands.h"

#include "model/itemdata.h"
#include "model/processes.h"
#include "tests/app/demoproject.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Entries numbered 0 are passed over; the others must run 1, 2, 3 and so on in table order, so a
// gap, a repeat or a swap fails at the first entry out of step. A numbered command put in the
// middle shifts the numbers after it, and with them the 55 here and the number lists in the next
// two tests.
TEST(commandtable, NumbersEachCommandOnceInMenuOrder)
{
    int last = 0;
    for (const CommandSpec& spec : commandtable()) {
        if (spec.number == 0) continue;
        EXPECT_EQ(spec.number, last + 1) << spec.caption;
        last = spec.number;
        EXPECT_EQ(commandofnumber(spec.number), spec.cmd);
    }
    EXPECT_EQ(last, 55);
    // 0 and 56 lie just outside the range 1 to 55. The lookup has to throw for 0 although the
    // table may hold entries that carry this number.
    EXPECT_THROW(commandofnumber(0), std::exception);
    EXPECT_THROW(commandofnumber(56), std::exception);
}

TEST(commandtable, KeysAreUniqueAndOnlySixPlainLetters)
{
    std::set<std::string> keys;
    std::map<std::string, int> letters;
    for (const CommandSpec& spec : commandtable()) {
        const std::string key = spec.key;
        if (key.empty()) continue;
        // insert gives false in second when the key is already in the set, so a key shared by two
        // commands fails here and is printed. Commands without a key are skipped above, or the
        // second of them would count as a duplicate.
        EXPECT_TRUE(keys.insert(key).second) << key;
        // Length is the test for a plain letter: "F11" and "Ctrl+0" are longer than one character
        // and stay out of the map.
        if (key.size() == 1) letters[key] = spec.number;
    }
    const std::map<std::string, int> expected{{"A", 12}, {"P", 15}, {"I", 16}, {"C", 22}, {"F", 23}, {"T", 28}};
    EXPECT_EQ(letters, expected);
    EXPECT_STREQ(commandspec(Cmd::programoptions).key, "F11");
    EXPECT_STREQ(commandspec(Cmd::inventorytable).key, "Ctrl+Alt+I");
    EXPECT_STREQ(commandspec(Cmd::decreasedigits).key, "Ctrl+0");
}

TEST(commandtable, RefreshesTheMainWindowExceptAfterResultsAnalysesOptionsAndSmallCommands)
{
    std::set<int> without;
    for (const CommandSpec& spec : commandtable())
        if (spec.number != 0 && !spec.refreshafter) without.insert(spec.number);
    // The sets are compared whole, so a command that loses its refresh fails here just as one that
    // gains it.
    const std::set<int> expected{6, 11, 26, 27, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 47,
                                 48, 49, 50, 51, 52, 53, 54, 55};
    EXPECT_EQ(without, expected);
}

TEST(commandtable, EveryButtonAndIsoItemStandsOnceInItsPanel)
{
    // A multiset keeps repeats: a button placed in two groups counts 2 below and fails against the
    // expected 1, which a plain set would hide.
    std::multiset<Cmd> buttons;
    for (const PanelGroupSpec& group : classicpanel())
        for (const Cmd c : group.buttons) {
            buttons.insert(c);
            EXPECT_STRNE(commandspec(c).button.caption, "") << commandspec(c).caption;
        }
    std::multiset<Cmd> isoitems;
    for (const IsoLabelSpec& label : isopanel())
        for (const Cmd c : label.popup)
            if (c != Cmd::count) {
                // A popup list can also hold Cmd::count, which is no command; it is passed over so
                // that it is not looked up in the table.
                isoitems.insert(c);
                EXPECT_STRNE(commandspec(c).iso, "") << commandspec(c).caption;
            }
    // The opposite direction: a command whose caption is not empty must stand in a panel exactly
    // once, one with an empty caption not at all. The star reads the first character, which is
    // zero for an empty text.
    for (const CommandSpec& spec : commandtable()) {
        EXPECT_EQ(buttons.count(spec.cmd), *spec.button.caption ? 1U : 0U) << spec.caption;
        EXPECT_EQ(isoitems.count(spec.cmd), *spec.iso ? 1U : 0U) << spec.caption;
    }
    EXPECT_EQ(isolabelspec(IsoLabel::inventoryresults).direct, Cmd::inventorytable);
}

TEST(commandtable, PresetsOfTheWindowsTheCommandsOpen)
{
    EXPECT_EQ(commandspec(Cmd::alternativeeditor).preset.kind, 'A');
    EXPECT_EQ(commandspec(Cmd::alternativeeditor).preset.index, 1);
    EXPECT_EQ(commandspec(Cmd::manageitems).preset.kind, 'G');
    // The preset holds a rule for the alternative and not its number; startalternative, tested
    // further down, turns the rule into a number from the project as it is at that moment.
    EXPECT_EQ(commandspec(Cmd::inventorytable).preset.alternative, StartAlternative::currentorone);
    EXPECT_STREQ(commandspec(Cmd::inventoryinformation).preset.tab, "In&formation");
    EXPECT_EQ(commandspec(Cmd::weightingresults).preset.secondfield, 1);
    const std::array<std::int8_t, 5> uncertainty{0, 0, 0, 1, -1};
    EXPECT_EQ(commandspec(Cmd::uncertainty).preset.selectors, uncertainty);
    EXPECT_STREQ(commandspec(Cmd::discernibility).preset.tab, "&Inventory analysis");
    EXPECT_EQ(commandspec(Cmd::exportdata).preset.alternative, StartAlternative::zero);
}

TEST(setcommandhook, RunsTheRegisteredHookWithThePresetAndPutsTheOldOneBack)
{
    // Needs a registry in which no earlier test left a hook for this command. Running a command
    // without a hook is no error: the call just gives false.
    EXPECT_FALSE(hascommandhook(Cmd::cutoff));
    EXPECT_FALSE(runcommandhook(Cmd::cutoff, {}));
    char seen = 0;
    {
        // The hook writes to seen by reference, so seen is declared outside the block and outlives
        // the hook. The end of the block takes the hook away again, which the last line relies on.
        const ScopedCommandHook hook(Cmd::cutoff, [&seen](const CommandPreset& p) { seen = p.kind; });
        EXPECT_TRUE(hascommandhook(Cmd::cutoff));
        EXPECT_TRUE(runcommandhook(Cmd::cutoff, {'E'}));
        EXPECT_EQ(seen, 'E');
    }
    EXPECT_FALSE(hascommandhook(Cmd::cutoff));
}

// The rank among the selected alternatives counts only the selected ones before it; an
// unselected or missing current alternative gives 1.
TEST(currentalternativeor1, RanksTheCurrentAmongTheSelectedAlternativesElseOne)
{
    InstalledProject p;
    demo::addnames(*alternatives, {"a", "b", "c", "d", "e"});
    // The items count from 0 but currentalternative counts from 1, so these two lines unselect
    // alternatives 1 and 3 and leave 2, 4 and 5 selected.
    alternatives->items[0].active = 0;
    alternatives->items[2].active = 0;
    struct Case {
        std::int32_t current;
        std::uint32_t expected;
    };
    // Of the selected 2, 4 and 5, alternative 2 ranks 1, 4 ranks 2 and 5 ranks 3. The other cases
    // fall back to 1: 0 is no alternative, 1 and 3 are unselected, and 6 lies past the end of the
    // list.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{5, 3}, Case{6, 1}}) {
        alternativedata->currentalternative = c.current;
        EXPECT_EQ(currentalternativeor1(), c.expected) << c.current;
        EXPECT_EQ(startalternative(StartAlternative::currentorone), c.expected) << c.current;
    }
    alternatives->items[3].active = 0;   // the list as it stands now
    alternativedata->currentalternative = 5;
    // Only 2 and 5 are still selected, so 5 moves from rank 3 to rank 2: the rank is worked out at
    // the call and not kept.
    EXPECT_EQ(currentalternativeor1(), 2U);
    EXPECT_EQ(startalternative(StartAlternative::zero), 0U);
}

TEST(faqaddress, ReplacesTheFirstIndexOnly)
{
    // The "index" after the question mark has to survive, so replacing all occurrences would fail;
    // an address without the word comes back as it was.
    EXPECT_EQ(faqaddress("https://example.org/index.html?index"), "https://example.org/faq.html?index");
    EXPECT_EQ(faqaddress("https://example.org/"), "https://example.org/");
}

}  // namespace
