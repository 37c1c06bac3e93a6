/*
 * Supplies the texts, row orders and button states of the two windows and carries out their
 * changes on the project's global lists. Item numbers start at 1, so alternative a is items[a - 1]
 * and, in the grids, row a below the headings. referenceflow() finds an alternative's single
 * demand, and the name, amount and unit functions work from its result. Changes to the selection
 * or the reference end in selectionchanged(), which drops the calculation's numbering and the
 * results. Editing goes to a registered editor or, failing that, to the main window's command.
 */
#include "shell/alternativeselection.h"

#include "calc/results.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/status.h"
#include "shell/commands.h"
#include "toolkit/numtext.h"

#include <algorithm>

namespace {

AlternativeEditor& installededitor()
{
    // The editor is created at the first call, so it can be registered at any time, even during
    // start-up. It is empty until then, which canedit() and editalternative() test.
    static AlternativeEditor editor;
    return editor;
}

// A change of the selection or the reference: the next calculation numbers the alternatives
// again and solves anew.
void selectionchanged()
{
    alternatives->invalidatecalculation();
    results->clear();
}

}  // namespace

ReferenceFlow referenceflow(std::int32_t a)
{
    ReferenceFlow flow;
    flow.flows = alternativedata->countflows(a);
    Titemlabel label;
    parseitemlabel(alternativedata->getsingleflowlabel(a), label);
    // A label that does not give a positive number with one of these kinds leaves the kind blank,
    // so single() is false. The count of entries is kept all the same, for functionalunittable()
    // to show.
    if (label.number > 0 && (label.kind == 'G' || label.kind == 'W' || label.kind == 'I')) {
        flow.kind = label.kind;
        flow.number = label.number;
    }
    return flow;
}

std::string referenceflowname(const ReferenceFlow& flow)
{
    if (!flow.single()) return "-";
    return flow.kind == 'I' ? industries->getdisplayname(flow.number) : economicflows->getdisplayname(flow.number);
}

std::string referenceamount(const ReferenceFlow& flow, std::int32_t a)
{
    if (!flow.single()) return "-";
    // Industries have their demand in ymatrix and economic flows in fmatrix; in both the row is
    // the flow and the column the alternative.
    const Tnummatrix& m = flow.kind == 'I' ? alternativedata->ymatrix : alternativedata->fmatrix;
    return extendedtostrfull(m.getelement(static_cast<std::uint32_t>(flow.number), static_cast<std::uint32_t>(a)));
}

std::string referenceunit(const ReferenceFlow& flow)
{
    if (!flow.single()) return "-";
    return flow.kind == 'I' ? getindustryunittext(*alternativedata, flow.number)
                            : getflowunittext(*alternativedata, flow.number);
}

std::optional<std::string> functionalunittext(std::int32_t a)
{
    const ReferenceFlow flow = referenceflow(a);
    if (!flow.single()) return std::nullopt;
    return referenceamount(flow, a) + " " + referenceunit(flow);
}

std::string communality(const std::vector<std::optional<std::string>>& texts)
{
    std::optional<std::string> common;
    for (const std::optional<std::string>& text : texts) {
        if (!text) continue;
        // Texts are compared as they stand, without converting units: "1 kg", nothing, "1 kg"
        // gives "1 kg", while "1 kg" and "1000 g" give an empty result at once.
        if (!common)
            common = *text;
        else if (*common != *text)
            return {};
    }
    return common.value_or("");
}

GridData functionalunittable(std::string& common)
{
    const std::int32_t n = alternatives->count;
    GridData grid(5, n + 1);
    const char* headings[] = {"Label", "Name", "Reference flow", "Amount", "Unit"};
    for (int c = 0; c < 5; ++c) grid.Cells(c, 0) = headings[c];
    grid.namecols = 2;
    std::vector<std::optional<std::string>> units;
    for (std::int32_t a = 1; a <= n; ++a) {
        const ReferenceFlow flow = referenceflow(a);
        grid.Cells(0, a) = alternatives->getlabel(a);
        grid.Cells(1, a) = alternatives->items[a - 1].name;
        // Without a single flow the column shows how many entries the alternative has, for
        // instance 0 or 3, while amount and unit show "-".
        grid.Cells(2, a) = flow.single() ? referenceflowname(flow) : std::to_string(flow.flows);
        grid.Cells(3, a) = referenceamount(flow, a);
        grid.Cells(4, a) = referenceunit(flow);
        units.push_back(flow.single() ? std::optional(grid.Cells(3, a) + " " + grid.Cells(4, a)) : std::nullopt);
    }
    common = communality(units);
    return grid;
}

std::string communalitycaption(const std::string& common)
{
    return "Communality: " + (common.empty() ? std::string("none") : common);
}

std::vector<std::int32_t> flowsofunit(std::int32_t u)
{
    std::vector<std::int32_t> flows;
    for (std::int32_t e = 1; e <= economicflows->count; ++e)
        if (economicflows->items[e - 1].unit == u) flows.push_back(e);
    return flows;
}

std::int32_t addalternatives(const std::vector<std::int32_t>& flows, float amount)
{
    for (const std::int32_t e : flows) {
        alternatives->insertitem(alternatives->count + 1);
        // The count is read after the insertion, so that a is the number of the item just appended
        // and not of the one before it.
        const std::int32_t a = alternatives->count;
        alternatives->items[a - 1].name = "Output of " + economicflows->getdisplayname(e);
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(a), amount);
    }
    // New alternatives are new data: closing the project must offer to save them.
    if (!flows.empty()) status->markmodified();
    return static_cast<std::int32_t>(flows.size());
}

std::int32_t countactivealternatives()
{
    // The range ends at count and not at the end of the vector, so elements beyond the list's
    // count are not looked at.
    return static_cast<std::int32_t>(std::count_if(alternatives->items.begin(),
                                                   alternatives->items.begin() + alternatives->count,
                                                   [](const Talternative& a) { return a.active != 0; }));
}

std::string selectalternativescaption()
{
    std::string caption = "Select alternatives";
    // With five alternatives of which two are active the caption ends in " (5/2)".
    if (programsettings->includesizes)
        caption += " (" + std::to_string(alternatives->count) + "/" + std::to_string(countactivealternatives()) + ")";
    return caption;
}

std::vector<std::string> selectionheadings(int sortcolumn)
{
    std::vector<std::string> headings{"Label", "Alternative", "Amount", "Unit", "Functional flow", "Selected",
                                      "Reference"};
    // A column out of range, such as -1, marks no heading. The seven headings, selectioncolumns
    // and the cases of selectioncell() have to be changed together.
    if (sortcolumn >= 0 && sortcolumn < selectioncolumns) headings[static_cast<std::size_t>(sortcolumn)] += " *";
    return headings;
}

std::string selectioncell(std::int32_t a, int col)
{
    switch (col) {
    case 0: return alternatives->getlabel(a);
    case 1: return alternatives->getname(a);
    case 2: return referenceamount(referenceflow(a), a);
    case 3: return referenceunit(referenceflow(a));
    case 4: return referenceflowname(referenceflow(a));
    case 5: return alternatives->items[a - 1].active != 0 ? "yes" : "-";
    case 6: return a == alternativedata->currentalternative ? "yes" : "-";
    default: return {};
    }
}

std::vector<std::int32_t> selectionorder(int sortcolumn)
{
    const std::int32_t n = alternatives->count;
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    for (std::int32_t a = 1; a <= n; ++a) order[static_cast<std::size_t>(a - 1)] = a;
    // Column 0 stands for the list's own order, so nothing is sorted.
    if (sortcolumn == 0 || n < 2) return order;
    // The grid routine's own sort, on the column and the row numbers, so that the order is
    // that of every other sorted grid.
    GridData keys(2, n + 1);
    for (std::int32_t a = 1; a <= n; ++a) {
        keys.Cells(0, a) = selectioncell(a, sortcolumn);
        // The number travels with its text through the sort and is read back from column 1
        // afterwards. Row 0 is the heading row and holds no alternative.
        keys.Cells(1, a) = std::to_string(a);
    }
    sortgrid(keys, 0, sortflag::ignorecase);
    for (std::int32_t r = 1; r <= n; ++r) order[static_cast<std::size_t>(r - 1)] = std::stoi(keys.Cells(1, r));
    return order;
}

SelectionButtons selectionbuttons(std::int32_t a)
{
    SelectionButtons b;
    const bool item = alternatives->isitem(a);
    // The test for an item comes first, since a row number of 0 would otherwise index before the
    // list. Without an item the caption stays "&Select", and select, reference and edit are off.
    const bool active = item && alternatives->items[a - 1].active != 0;
    b.selectcaption = active ? "Un&select" : "&Select";
    b.selecthint = active ? "Unselect the active alternative" : "Select the active alternative";
    b.select = item;
    b.reference = active && a != alternativedata->currentalternative;
    b.clearreference = alternatives->isitem(alternativedata->currentalternative);
    const std::int32_t selected = countactivealternatives();
    // With some but not all selected both buttons are on; with an empty list both are off.
    b.selectall = selected < alternatives->count;
    b.unselectall = selected > 0;
    b.edit = item && canedit(false);
    return b;
}

void selectallalternatives()
{
    for (std::int32_t a = 1; a <= alternatives->count; ++a) alternatives->items[a - 1].active = 1;
    selectionchanged();
}

void unselectallalternatives()
{
    for (std::int32_t a = 1; a <= alternatives->count; ++a) alternatives->items[a - 1].active = 0;
    // A reference must be among the selected alternatives, so it goes when all are unselected;
    // togglealternative() keeps the same rule for one.
    alternativedata->currentalternative = 0;
    selectionchanged();
}

void togglealternative(std::int32_t a)
{
    Talternative& alternative = alternatives->item(a);
    alternative.active = alternative.active != 0 ? 0 : 1;
    if (alternative.active == 0 && alternativedata->currentalternative == a) alternativedata->currentalternative = 0;
    selectionchanged();
}

void setreferencealternative(std::int32_t a)
{
    // Only the number is checked; that the alternative is active is a condition selectionbuttons()
    // sets before it offers the button.
    alternatives->item(a);   // checks the number
    alternativedata->currentalternative = a;
    selectionchanged();
}

void clearreferencealternative()
{
    alternativedata->currentalternative = 0;
    selectionchanged();
}

AlternativeEditor setalternativeeditor(AlternativeEditor editor)
{
    // The previous editor is returned, so a caller can put it back later; an empty function
    // removes the editor.
    return std::exchange(installededitor(), std::move(editor));
}

bool canedit(bool newalternative)
{
    // The command hook serves existing alternatives only, because editalternative() passes it
    // nothing for number 0.
    return static_cast<bool>(installededitor()) || (!newalternative && hascommandhook(Cmd::alternativeeditor));
}

void editalternative(std::int32_t a)
{
    if (installededitor()) {
        installededitor()(a);
    } else if (a != 0) {
        // The preset is copied, so setting the index does not alter the command's own entry.
        CommandPreset preset = commandspec(Cmd::alternativeeditor).preset;
        preset.index = a;
        runcommandhook(Cmd::alternativeeditor, preset);
    }
    // The results go in every case, as the editor may have changed the data. The numbering of the
    // alternatives is not invalidated here, unlike after a change of the selection.
    results->clear();
}
