// The main window's state as a function of the facts: each rule switches exactly the controls
// it names, the skill levels and the edition hide what they hide, and the status bar, the
// captions, the title and the block layout follow the project.
#include "shell/mainstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using enum Cmd;

// A project with everything: every command can run and every rule passes.
MainFacts fullfacts()
{
    // Fields not set here keep their defaults, and the cases below rely on those leaving every
    // rule passed: the commands available, normalisation and weighting in use, and a digit count
    // that can go both up and down.
    MainFacts f;
    // Two of each kind is the least that works here, because a single alternative already switches
    // the comparison commands off.
    f.counts.alternatives = f.counts.processes = f.counts.industries = f.counts.economicflows = f.counts.environmentalflows = 2;
    f.counts.categories = f.counts.totals = f.counts.families = 2;
    f.hascurrentfamily = true;
    f.currentfamilyname = "method A";
    f.selectedcategories = 2;
    f.hascurrentalternative = true;
    // keyuncertainty is a fact of its own: with uncertainty true and keyuncertainty false, only
    // the key issue controls go off.
    f.multifunctional = f.uncertainty = f.keyuncertainty = f.financialalternatives = true;
    // 2 is the level at which the skill rules hide nothing; 1 hides some controls and 0 hides
    // those and more.
    f.viewmode = 2;
    f.lastproject = "/home/user/demo.lca";
    f.projectname = "demo.lca";
    f.modified = true;
    return f;
}

// The handler text is the common key: controls() and the builders of expected sets both form their
// names through it, with a prefix to keep the menu item, button and ISO item of one command apart.
std::string name(Cmd c) { return commandspec(c).handler; }

// The controls of a state whose enabled (or visible) property reads `value`, by name.
std::set<std::string> controls(const MainState& s, bool ControlState::*property, bool value)
{
    std::set<std::string> found;
    // A menu item is read for every command, but a button or ISO item only where the table gives
    // it a non-empty text. The state arrays have a slot for each command, so a slot without a
    // control behind it must not be reported.
    for (const CommandSpec& spec : commandtable()) {
        const auto i = static_cast<std::size_t>(spec.cmd);
        if (s.menuitem[i].*property == value) found.insert("menu " + name(spec.cmd));
        if (*spec.button.caption && s.button[i].*property == value) found.insert("button " + name(spec.cmd));
        if (*spec.iso && s.isoitem[i].*property == value) found.insert("iso " + name(spec.cmd));
    }
    // Whole menus share the "menu " prefix with the items but go by caption, ampersand included,
    // so changing a caption in the table also means changing the expected names.
    for (const MenuSpec& m : menutable())
        if (s.menu[static_cast<std::size_t>(m.menu)].*property == value) found.insert(std::string("menu ") + m.caption);
    for (const IsoLabelSpec& l : isopanel())
        if (s.isolabel[static_cast<std::size_t>(l.label)].*property == value)
            found.insert("label " + std::to_string(static_cast<int>(l.label)));
    // The number is the plain index, and client() makes the same name by casting a ClientButton,
    // so the enumerators have to match the positions in clientbutton.
    for (std::size_t b = 0; b < clientbuttoncount; ++b)
        if (s.clientbutton[b].*property == value) found.insert("client " + std::to_string(b));
    return found;
}

// The controls whose property the change of facts switches off (on, when `on`).
std::set<std::string> switched(const std::function<void(MainFacts&)>& change, bool ControlState::*property,
                               bool on = false)
{
    MainFacts f = fullfacts();
    // The first set holds the controls that start in the opposite state, the second those that end
    // in the wanted one. With `on` false that is enabled before and disabled after; a control
    // already disabled under the full facts is in neither result.
    const std::set<std::string> before = controls(computemainstate(f), property, !on);
    change(f);
    const std::set<std::string> after = controls(computemainstate(f), property, on);
    std::set<std::string> both;
    // set_intersection needs both inputs sorted, which the sets guarantee, and it yields ascending
    // names, so end() is a fitting insertion hint.
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(), std::inserter(both, both.end()));
    return both;
}

// Menu item, button and ISO item of a command, as far as it has them.
std::vector<std::string> all(Cmd c)
{
    // Uses the same two conditions as controls(), so an expected set never names a button or ISO
    // item that the scan leaves out.
    std::vector<std::string> names{"menu " + name(c)};
    if (*commandspec(c).button.caption) names.push_back("button " + name(c));
    if (*commandspec(c).iso) names.push_back("iso " + name(c));
    return names;
}

// Flattens the groups into one set, so order does not matter and a name given twice counts once.
std::set<std::string> expect(std::initializer_list<std::vector<std::string>> groups)
{
    std::set<std::string> names;
    for (const auto& g : groups) names.insert(g.begin(), g.end());
    return names;
}

std::vector<std::string> label(IsoLabel l) { return {"label " + std::to_string(static_cast<int>(l))}; }
std::vector<std::string> client(ClientButton b) { return {"client " + std::to_string(static_cast<int>(b))}; }
std::vector<std::string> menuitem(Cmd c) { return {"menu " + name(c)}; }
// Unlike all(), this does not consult the table: it names both controls outright and leaves a
// button out, so a button that switched too would fail the comparison.
std::vector<std::string> menuandiso(Cmd c) { return {"menu " + name(c), "iso " + name(c)}; }

TEST(computemainstate, EachRuleDisablesExactlyTheControlsItNames)
{
    // The structural command is listed without its menu item: if that went off together with its
    // button and ISO item, the case would fail.
    const auto interpretation = expect({{"menu Interpre&tation"}, label(IsoLabel::interpretationresults),
                                        all(contribution), all(uncertainty), all(keyissue), all(perturbation),
                                        all(comparative), client(ClientButton::comparechains),
                                        client(ClientButton::calculateindicator), all(ecoefficiency),
                                        all(discernibility), {"button " + name(structural), "iso " + name(structural)}});
    // Shared by two cases. With no categories selected, categoryselection is taken out again,
    // because that command has to stay usable for selecting some.
    const auto nofamily = expect({menuitem(categoryselection), label(IsoLabel::impactresults), all(classification),
                                  all(characterisation), client(ClientButton::calculateresults),
                                  menuandiso(categorytotals), all(normalisationresults), menuandiso(categoryweights),
                                  all(weightingresults), menuitem(impactinformation)});
    struct Case {
        const char* what;
        std::function<void(MainFacts&)> change;
        std::set<std::string> disabled;
    };
    // Each change is applied alone to fresh full facts, so the set shows the reach of one rule.
    // The digit cases mark the ends of the range: at 7 only the increase goes off, at 1 only the
    // decrease. A command whose window is not registered is disabled even though the project's
    // data would allow it.
    const std::vector<Case> cases{
        {"one alternative", [](MainFacts& f) { f.counts.alternatives = 1; },
         expect({all(comparative), client(ClientButton::comparechains), client(ClientButton::calculateindicator),
                 all(discernibility)})},
        {"no economic flows", [](MainFacts& f) { f.counts.economicflows = 0; },
         expect({{"menu " + name(cutoff), "button " + name(cutoff)}, all(inventorytable),
                 label(IsoLabel::inventoryresults), menuitem(systemexpansion)})},
        {"no processes", [](MainFacts& f) { f.counts.processes = 0; },
         expect({all(inventorytable), label(IsoLabel::inventoryresults), menuitem(aggregateprocessdata)})},
        {"single-function processes", [](MainFacts& f) { f.multifunctional = false; }, expect({all(allocation)})},
        {"no current family", [](MainFacts& f) { f.hascurrentfamily = false; }, nofamily},
        {"no categories selected", [](MainFacts& f) { f.selectedcategories = 0; },
         [&] { auto e = nofamily; e.erase("menu " + name(categoryselection)); return e; }()},
        {"without normalisation", [](MainFacts& f) { f.withoutnormalisation = true; },
         expect({menuandiso(categorytotals), all(normalisationresults)})},
        // Equal weights leave no weights to edit; the weighting results and their submenu stay.
        {"equal weights", [](MainFacts& f) { f.equalweights = true; }, expect({menuandiso(categoryweights)})},
        {"without weighting", [](MainFacts& f) { f.withoutweighting = true; },
         expect({menuandiso(categoryweights), all(weightingresults)})},
        {"no environmental flows", [](MainFacts& f) { f.counts.environmentalflows = 0; }, interpretation},
        {"no uncertainty", [](MainFacts& f) { f.uncertainty = f.keyuncertainty = false; },
         expect({all(uncertainty), all(keyissue), all(discernibility)})},
        {"uncertainty of industries only", [](MainFacts& f) { f.keyuncertainty = false; }, expect({all(keyissue)})},
        {"no financial alternatives", [](MainFacts& f) { f.financialalternatives = false; },
         expect({all(ecoefficiency)})},
        {"no families", [](MainFacts& f) { f.counts.families = 0; }, expect({all(selectfamily)})},
        {"no categories", [](MainFacts& f) { f.counts.categories = 0; }, expect({all(familieswindow)})},
        {"no totals", [](MainFacts& f) { f.counts.totals = 0; }, expect({menuitem(analysetotal)})},
        {"no last project", [](MainFacts& f) { f.lastproject.clear(); }, expect({menuitem(openlastproject)})},
        {"unmodified", [](MainFacts& f) { f.modified = false; }, expect({client(ClientButton::savechanges)})},
        {"no current alternative", [](MainFacts& f) { f.hascurrentalternative = false; },
         expect({client(ClientButton::calculateindicator)})},
        {"7 digits", [](MainFacts& f) { f.digits = 7; }, expect({menuitem(increasedigits)})},
        {"1 digit", [](MainFacts& f) { f.digits = 1; }, expect({menuitem(decreasedigits)})},
        {"selection window not registered", [](MainFacts& f) { f.available[size_t(selectalternatives)] = false; },
         expect({menuandiso(selectalternatives)})},
        {"inventory window not registered", [](MainFacts& f) { f.available[size_t(inventorytable)] = false; },
         expect({all(inventorytable), label(IsoLabel::inventoryresults)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole sets catches both a control the rule misses and one it switches off by
        // mistake.
        EXPECT_EQ(switched(c.change, &ControlState::enabled), c.disabled);
    }
}

TEST(computemainstate, AnEmptyProjectOffersOnlyWhatNeedsNoData)
{
    // Only the counts and the facts named below are cleared. modified stays true, so saveproject
    // being disabled shows that content is required and that unsaved changes alone are not enough.
    MainFacts f = fullfacts();
    f.counts.alternatives = f.counts.processes = f.counts.industries = f.counts.economicflows = f.counts.environmentalflows = 0;
    f.counts.categories = f.counts.totals = f.counts.families = 0;
    f.hascurrentfamily = f.multifunctional = f.uncertainty = f.keyuncertainty = false;
    const MainState s = computemainstate(f);
    for (const Cmd c : {saveproject, exportdata, printproject, adduncertainty, standardize, createallalternatives,
                        systemexpansion, analysetotal, aggregateprocessdata})
        EXPECT_FALSE(s.item(c).enabled) << name(c);
    // The editors and the item manager must stay enabled, or no first item could be entered in an
    // empty project.
    for (const Cmd c : {manageproject, newproject, openproject, manageitems, alternativeeditor, processeditor, categoryeditor,
                        programoptions, about})
        EXPECT_TRUE(s.item(c).enabled) << name(c);
    // Totals or industries alone make the project worth printing.
    f.counts.totals = 1;
    EXPECT_TRUE(computemainstate(f).item(printproject).enabled);
    // One total is enough for printing but not for saving, so the two commands cannot share a
    // condition.
    EXPECT_FALSE(computemainstate(f).item(saveproject).enabled);
}

TEST(computemainstate, SkillLevelsHideTheirCommandsAndHardenedItemsStayHidden)
{
    const auto hiddenbystandard = expect({{"menu &Special"}, menuitem(managematrices), menuitem(processlist),
                                          menuitem(economicflowlist)});
    EXPECT_EQ(switched([](MainFacts& f) { f.viewmode = 1; }, &ControlState::visible), hiddenbystandard);
    // The levels nest: what is hidden at 1 is hidden at 0 as well. Both sets are measured from
    // level 2, so the student set starts as a copy of the standard one.
    auto hiddenbystudent = hiddenbystandard;
    for (const auto& names : {menuitem(importdata), menuitem(exportdata), menuitem(printproject), all(uncertainty),
                              all(keyissue), all(perturbation), all(ecoefficiency), all(discernibility),
                              all(structural)})
        hiddenbystudent.insert(names.begin(), names.end());
    EXPECT_EQ(switched([](MainFacts& f) { f.viewmode = 0; }, &ControlState::visible), hiddenbystudent);

    const MainState s = computemainstate(fullfacts());
    // These are hidden even under the full facts, so switched() could never report them and they
    // are checked directly.
    for (const Cmd c : {notepad, calculator, openrecentproject}) EXPECT_FALSE(s.item(c).visible) << name(c);
    // The eco-efficiency button needs financial alternatives to be shown; its menu item does not.
    MainFacts f = fullfacts();
    f.financialalternatives = false;
    const MainState nofinance = computemainstate(f);
    EXPECT_FALSE(nofinance.button[size_t(ecoefficiency)].visible);
    // The ISO item goes with the button. The menu item stays in view but greyed out, since the
    // same fact also disables all the eco-efficiency controls.
    EXPECT_FALSE(nofinance.isoitem[size_t(ecoefficiency)].visible);
    EXPECT_TRUE(nofinance.item(ecoefficiency).visible);
}

TEST(computemainstate, TheClientEditionShowsItsPanelAndHidesTheMenusWhateverTheMainScreen)
{
    MainFacts f = fullfacts();
    // At level 0 the uncertainty, perturbation and structural commands would be hidden anyway; at
    // level 1 they show, so their absence below is the edition's doing.
    f.viewmode = 1;
    f.mainscreen = 1;
    EXPECT_EQ(computemainstate(f).panel, MainPanel::iso);
    f.mainscreen = 0;
    EXPECT_EQ(computemainstate(f).panel, MainPanel::classic);
    f.clientedition = true;
    // Set back to the ISO choice, so that the client panel has to win over a setting that would
    // otherwise pick another panel.
    f.mainscreen = 1;
    const MainState s = computemainstate(f);
    EXPECT_EQ(s.panel, MainPanel::client);
    // The Special menu is left out because level 1 already hides it, so it would say nothing about
    // the edition.
    for (const Menu m : {Menu::project, Menu::goal, Menu::inventory, Menu::impact, Menu::interpretation, Menu::view,
                         Menu::help, Menu::normalisation, Menu::weighting})
        EXPECT_FALSE(s.menu[size_t(m)].visible) << menuspec(m).caption;
    for (const Cmd c : {selectfamily, classification, normalisationresults, weightingresults, uncertainty, keyissue,
                        perturbation, discernibility, structural, ecoefficiency, functionalunit, termsofuse})
        EXPECT_FALSE(s.item(c).visible) << name(c);
    for (const Cmd c : {categorytotals, interventiontotals, categoryweights})
        EXPECT_FALSE(s.isoitem[size_t(c)].visible) << name(c);
    EXPECT_EQ(s.impactresultsdirect, characterisation);
    // The edition changes the program name only; the project name is shown as given, in brackets
    // because modified is still true.
    EXPECT_EQ(s.caption, "GREBE - [demo.lca]");
}

TEST(computemainstate, StatusBarCountsAndTheFamilyPanel)
{
    struct Case {
        std::int32_t count;
        bool family;
        std::int32_t families;
        const char* alternatives;
        const char* familypanel;
    };
    // The three states of the family panel: no families gives an empty text, families without a
    // current one give a notice, and a current one gives its name and the number of selected
    // categories.
    const Case cases[] = {
        {0, false, 0, "0 alternatives", ""},
        {1, false, 2, "1 alternative", "no family selected"},
        {2, true, 2, "2 alternatives", "method A (3 selected categories)"},
    };
    for (const Case& c : cases) {
        MainFacts f = fullfacts();
        f.counts.alternatives = c.count;
        // currentfamilyname stays "method A" throughout, so the flag and not the name must decide
        // whether a family is shown.
        f.hascurrentfamily = c.family;
        f.counts.families = c.families;
        // Differs from the 2 categories in the counts, so a panel that showed the wrong number
        // would be noticed.
        f.selectedcategories = 3;
        const MainState s = computemainstate(f);
        EXPECT_EQ(s.statustexts[2], c.alternatives);
        EXPECT_EQ(s.statustexts[8], c.familypanel);
    }
    MainFacts f = fullfacts();
    f.counts.economicflows = 1;
    f.counts.environmentalflows = 0;
    f.counts.processes = 1;
    f.counts.industries = 0;
    f.counts.categories = 1;
    f.counts.totals = 1;
    f.counts.families = 1;
    const MainState s = computemainstate(f);
    // The order is that of the panels, 0 to 7; panel 8 is covered above. Zero takes the plural,
    // and words such as category and industry need a plural form of their own rather than an added
    // s.
    const std::array<std::string, 8> expected{"1 economic flow", "0 environmental flows", "2 alternatives",
                                              "1 process", "0 industries", "1 category", "1 total", "1 family"};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.statustexts[i], expected[i]);
}

TEST(computemainstate, CaptionsCarryTheDigitsAndTheLastProject)
{
    MainFacts f = fullfacts();
    f.digits = 4;
    // Only the part after the last slash is shown, so the ampersand in the folder "R&D"
    // disappears. The one in "paper & card.lca" is doubled, because a single ampersand in a Qt
    // menu text marks a shortcut letter.
    f.lastproject = "/data/R&D/paper & card.lca";
    const MainState s = computemainstate(f);
    EXPECT_EQ(s.increasedigitscaption, "&Increase digits (to 5 digits)");
    EXPECT_EQ(s.decreasedigitscaption, "D&ecrease digits (to 3 digits)");
    EXPECT_EQ(s.lastprojectcaption, "Open &last project (paper && card.lca)");
    f.lastproject.clear();
    EXPECT_EQ(computemainstate(f).lastprojectcaption, "Open &last project");
}

TEST(maintitles, BothEditionsWithAndWithoutChanges)
{
    using Titles = std::pair<std::string, std::string>;
    // The first of the pair is the application title, the second the window caption. Only the
    // caption puts a changed project in brackets, and without a project name both are the bare
    // program name, changed or not.
    EXPECT_EQ(maintitles(false, "", true), Titles("KAVLA", "KAVLA"));
    EXPECT_EQ(maintitles(false, "demo.lca", false), Titles("KAVLA - demo.lca", "KAVLA - demo.lca"));
    EXPECT_EQ(maintitles(false, "demo.lca", true), Titles("KAVLA - demo.lca", "KAVLA - [demo.lca]"));
    EXPECT_EQ(maintitles(true, "", false), Titles("GREBE", "GREBE"));
    EXPECT_EQ(maintitles(true, "new project.grb", false), Titles("GREBE - new project.grb", "GREBE - new project.grb"));
    EXPECT_EQ(maintitles(true, "a.grb", true), Titles("GREBE - a.grb", "GREBE - [a.grb]"));
}

TEST(computemainstate, TheBlockSetUpPlacesTheButtonsOrKeepsTheLayout)
{
    struct Case {
        bool a11, a12, a21, a22;
        std::optional<BlockLayout> layout;
    };
    // A default BlockLayout is already the one for processes alone; the other two state only how
    // they differ from it.
    BlockLayout processes;
    BlockLayout industries;
    industries.processesvisible = industries.processitems = false;
    industries.industriesvisible = industries.industryitems = true;
    industries.panelwidths = {0, 0, 70};
    BlockLayout hybrid;
    hybrid.industriesvisible = hybrid.industryitems = true;
    hybrid.processesheight = hybrid.industriesheight = 24;
    hybrid.industriestop = 57;
    hybrid.panelwidths = {110, 85, 70};
    // Either coupling block, A12 or A21, gives the hybrid layout, even A21 by itself. Without
    // them, A11 alone gives processes and A22 alone industries, while both together or none give
    // no layout at all.
    const Case cases[] = {
        {true, false, false, false, processes},
        {false, false, false, true, industries},
        {true, true, false, true, hybrid},
        {false, false, true, false, hybrid},
        {true, false, false, true, std::nullopt},   // neither coupling block: as it was
        {false, false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        MainFacts f = fullfacts();
        f.blockA11 = c.a11;
        f.blockA12 = c.a12;
        f.blockA21 = c.a21;
        f.blockA22 = c.a22;
        const MainState s = computemainstate(f);
        // An empty optional equals only another empty one, so the last two cases demand that no
        // layout is set, not that a default one is.
        EXPECT_EQ(s.layout, c.layout);
        // Without a layout there is nothing to compare the items with. Otherwise the industry side
        // is sampled by a menu item and the process side by an ISO item.
        if (c.layout) {
            EXPECT_EQ(s.item(industryeditor).visible, c.layout->industryitems);
            EXPECT_EQ(s.isoitem[size_t(processeditor)].visible, c.layout->processitems);
        }
    }
}

}  // namespace
