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

constexpr bool increasing()
{
    for (std::size_t i = 1; i < topics.size(); ++i)
        if (topics[i - 1].context >= topics[i].context) return false;
    return true;
}
static_assert(increasing(), "one page per context, looked up in order");

// Windows that carry no context of their own. A window not named here (a small dialog) takes
// the page of the window that opened it.
constexpr WindowHelp windows[] = {
    {"TKAVLAForm", contentspage},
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
};

}  // namespace

std::string programfolder()
{
    std::string folder = std::filesystem::path(prog.exename).parent_path().string();
    if (folder.empty()) folder = ".";
    return folder + "/";
}

std::span<const HelpTopic> helptopics() { return topics; }

const char* helppage(int context)
{
    const auto at = std::lower_bound(topics.begin(), topics.end(), context,
                                     [](const HelpTopic& topic, int c) { return topic.context < c; });
    return at != topics.end() && at->context == context ? at->page : nullptr;
}

std::span<const WindowHelp> windowhelppages() { return windows; }

const char* windowhelppage(std::string_view classname)
{
    for (const WindowHelp& window : windows)
        if (classname == window.classname) return window.page;
    return nullptr;
}

std::string helpfile(std::string_view page) { return programfolder() + "help/" + std::string(page) + ".html"; }

void showhelppage(std::string_view page) { openprogramfile(helpfile(page)); }

void showhelp(int context)
{
    const char* page = helppage(context);
    showhelppage(page != nullptr ? page : contentspage);
}

void openprogramfile(const std::string& file)
{
    if (!openwithshell(file)) showinformation("Can not open file \"" + file + "\"");
}
