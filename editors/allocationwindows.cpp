/*
 * Ties commands, item manager actions and print writers to the allocation and families windows by
 * registering lambdas that open a window or print an item. Where hooks already in force must
 * survive, the installer takes them out, extends them and puts them back. The lambdas look up the
 * current family, selected row or column when the user acts, not at installation.
 */
#include "editors/allocationwindows.h"

#include "editors/adduncertaintyform.h"
#include "editors/allocationform.h"
#include "editors/dataform.h"
#include "editors/familiesform.h"
#include "editors/itemeditoroutput.h"
#include "model/categories.h"
#include "shell/commands.h"
#include "shell/manageitemsform.h"
#include "shell/printprojectform.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace {

// The families window as the main window's commands open it: on the current family, or 1.
CommandHook familiescommand(FamilyPage page)
{
    // Only the page is captured, so the current family is read afresh at each run; a number that
    // names no family falls back to 1.
    return [page](const CommandPreset&) {
        const std::int32_t current = familydata->currentfamily;
        openfamilieswindow(families->isitem(current) ? current : 1, page);
    };
}

// The item manager's Edit of a family starts where the user's column points.
void focusbycolumn(TFamiliesForm& form, const std::string& heading)
{
    // Headings are matched by their exact text, so a column renamed in the item manager's grid
    // silently ends at the name field, as does an empty heading.
    if (heading == "Unit") return form.UnitComboBox->setFocus();
    if (heading == "Selected") return form.SelectFamilyCheckBox->setFocus();
    if (heading == "Locked") return form.LockedCheckBox->setFocus();
    if (heading == "Members" || heading == "Categories") return form.choosepage(FamilyPage::selection);
    if (heading == "Total") return form.choosepage(FamilyPage::totals);
    form.NameEdit->setFocus();
}

// A hook of the item manager that runs `families` for the families and the hook in force before
// for every other kind.
ItemManagerHook forfamilies(ImCommand command, std::function<void(TManageItemsForm&)> families)
{
    // Setting an empty hook is how the one in force is obtained, so the command has none until the
    // caller installs the returned wrapper. The wrapper keeps the earlier hook and does nothing
    // for other kinds if that was empty.
    ItemManagerHook before = setitemmanagerhook(command, {});
    return [before = std::move(before), families = std::move(families)](TManageItemsForm& form) {
        if (form.kind() == ItemKind::families)
            families(form);
        else if (before)
            before(form);
    };
}

}  // namespace

PrintWriters windowprintwriters()
{
    PrintWriters writers = printwriters();
    // Three writers are replaced in a copy; nothing takes effect until the caller passes the
    // result to setprintwriters.
    writers.itemeditor = [](OutputSink& sink, char kind, std::int32_t index) {
        ItemEditorPosition position;
        position.kind = kind;
        position.index() = index;
        outputitem(position, true, std::nullopt, sink);
    };
    writers.allocation = [](OutputSink& sink, std::int32_t process) { allocationoutput(sink, process, true); };
    writers.family = [](OutputSink& sink, std::int32_t family) { familyoutput(sink, family, true); };
    return writers;
}

void installallocationandfamilies()
{
    setcommandhook(Cmd::allocation, [](const CommandPreset&) { openallocationwindow(1, false); });
    setcommandhook(Cmd::familieswindow, familiescommand(FamilyPage::name));
    setcommandhook(Cmd::categoryselection, familiescommand(FamilyPage::selection));
    setcommandhook(Cmd::categorytotals, familiescommand(FamilyPage::totals));
    setcommandhook(Cmd::categoryweights, familiescommand(FamilyPage::weights));
    setcommandhook(Cmd::adduncertainty, [](const CommandPreset&) { openadduncertainty(); });
    installprintproject();

    // The hooks are taken out, one is changed and all are put back; without the second call the
    // others would be lost.
    DataFormHooks hooks = setdataformhooks({});
    hooks.allocation = [](std::int32_t process) { openallocationwindow(process, true); };
    setdataformhooks(std::move(hooks));

    setitemmanagerhook(ImCommand::edit, forfamilies(ImCommand::edit, [](TManageItemsForm& form) {
        const std::int32_t f = form.selecteditem();
        if (f == 0) return;
        const int col = form.ItemsGrid->griddata().Col;
        // Row 0 holds the headings. A column outside the grid gives an empty heading instead of a
        // read out of range.
        const std::string heading = col >= 0 && col < form.ItemsGrid->gridcols() ? form.ItemsGrid->celltext(col, 0) : "";
        openfamilieswindow(f, FamilyPage::name, [&heading](TFamiliesForm& window) { focusbycolumn(window, heading); });
        form.FormClick();
    }));
    setitemmanagerhook(ImCommand::add, forfamilies(ImCommand::add, [](TManageItemsForm& form) {
        // Add needs no selected family: the grid row serves as the number to open on, and the
        // heading row 0 or a negative row becomes 1.
        const std::int32_t row = std::max(1, form.ItemsGrid->griddata().Row);
        openfamilieswindow(row, FamilyPage::name, [](TFamiliesForm& window) { window.AddItemButtonClick(); });
        form.FormClick();
    }));
    setitemmanagerhook(ImCommand::copy, forfamilies(ImCommand::copy, [](TManageItemsForm& form) {
        const std::int32_t f = form.selecteditem();
        if (f == 0) return;
        openfamilieswindow(f, FamilyPage::name, [](TFamiliesForm& window) {
            // The button's state is read after FormClick, so that Copy from the item manager obeys
            // the same condition as the button in the window.
            window.FormClick();
            if (window.CopyItemButton->isEnabled()) window.CopyItemButtonClick();
        });
        form.FormClick();
    }));

    setprintwriters(windowprintwriters());
}
