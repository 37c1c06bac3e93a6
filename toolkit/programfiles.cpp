/*
 * Turns a help context, a window class or a menu caption into the name of a manual page, and opens
 * that page through the shell. Contexts are sorted and found by binary search; classes and
 * captions are compared one after the other. A lookup that finds nothing gives nullptr, which
 * leaves the caller free to try another source; only `showhelp` puts the contents page in its
 * place. Page names become paths under the folder of `prog.exename`, so `prog` must be filled in
 * before a page is opened.
 */
#include "toolkit/programfiles.h"

#include "toolkit/prog.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// The contexts of the main window (1), its menus, menu items and buttons, the client panel and
// the item editor.
constexpr std::array<HelpTopic, 43> topics{{
    {1, contentspage},
    {100, "project"},
    {110, "manageproject"},
    {120, "openproject"},
    {130, "saveproject"},
    {140, "printproject"},
    {150, "exportdata"},
    {160, "importdata"},
    {170, "manageitems"},
    {190, "exit"},
    {200, "goalandscope"},
    {210, "alternatives"},
    {300, "inventoryanalysis"},
    {310, "processes"},
    {320, "cutoff"},
    {330, "allocation"},
    {340, "inventorytable"},
    {350, "inventoryinformation"},
    {400, "impactassessment"},
    {410, "definitionselection"},
    {411, "categoriesandtotals"},
    {420, "categories"},
    {430, "families"},
    {440, "categoryselection"},
    {450, "classification"},
    {460, "characterisation"},
    {470, "normalisation"},
    {471, "interventiontotals"},
    {472, "categorytotals"},
    {473, "normalisationresults"},
    {480, "weighting"},
    {481, "categoryweights"},
    {482, "weightingresults"},
    {490, "impactinformation"},
    {500, "interpretation"},
    {510, "contributionanalysis"},
    {520, "perturbationanalysis"},
    {530, "uncertaintyanalysis"},
    {540, "comparativeanalysis"},
    {550, "discernibilityanalysis"},
    {600, "view"},
    {650, "digits"},
    {720, "termsofuse"},
}};

// Runs at compile time. The test is `>=`, so it turns down a repeated context as well as one out
// of order: 410 before 411 passes, a second 410 would not.
constexpr bool increasing()
{
    for (std::size_t i = 1; i < topics.size(); ++i)
        if (topics[i - 1].context >= topics[i].context) return false;
    return true;
}
// `helppage` halves the table at each step and could miss rows of an unsorted one without any
// sign. A new row therefore goes in at its numeric place, or the build stops here.
static_assert(increasing(), "one page per context, looked up in order");

// Windows that carry no context of their own. A window not named here (a small dialog) takes
// the page of the window that opened it.
constexpr WindowHelp windows[] = {
    {"TKAVLAForm", contentspage},
    {"TAboutForm", "termsofuse"},   // the page of the Help menu's commands
    {"TManageProjectForm", "manageproject"},
    {"TCloseProjectForm", "closeproject"},
    {"TOpenProjectForm", "openproject"},
    {"TSaveProjectForm", "saveproject"},
    {"TSaveSelectionForm", "saveproject"},
    {"TPrintProjectForm", "printproject"},
    {"TExportForm", "exportdata"},
    {"TImportForm", "importdata"},
    {"TAdvancedImportOptionsForm", "importoptions"},
    {"TAdjustNameForm", "importoptions"},
    {"TDoubleEntryForm", "importoptions"},
    {"TManageItemsForm", "manageitems"},
    {"TCompareItemsForm", "compareitems"},
    {"TMergeFlowsForm", "mergeitems"},
    {"TAdjustValueForm", "mergeitems"},
    {"TConvertWasteForm", "conversions"},
    {"TConvertEconomicFlowForm", "conversions"},
    {"TConvertEnvironmentalFlowForm", "conversions"},
    {"TMonetarizeEconomicFlowForm", "conversions"},
    {"TConvertProcessForm", "conversions"},
    {"TAllocateProcessForm", "conversions"},
    {"TRescaleProcessesForm", "conversions"},
    {"TConnectionsForm", "connections"},
    {"TSelectAlternativesForm", "goalandscope"},
    {"TFunctionalUnitForm", "goalandscope"},
    {"TSelectFlowForm", "flowchooser"},
    {"TNewFlowForm", "flowchooser"},
    {"TWizardNewEconomicFlowForm", "wizards"},
    {"TWizardNewEnvironmentalFlowForm", "wizards"},
    {"TWizardSelectEconomicFlowForm", "wizards"},
    {"TWizardNewProcessForm", "wizards"},
    {"TWizardNewAlternativeForm", "wizards"},
    {"TEditFlowForm", "flows"},
    {"TEditValueAndUncertaintyForm", "valuesanduncertainty"},
    {"TAddUncertaintyForm", "valuesanduncertainty"},
    {"TMatrixViewerForm", "matrixviewer"},
    {"TProcessMetaInformation1Form", "metainformation"},
    {"TProcessMetaInformation2Form", "metainformation"},
    {"TFlowMetaInformation1Form", "metainformation"},
    {"TFlowMetaInformation2Form", "metainformation"},
    {"TAllocationForm", "allocation"},
    {"TFamiliesForm", "families"},
    {"TSelectFamilyForm", "definitionselection"},
    {"TCutOffForm", "cutoff"},
    {"TInventoryResultsForm", "inventorytable"},
    {"TImpactAssessmentResultsForm", "impactassessment"},
    {"TContributionAnalysisForm", "contributionanalysis"},
    {"TStructuralAnalysisForm", "structuralanalysis"},
    {"TColorsForm", "colours"},
    {"TComparativeAnalysisForm", "comparativeanalysis"},
    {"TEcoEfficiencyAnalysisForm", "ecoefficiencyanalysis"},
    {"TUncertaintyAnalysisForm", "uncertaintyanalysis"},
    {"TPerturbationAnalysisForm", "perturbationanalysis"},
    {"TDiscernibilityAnalysisForm", "discernibilityanalysis"},
    {"TKeyIssueAnalysisForm", "keyissueanalysis"},
    {"TProgramOptionsForm", "programoptions"},
    {"TProcessListForm", "view"},
    {"TEconomicFlowListForm", "view"},
    {"TOutputForm", "output"},
    {"TPlotForm", "viewers"},
    {"TStringGridForm", "viewers"},
    {"TMemoForm", "viewers"},
    // Its owner is the main window whichever window's button opened it: without a page of its
    // own, F1 opened the contents.
    {"TForeignCharForm", "foreignchar"},
};

// Menu items that carry no context of their own: the main menu's, the ISO panel's pop-up items
// whose commands have none, and the item manager's that have a page of their own. A menu item
// not named here takes the page of its menu, else of its window.
constexpr MenuHelp menuitems[] = {
    {"&New Project ...", "openproject"},
    {"Open &last project", "openproject"},
    {"Manage matrices ...", "matrixviewer"},
    {"&Selection alternatives and reference alternative ...", "goalandscope"},
    {"Select alternatives and reference alternative", "goalandscope"},
    {"&Functional unit ...", "goalandscope"},
    {"&Industry IO-tables ...", "processes"},
    {"Industry data", "processes"},
    {"&Diagnose inventory problems", "inventoryinformation"},
    {"&Selection of family ...", "definitionselection"},
    {"Select family", "definitionselection"},
    {"&Structural analysis ...", "structuralanalysis"},
    {"Structural analysis", "structuralanalysis"},
    {"&Eco-efficiency analysis ...", "ecoefficiencyanalysis"},
    {"Eco-efficiency analysis", "ecoefficiencyanalysis"},
    {"&Key issue analysis ...", "keyissueanalysis"},
    {"Key issue analysis", "keyissueanalysis"},
    {"Add &uncertainty ...", "valuesanduncertainty"},
    {"&Create all alternatives ...", "specialmenu"},
    {"System e&xpansion ...", "specialmenu"},
    {"Aggregate &process data ...", "specialmenu"},
    {"&Standardize technology matrix ...", "specialmenu"},
    {"Analyse &total ...", "specialmenu"},
    {"&Process list", "view"},
    {"&Economic flow list", "view"},
    {"Program &options", "programoptions"},
    {"&Help topics", contentspage},
    {"&Manual", "termsofuse"},
    {"Visit &FAQ-page", "termsofuse"},
    {"&Register files and icons ...", "termsofuse"},
    {"&About", "termsofuse"},
    {"Com&pare ...", "compareitems"},
    {"&Merge ...", "mergeitems"},
    {"Merge subclasses ...", "mergeitems"},
    {"Merge substages ...", "mergeitems"},
    {"Merge subcompartments ...", "mergeitems"},
    {"Convert &waste(s) to good(s) ...", "conversions"},
    {"Convert &economic flow to environmental flow ...", "conversions"},
    {"Monetarize economic flow(s) ...", "conversions"},
    {"Convert en&vironmental flow to economic flow ...", "conversions"},
    {"&Rescale process(es) ...", "conversions"},
    {"&Allocate process(es) ...", "conversions"},
    {"Convert &process(es) to industry(ies) ...", "conversions"},
    {"Check process &balance", "connections"},
    {"Show process co&nnections", "connections"},
};

}  // namespace

// Reads `prog.exename` at each call and keeps no copy. Code that runs while globals are still
// being constructed cannot count on it, since `prog` may not exist yet.
std::string programfolder()
{
    std::string folder = std::filesystem::path(prog.exename).parent_path().string();
    // A bare file name has no parent path; without the dot the result would be "/", the root of
    // the file system, instead of the current folder. "/opt/x/KAVLA" gives "/opt/x/" and "KAVLA"
    // gives "./".
    if (folder.empty()) folder = ".";
    return folder + "/";
}

std::span<const HelpTopic> helptopics() { return topics; }

const char* helppage(int context)
{
    // Finds the first row whose context is not below the one asked for, which need not be equal to
    // it: for 415 it stops at 420.
    const auto at = std::lower_bound(topics.begin(), topics.end(), context,
                                     [](const HelpTopic& topic, int c) { return topic.context < c; });
    // The end test must come first: 721 lies beyond the last row, 720, and there is nothing there
    // to read. The equality test then turns the near miss of 415 into nullptr.
    return at != topics.end() && at->context == context ? at->page : nullptr;
}

std::span<const WindowHelp> windowhelppages() { return windows; }

namespace {

// The page of the entry whose `key` field is `name`; nullptr for none.
template <class Entry>
const char* pageof(std::span<const Entry> table, const char* Entry::*key, std::string_view name)
{
    // Takes the first match in table order, so a second row with the same key would never be
    // reached. The rows need no sorting. Text is compared character by character, case and "&"
    // included: "&About" is found, "About" is not.
    for (const Entry& entry : table)
        if (name == entry.*key) return entry.page;
    return nullptr;
}

}  // namespace

const char* windowhelppage(std::string_view classname)
{
    // `WindowHelp` is spelled out because the template argument cannot be deduced from an array
    // passed where a span is expected; once it is named, the array converts by itself.
    return pageof<WindowHelp>(windows, &WindowHelp::classname, classname);
}

std::span<const MenuHelp> menuhelppages() { return menuitems; }

// Needs the caption exactly as in the table, with its "&" and any trailing " ...". An item that
// occurs in two spellings, such as "&Structural analysis ..." and "Structural analysis", has a row
// for each.
const char* menuhelppage(std::string_view caption) { return pageof<MenuHelp>(menuitems, &MenuHelp::caption, caption); }

// Only builds the name, without looking whether the file exists. With the program in "/opt/x", the
// page "cutoff" gives "/opt/x/help/cutoff.html".
std::string helpfile(std::string_view page) { return programfolder() + "help/" + std::string(page) + ".html"; }

void showhelppage(std::string_view page) { openprogramfile(helpfile(page)); }

void showhelp(int context)
{
    const char* page = helppage(context);
    // Context 415 has no row and opens the contents; 320 opens "cutoff". The null pointer must not
    // be passed on, since `showhelppage` takes a string view, which cannot be built from it.
    showhelppage(page != nullptr ? page : contentspage);
}

void openprogramfile(const std::string& file)
{
    // A refusal ends here in a message; nothing is returned, so callers cannot tell whether the
    // file opened.
    if (!openwithshell(file)) showinformation("Can not open file \"" + file + "\"");
}
