/*
 * Describes the program's menus, commands and panels in constant tables and connects each command
 * to the code that carries it out. A window reads a command's row and passes its preset to
 * runcommandhook(), which calls the function registered for that command, if there is one. The
 * menu and command tables are indexed directly by their enumerations, so a check during
 * compilation guards their order. The hooks are the only state kept here. The functions at the end
 * work on the global project data: they find the alternative a result window starts with and bring
 * the normalisation values up to date after the totals were edited.
 */
#include "shell/commands.h"

#include "calc/results.h"
#include "model/categories.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/status.h"
#include "numerics/errors.h"

#include <vector>

namespace {

using enum Cmd;
using SA = StartAlternative;

// The helpers below fill a preset by position, so the table names only what differs between
// commands. Members left out keep their defaults, and a change in the order of CommandPreset's
// members has to be followed in each helper.
constexpr CommandPreset none{};
// An editor and a view preset differ only in the second value, 1 against 0: editor('P') gives
// {'P', 1}, view('G') gives {'G', 0}.
constexpr CommandPreset editor(char kind) { return {kind, 1}; }
constexpr CommandPreset view(char kind) { return {kind, 0}; }
constexpr CommandPreset tab(const char* caption) { return {0, 0, caption}; }
// The five selectors are filled with -1 here; analysis() is the helper that sets them. The last
// value is 0 for the inventory windows, while the impact assessment rows pass 1.
constexpr CommandPreset resultwindow(SA alternative, const char* caption, std::int32_t second = 0)
{
    return {0, 0, caption, alternative, {-1, -1, -1, -1, -1}, second};
}
// The selectors come from the row itself. In the table the fifth one is -1 except for the key
// issue analysis, which gives 1 for all five.
constexpr CommandPreset analysis(SA alternative, const char* caption, std::array<std::int8_t, 5> selectors)
{
    return {0, 0, caption, alternative, selectors, 0};
}
constexpr CommandPreset alternativeonly(SA alternative) { return {0, 0, "", alternative}; }

// Shared by the analyses that start on this tab, so its text is kept in one place. The
// discernibility analysis passes a caption of its own.
constexpr const char* inventorytab = "&2: Inventory analysis";
// Marks the commands that are in the menus but have no button on a panel.
constexpr PanelButton nobutton{};

// The last value of a row is the parent menu. A menu of the top level names itself; definition,
// normalisation and weighting name Menu::impact and so become its submenus. Code that walks up
// through the parents must stop where a menu is its own parent, or it would never end.
constexpr std::array<MenuSpec, menucount> menus{{
    {Menu::project, "&Project", 100, Menu::project},
    {Menu::goal, "&Goal and scope definition", 200, Menu::goal},
    {Menu::inventory, "&Inventory analysis", 300, Menu::inventory},
    {Menu::impact, "Impact &assessment", 400, Menu::impact},
    {Menu::definition, "&Definition/selection", 410, Menu::impact},
    {Menu::normalisation, "&Normalisation", 470, Menu::impact},
    {Menu::weighting, "&Weighting", 480, Menu::impact},
    {Menu::interpretation, "Interpre&tation", 500, Menu::interpretation},
    {Menu::special, "&Special", 0, Menu::special},
    {Menu::view, "&View", 600, Menu::view},
    {Menu::help, "&Help", 0, Menu::help},
}};

// clang-format off
constexpr std::array<CommandSpec, commandcount> commands{{
    {manageproject, 1, "ManageProjectMenuItemClick", Menu::project, "&Manage project", "Ctrl+M", 110, false,
     {"Manage project", "Open, save, or define a project", 110}, "Manage project", none, true},
    {newproject, 2, "NewProjectMenuItemClick", Menu::project, "&New Project ...", "Ctrl+N", 0, false, nobutton, "", none, true},
    {openproject, 3, "OpenProjectMenuItemClick", Menu::project, "&Open project ...", "Ctrl+O", 120, false, nobutton, "", none, true},
    {openlastproject, 4, "OpenLastProjectMenuItemClick", Menu::project, "Open &last project", "", 0, false, nobutton, "", none, true},
    {openrecentproject, 0, "", Menu::project, "Open &recent project", "", 0, false, nobutton, "", none, false},
    {saveproject, 5, "SaveProjectMenuItemClick", Menu::project, "&Save project ...", "Ctrl+S", 130, false, nobutton, "", none, true},
    {printproject, 6, "PrintProjectMenuItemClick", Menu::project, "&Print project ...", "Ctrl+P", 140, false, nobutton, "", none, false},
    {exportdata, 7, "ExportMenuItemClick", Menu::project, "&Export data ...", "", 150, true, nobutton, "",
     alternativeonly(SA::zero), true},
    {importdata, 8, "ImportMenuItemClick", Menu::project, "&Import data ...", "", 160, false, nobutton, "", none, true},
    {manageitems, 9, "ManageFlowsMenuItemClick", Menu::project, "Mana&ge items ...", "F9", 170, true,
     {"Manage items", "Define or edit flows, units, classes, compartments, stages, alternatives, processes, "
                      "industries, categories families or totals", 170},
     "Manage items", view('G'), true},
    {managematrices, 10, "ManageMatricesMenuItemClick", Menu::project, "Manage matrices ...", "F8", 0, false, nobutton, "", none, true},
    {exitprogram, 11, "ExitMenuItemClick", Menu::project, "E&xit ...", "Ctrl+X", 190, true, nobutton, "", none, false},

    {alternativeeditor, 12, "AlternativesMenuItemClick", Menu::goal, "&Alternatives ...", "A", 210, false,
     {"Alternatives", "Define or edit an alternative", 210}, "Alternatives", editor('A'), true},
    {selectalternatives, 13, "SelectAlternativesMenuItemClick", Menu::goal,
     "&Selection alternatives and reference alternative ...", "", 0, false, nobutton,
     "Select alternatives and reference alternative", none, true},
    {functionalunit, 14, "FunctionalUnitMenuItemClick", Menu::goal, "&Functional unit ...", "", 0, false, nobutton, "", none, true},

    {processeditor, 15, "ProcessesMenuItemClick", Menu::inventory, "&Process data ...", "P", 310, false,
     {"Processes", "Define or edit process data", 310}, "Process data", editor('P'), true},
    {industryeditor, 16, "IndustriesMenuItemClick", Menu::inventory, "&Industry IO-tables ...", "I", 0, false,
     {"Industries", "Define or edit data on industries", 310}, "Industry data", editor('I'), true},
    {cutoff, 17, "CutOffMenuItemClick", Menu::inventory, "&Cut-off ...", "", 320, false,
     {"Cut-off", "Define which economic flowss are not followed to system boundary", 320}, "Cut off", none, true},
    {allocation, 18, "AllocationMenuItemClick", Menu::inventory, "&Allocation ...", "", 330, false,
     {"Allocation", "Define or edit allocation methods and/or details", 330}, "Allocation", none, true},
    {inventorytable, 19, "InventoryTableMenuItemClick", Menu::inventory, "Inventory &table ...", "Ctrl+Alt+I", 340, true,
     {"Inventory results", "Show inventory table and related results", 340}, "",
     resultwindow(SA::currentorone, "&Inventory table"), true},
    {inventoryinformation, 20, "InventoryInformationMenuItemClick", Menu::inventory, "Inventory in&formation ...", "",
     350, true, nobutton, "", resultwindow(SA::first, "In&formation"), true},
    {diagnose, 21, "DiagnoseMenuItemClick", Menu::inventory, "&Diagnose inventory problems", "", 0, false, nobutton, "",
     resultwindow(SA::first, "Diagnosis"), true},

    {categoryeditor, 22, "CategoriesMenuItemClick", Menu::definition, "&Categories ...", "C", 420, false,
     {"Categories", "Define or edit impact categories and characterisation factors", 420}, "Categories",
     editor('C'), true},
    {familieswindow, 23, "FamiliesMenuItemClick", Menu::definition, "&Families ...", "F", 430, false,
     {"Families", "Define or edit families of impact categories", 430}, "Families", tab("Name e&tc"), true},
    {categoryselection, 24, "SelectionMenuItemClick", Menu::definition, "Se&lection of categories ...", "", 440, false,
     nobutton, "", tab("Category &selection"), true},
    {selectfamily, 25, "SelectionOfFamilyMenuItemClick", Menu::definition, "&Selection of family ...", "", 0, false,
     {"Select family", "Select family of impact categories", 471}, "Select family", none, true},

    {classification, 26, "ClassificationMenuItemClick", Menu::impact, "C&lassification ...", "Ctrl+Alt+L", 450, false,
     {"Classification", "Show classification results", 450}, "Classification",
     resultwindow(SA::currentorone, "C&lassification", 1), false},
    {characterisation, 27, "CharacterisationMenuItemClick", Menu::impact, "C&haracterisation ...", "Ctrl+Alt+H", 460,
     false, {"Characterisation", "Show characterisation results", 460}, "Characterisation",
     resultwindow(SA::currentorone, "C&haracterisation", 1), false},

    {interventiontotals, 28, "InterventionTotalsMenuItemClick", Menu::normalisation, "Inter&vention totals ...", "T",
     471, false, {"Totals", "Define or edit total interventions for normalisation", 471}, "Intervention totals",
     editor('T'), true},
    {categorytotals, 29, "CategoryTotalsMenuItemClick", Menu::normalisation, "&Category totals ...", "", 472, false,
     nobutton, "Totals", tab("Cate&gory totals"), true},
    {normalisationresults, 30, "NormalisationResultsMenuItemClick", Menu::normalisation, "&Normalisation results",
     "Ctrl+Alt+N", 473, false, {"Normalisation", "Show normalisation results", 473}, "Normalisation",
     resultwindow(SA::currentorone, "&Normalisation", 1), false},

    {categoryweights, 31, "CategoryWeightsMenuItemClick", Menu::weighting, "&Category weights ...", "", 481, false,
     nobutton, "Weights", tab("Category &weights"), true},
    {weightingresults, 32, "WeightingResultsMenuItemClick", Menu::weighting, "&Weighting results", "Ctrl+Alt+W", 482,
     false, {"Weighting", "Show weighting results", 482}, "Weighting",
     resultwindow(SA::currentorone, "&Weighting", 1), false},

    {impactinformation, 33, "ImpactAssessmentInformationMenuItemClick", Menu::impact,
     "Impact assessment in&formation ...", "", 490, true, nobutton, "", resultwindow(SA::first, "In&formation", 1), false},

    {contribution, 34, "ContributionAnalysisMenuItemClick", Menu::interpretation, "&Contribution analysis ...",
     "Ctrl+Alt+C", 510, false,
     {"Contributions", "Show which process, flow, or category contributes most to the results", 510},
     "Contribution analysis", analysis(SA::currentorone, inventorytab, {1, 1, 1, 1, -1}), false},
    {perturbation, 35, "PerturbationAnalysisMenuItemClick", Menu::interpretation, "&Perturbation analysis ...",
     "Ctrl+Alt+P", 520, false,
     {"Perturbations", "Show sensitivity of results to small perturbations of flows or equivalecy factors", 520},
     "Perturbation analysis", analysis(SA::none, inventorytab, {1, 0, 0, 0, -1}), false},
    {structural, 36, "StructuralAnalysisMenuItemClick", Menu::interpretation, "&Structural analysis ...", "Ctrl+Alt+S",
     0, false, {"Structure", "Explore the structure of the intensity matrix", 550}, "Structural analysis", none, false},
    {comparative, 37, "ComparativeAnalysisMenuItemClick", Menu::interpretation, "Co&mparative analysis ...",
     "Ctrl+Alt+M", 540, false, {"Comparison", "Show results of all product alternatives next to each other", 540},
     "Comparative analysis", tab(inventorytab), false},
    {ecoefficiency, 38, "EcoEfficiencyAnalysisMenuItemClick", Menu::interpretation, "&Eco-efficiency analysis ...",
     "Ctrl+Alt+E", 0, false, {"Eco-efficiency", "Calculate and visualise eco-efficiency indicators", 550},
     "Eco-efficiency analysis", analysis(SA::none, inventorytab, {1, 1, 1, 1, -1}), false},
    {uncertainty, 39, "UncertaintyAnalysisMenuItemClick", Menu::interpretation, "&Uncertainty analysis ...",
     "Ctrl+Alt+U", 530, true, {"Uncertainties", "Show how input uncertainties propagate in results", 530},
     "Uncertainty analysis", analysis(SA::currentorone, inventorytab, {0, 0, 0, 1, -1}), false},
    {keyissue, 40, "KeyIssueAnalysisMenuItemClick", Menu::interpretation, "&Key issue analysis ...", "Ctrl+Alt+K", 0,
     false,
     {"Key issues", "Show which process, flow, or category uncertainty contributes most to the uncertainty of the "
                    "results", 550},
     "Key issue analysis", analysis(SA::none, inventorytab, {1, 1, 1, 1, 1}), false},
    {discernibility, 41, "DiscernibilityAnalysisMenuItemClick", Menu::interpretation, "&Discernibility analysis ...",
     "Ctrl+Alt+D", 550, false,
     {"Discernibility", "Do an uncertainty analysis on all product alternatives simultaneously", 550},
     "Discernibility analysis", analysis(SA::none, "&Inventory analysis", {1, 1, 1, 1, -1}), false},

    // The special functions rewrite the project in bulk: the counts change, so the main
    // window shows them afterwards like after any other command.
    {adduncertainty, 42, "AddUncertaintyMenuItemClick", Menu::special, "Add &uncertainty ...", "", 0, false, nobutton, "", none, true},
    {createallalternatives, 0, "CreateAllAlternativesMenuItemClick", Menu::special, "&Create all alternatives ...", "", 0,
     true, nobutton, "", none, true},
    {systemexpansion, 0, "SystemExpansionMenuItemClick", Menu::special, "System e&xpansion ...", "", 0, false, nobutton, "", none, true},
    {aggregateprocessdata, 0, "AggregateProcessDataMenuItemClick", Menu::special, "Aggregate &process data ...", "", 0,
     true, nobutton, "", none, true},
    {standardize, 0, "StandardizeTechnologyMatrixMenuItemClick", Menu::special, "&Standardize technology matrix ...", "",
     0, false, nobutton, "", none, true},
    {analysetotal, 0, "AnalyseTotalMenuItemClick", Menu::special, "Analyse &total ...", "", 0, true, nobutton, "", none, true},

    {increasedigits, 43, "IncreaseDigitsMenuItemClick", Menu::view, "&Increase digits", "Ctrl+1", 650, false, nobutton, "", none, true},
    {decreasedigits, 44, "DecreaseDigitsMenuItemClick", Menu::view, "&Decrease digits", "Ctrl+0", 650, false, nobutton, "", none, true},
    {processlist, 45, "ProcessListMenuItemClick", Menu::view, "&Process list", "", 0, true, nobutton, "", none, true},
    {economicflowlist, 46, "EconomicFlowListMenuItemClick", Menu::view, "&Economic flow list", "", 0, false, nobutton, "", none, true},
    {programoptions, 47, "ProgramOptionsMenuItemClick", Menu::view, "Program &options", "F11", 0, true, nobutton, "",
     tab("&User interface"), false},
    {notepad, 48, "NotepadMenuItemClick", Menu::view, "&Notepad", "", 0, true, nobutton, "", none, false},
    {calculator, 49, "CalculatorMenuItemClick", Menu::view, "&Calculator", "", 0, false, nobutton, "", none, false},

    {helptopics, 50, "HelpTopicsMenuItemClick", Menu::help, "&Help topics", "F1", 0, false, nobutton, "", none, false},
    {manual, 51, "ManualMenuItemClick", Menu::help, "&Manual", "", 0, false, nobutton, "", none, false},
    {faq, 52, "FAQMenuItemClick", Menu::help, "Visit &FAQ-page", "", 0, false, nobutton, "", none, false},
    {termsofuse, 53, "TermsOfUseMenuItemClick", Menu::help, "&Terms of use", "", 720, true, nobutton, "", none, false},
    {registerfiles, 54, "RegisterMenuItemClick", Menu::help, "&Register files and icons ...", "", 0, true, nobutton, "", none, false},
    {about, 55, "AboutMenuItemClick", Menu::help, "&About", "", 0, true, nobutton, "", none, false},
}};
// clang-format on

struct MenuImage {
    Cmd cmd;
    int image;
};
// Only commands with a picture are listed. The numbers start at 0, which is therefore a real
// image, and menuimage() returns -1 for the commands not found here.
constexpr std::array<MenuImage, 10> menuimages{{
    {alternativeeditor, 0}, {processeditor, 1}, {industryeditor, 2}, {categoryeditor, 3},
    {interventiontotals, 4}, {familieswindow, 5}, {calculator, 6}, {helptopics, 7}, {notepad, 8},
    {registerfiles, 9},
}};

// Tests that row i of both tables carries the enumerator with value i. commandspec() and
// menuspec() use the enumerator as an index without searching, so a row in the wrong place would
// silently give another command's caption, shortcut and preset. A new enumerator needs its row at
// the same position as in the enumeration, or the build stops here.
constexpr bool tableinorder()
{
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (static_cast<std::size_t>(commands[i].cmd) != i) return false;
    for (std::size_t i = 0; i < menus.size(); ++i)
        if (static_cast<std::size_t>(menus[i].menu) != i) return false;
    return true;
}
static_assert(tableinorder(), "the tables are indexed by their enumerations");

// The commands on each group's buttons. The arrays differ in length and the group rows below only
// refer to them, so they have to stay constants at this level and cannot become temporaries inside
// the rows.
constexpr std::array goalbuttons{alternativeeditor};
constexpr std::array inventorybuttons{processeditor, industryeditor, cutoff, allocation, inventorytable};
constexpr std::array impactbuttons{categoryeditor,   familieswindow,       selectfamily,         interventiontotals,
                                   classification,   characterisation, normalisationresults, weightingresults};
// The order is the panel's own and differs from the menu: the uncertainty analysis comes second
// here and sixth there.
constexpr std::array interpretationbuttons{contribution,   uncertainty, perturbation, comparative,
                                           discernibility, structural,  keyissue,     ecoefficiency};
constexpr std::array projectbuttons{manageproject, manageitems};

// The project group closes the list, although its menu comes first in the menu table.
constexpr std::array<PanelGroupSpec, 5> classicgroups{{
    {PanelGroup::goal, "Goal and scope definition", goalbuttons},
    {PanelGroup::inventory, "Inventory analysis", inventorybuttons},
    {PanelGroup::impact, "Impact assessment", impactbuttons},
    {PanelGroup::interpretation, "Interpretation", interpretationbuttons},
    {PanelGroup::project, "Project", projectbuttons},
}};

// The popups hold commands without buttons too, such as selectalternatives and categoryweights, so
// they cannot share the button lists above.
constexpr std::array managementpopup{manageproject, manageitems};
constexpr std::array goalpopup{alternativeeditor, selectalternatives};
constexpr std::array inventorypopup{processeditor, industryeditor, cutoff, allocation};
constexpr std::array impactdatapopup{categoryeditor,  familieswindow,         categorytotals,
                                     categoryweights, interventiontotals, selectfamily};
constexpr std::array impactresultspopup{classification, characterisation, normalisationresults, weightingresults};
// Cmd::count in the middle is not a command but divides the list into five entries and three. Code
// that goes through a popup must test for it before it calls commandspec(), which has no row for
// it.
constexpr std::array interpretationpopup{contribution, perturbation, structural, comparative, ecoefficiency,
                                         Cmd::count,   uncertainty,  keyissue,   discernibility};

// A label either runs one command or opens a popup. Cmd::count as the command means a popup; only
// the inventory results name a command, inventorytable, and leave the popup empty. The rows must
// stay in the order of IsoLabel, because isolabelspec() uses the label as an index.
constexpr std::array<IsoLabelSpec, isolabelcount> isolabels{{
    {IsoLabel::management, PanelGroup::project, "Project and system management", Cmd::count, managementpopup},
    {IsoLabel::goaldata, PanelGroup::goal, "Data and choices", Cmd::count, goalpopup},
    {IsoLabel::inventorydata, PanelGroup::inventory, "Data and choices", Cmd::count, inventorypopup},
    {IsoLabel::inventoryresults, PanelGroup::inventory, "Results", inventorytable, {}},
    {IsoLabel::impactdata, PanelGroup::impact, "Data and choices", Cmd::count, impactdatapopup},
    {IsoLabel::impactresults, PanelGroup::impact, "Results", Cmd::count, impactresultspopup},
    {IsoLabel::interpretationresults, PanelGroup::interpretation, "Results", Cmd::count, interpretationpopup},
}};

// One slot for each command, empty until a hook is registered. As a static inside a function the
// array is built at its first use, so a hook can be registered while other globals are still being
// constructed.
std::array<CommandHook, commandcount>& hooks()
{
    static std::array<CommandHook, commandcount> registered;
    return registered;
}

}  // namespace

std::span<const MenuSpec> menutable() { return menus; }
// at() throws std::out_of_range for a value beyond the table, such as one cast from a wrong
// number, instead of reading past its end.
const MenuSpec& menuspec(Menu menu) { return menus.at(static_cast<std::size_t>(menu)); }
std::span<const CommandSpec> commandtable() { return commands; }
const CommandSpec& commandspec(Cmd cmd) { return commands.at(static_cast<std::size_t>(cmd)); }

int menuimage(Cmd cmd)
{
    for (const MenuImage& m : menuimages)
        if (m.cmd == cmd) return m.image;
    return -1;
}

// Several commands share the number 0, meaning that they have none, so the test for at least 1
// keeps 0 from finding the first of them. 3 gives openproject; 0, a negative number or one above
// 55 ends in the ERangeError.
Cmd commandofnumber(int number)
{
    for (const CommandSpec& spec : commands)
        if (number >= 1 && spec.number == number) return spec.cmd;
    throw ERangeError();
}

std::span<const PanelGroupSpec> classicpanel() { return classicgroups; }
std::span<const IsoLabelSpec> isopanel() { return isolabels; }
const IsoLabelSpec& isolabelspec(IsoLabel label) { return isolabels.at(static_cast<std::size_t>(label)); }

// The project group has no caption on this panel and falls to the default. The result is then an
// empty text, not a null pointer.
const char* isogroupcaption(PanelGroup group)
{
    switch (group) {
    case PanelGroup::goal: return "Goal and scope definition";
    case PanelGroup::inventory: return "Inventory analysis";
    case PanelGroup::impact: return "Impact assessment";
    case PanelGroup::interpretation: return "Interpretation";
    default: return "";
    }
}

// Returns the hook that was registered before, so a caller can put it back afterwards. Passing an
// empty function takes the command out of service: hascommandhook() is false for it from then on.
CommandHook setcommandhook(Cmd cmd, CommandHook hook)
{
    return std::exchange(hooks().at(static_cast<std::size_t>(cmd)), std::move(hook));
}

bool hascommandhook(Cmd cmd) { return static_cast<bool>(hooks().at(static_cast<std::size_t>(cmd))); }

// The result tells whether a hook was there to run, not whether the command succeeded or was
// cancelled by the user.
bool runcommandhook(Cmd cmd, const CommandPreset& preset)
{
    // A copy: the hook may replace itself while it runs.
    const CommandHook hook = hooks().at(static_cast<std::size_t>(cmd));
    // Calling an empty std::function would throw, so a command without a hook is reported to the
    // caller instead.
    if (!hook) return false;
    hook(preset);
    return true;
}

// Turns the current alternative's number in the project into its number among the active ones.
// With four alternatives of which the second is inactive, current alternative 3 gives 2, as only 1
// and 3 are counted. Without a current alternative, or with one that is inactive, the answer is 1,
// even if no alternative is active at all.
std::uint32_t currentalternativeor1()
{
    const std::int32_t current = alternativedata != nullptr ? alternativedata->currentalternative : 0;
    // The order of the tests matters: the pointer comes before its use, and isitem() before the
    // array, where a current alternative of 0 would become index -1.
    if (alternatives == nullptr || !alternatives->isitem(current) || !alternatives->items[current - 1].active)
        return 1;
    std::uint32_t rank = 0;
    // The current alternative is known to be active and is counted itself, so the rank is at least
    // 1.
    for (std::int32_t a = 1; a <= current; ++a)
        if (alternatives->items[a - 1].active) ++rank;
    return rank;
}

std::uint32_t startalternative(StartAlternative choice)
{
    switch (choice) {
    case StartAlternative::currentorone: return currentalternativeor1();
    case StartAlternative::zero: return 0;
    // Both `first` and `none` end up here and give 1. A caller that has to treat `none`
    // differently must look at the choice itself, as the number no longer shows it.
    default: return 1;
    }
}

namespace {

// Row f of the family's normalisation values with their uncertainty, as far as it is stored.
std::vector<float> normalisationrow(std::int32_t f)
{
    // Three numbers follow one another for each category: the value, its distribution and its
    // uncertainty. Category c starts at position 3 * (c - 1), so category 2 takes positions 3 to
    // 5. A family number below 1 gives an empty row.
    std::vector<float> row;
    if (f < 1) return row;
    const auto r = static_cast<std::uint32_t>(f);
    const Tfamilydata& data = *familydata;
    for (std::uint32_t c = 1; c <= static_cast<std::uint32_t>(categories->count); ++c) {
        // The matrices can be smaller than the number of categories, so each one is tested against
        // its own used size. A cell outside it reads as 0, which makes it equal to a stored 0 in
        // the comparison.
        const auto read = [r, c](const auto& m) {
            return r <= m.usedrows && c <= m.usedcolumns ? static_cast<float>(m.getelement(r, c)) : 0.0F;
        };
        row.push_back(read(data.totalmatrix));
        row.push_back(read(data.totalmatrixdistr));
        row.push_back(read(data.totalmatrixunc));
    }
    return row;
}

}  // namespace

// Brings the normalisation values up to date after the intervention totals were edited, and
// returns whether those of the current family changed. The project is marked modified only in that
// case, so closing the editor without an effect on these values does not mark it here.
bool afterinterventiontotals()
{
    const std::int32_t family = familydata->currentfamily;
    // Has to be taken before the recalculation below, which overwrites the stored values.
    const std::vector<float> before = normalisationrow(family);
    // The family's own values follow its total set; the calculation's follow the family.
    if (families->isitem(family)) familydata->computenormalisationvalues(family);
    // Runs after the family's own values are renewed, so that the results do not take over the old
    // ones.
    results->computenormalisationvalues();
    // Done whether or not the row changed: no alternative counts as solved any more, so results
    // made with the earlier values are not taken for current.
    results->solvedalternative = 0;
    // The rows are compared in full, so a change in only a distribution or an uncertainty counts
    // as well. With no current family both rows are empty and therefore equal.
    const bool changed = normalisationrow(family) != before;
    if (changed) status->markmodified();
    return changed;
}

// Derives the page's address from the home page by name alone: one ending in "index.html" gives
// the same address ending in "faq.html". Only the first "index" is replaced, wherever it stands,
// and the search is case-sensitive. An address without it comes back unchanged.
std::string faqaddress(const std::string& homepage)
{
    std::string address = homepage;
    // The 5 is the length of "index" and has to change together with that word.
    if (const std::size_t at = address.find("index"); at != std::string::npos) address.replace(at, 5, "faq");
    return address;
}
