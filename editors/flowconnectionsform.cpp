#include "editors/flowconnectionsform.h"

#include "editors/dataform.h"
#include "editors/itemeditorfields.h"
#include "editors/selectflowform.h"
#include "editors/valueeditorform.h"
#include "model/entrytable.h"
#include "model/flows.h"
#include "model/itemlabel.h"
#include "toolkit/stringgrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>

FlowChoice chooseflow(QWidget* owner, const FlowFilter& filter)
{
    TSelectFlowForm form(owner);
    form.flowkind = filter.flowkind;
    form.regionfilter = filter.region;
    form.GoodsCheckBox->setChecked(filter.goods);
    form.WastesCheckBox->setChecked(filter.wastes);
    form.CutOffCheckBox->setChecked(filter.cutoffflows);
    // Accepting without a flow selected is treated like Cancel, so callers need to test only for
    // flow 0.
    if (form.exec() != QDialog::Accepted || form.selectedflow == 0) return {};
    return {form.selectedkind, form.selectedflow, form.selectedsuffix};
}

ConnectionDialogs connectiondialogs(QWidget* owner, ShowEntry show)
{
    // The callbacks keep the bare owner pointer, so they must not be used after that window is
    // gone.
    return {[owner](const FlowFilter& filter) { return chooseflow(owner, filter); },
            [owner](ValueEditorFields& fields) { return editvalue(fields, owner); }, std::move(show)};
}

namespace {

ConnectionItem connectionitem(const TDataForm& form)
{
    ConnectionItem item;
    item.kind = form.kind;
    item.index = currentitem(form);
    item.showdetails = ::showdetails;
    // Without a current alternative there is nothing to look up, and the choice stays at -1.
    if (form.kind == 'A' && item.index != 0) item.referencechoice = alternativereference(item.index);
    return item;
}

// The row a grid line stands for, by the label in its first cell.
EntryRow rowofline(const StringGrid* grid, int line)
{
    // The heading line and lines outside the grid leave the label at its defaults. Reading the
    // label rather than counting lines keeps this right after a sort.
    Titemlabel label;
    if (line >= 1 && line < grid->gridrows()) parseitemlabel(grid->celltext(0, line), label);
    return {label.kind, label.number};
}

int currentline(const StringGrid* grid)
{
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() + (grid->horizontalHeader()->isHidden() ? 0 : 1) : 0;
}

// The selected row as the grid clicks left it.
EntryRow selectedrow() { return {selectedflowkind, selectedflow}; }

bool usable(const ConnectionItem& item, const EntryRow& row)
{
    // Must hold before an entry is read or written: item and row both exist, and this kind of item
    // has a matrix for this kind of row.
    return item.index != 0 && row.number != 0 && isentrypair(item.kind, entryrowkind(row.kind));
}

// The page of a connected or transferred entry in view, its row selected.
void showentry(TDataForm& form, FlowPage page, const EntryRow& row)
{
    form.showpage(form.flowpage(page).sheet);
    // Refreshes the page just brought to the front, so that the search below runs over rows that
    // include the new entry.
    form.FormClick();
    StringGrid* grid = form.flowpage(page).grid;
    for (int line = 1; line < grid->gridrows(); ++line) {
        const EntryRow shown = rowofline(grid, line);
        // Compares folded kinds, because a connected row comes back as 'G' even where the grid
        // labels the flow as a waste.
        if (entryrowkind(shown.kind) == entryrowkind(row.kind) && shown.number == row.number) {
            grid->setCurrentIndex(grid->model()->index(line - (grid->horizontalHeader()->isHidden() ? 0 : 1), 0));
            break;
        }
    }
    // Set last and even when no line matched, so the selection ends on this row whatever the
    // refresh above did to it.
    selectedflowkind = row.kind;
    selectedflow = row.number;
}

FlowPage pairedpage(FlowPage page)
{
    switch (page) {
    case FlowPage::inflows: return FlowPage::outflows;
    case FlowPage::outflows: return FlowPage::inflows;
    case FlowPage::resources: return FlowPage::emissions;
    default: return FlowPage::resources;
    }
}

ConnectionDialogs dialogsof(TDataForm& form)
{
    // Holds the form by reference, so the dialogs are for use within a single hook call.
    return connectiondialogs(&form, [&form](FlowPage page, const EntryRow& row) { showentry(form, page, row); });
}

void editcoefficient(TDataForm& form, FlowPage page)
{
    const ConnectionItem item = connectionitem(form);
    if (!usable(item, selectedrow())) return;
    editentry(item, page, selectedrow(), dialogsof(form));
    // Refreshes after Cancel too, since the flow itself may have been changed from within the
    // value editor.
    form.FormClick();
}

}  // namespace

void installflowconnections()
{
    // Starts from the hooks already set, so those not assigned below stay in force.
    DataFormHooks hooks = dataformhooks();
    hooks.connect = [](TDataForm& form, FlowPage page) {
        const ConnectionItem item = connectionitem(form);
        if (item.index == 0) return;
        connectflow(item, page, dialogsof(form));
        // showentry has filled the page before the value editor ran; this refresh brings in the
        // value stored afterwards.
        form.FormClick();
    };
    hooks.disconnect = [](TDataForm& form, FlowPage page) {
        // The row is read again from the grid's current line.
        const EntryRow row = rowofline(form.flowpage(page).grid, currentline(form.flowpage(page).grid));
        // Updated before the check, so the selection follows the grid even when nothing can be
        // disconnected.
        selectedflowkind = row.kind;
        selectedflow = row.number;
        const ConnectionItem item = connectionitem(form);
        if (!usable(item, row)) return;
        disconnectflow(item, row);
        form.FormClick();
    };
    hooks.editcoefficient = editcoefficient;
    hooks.flip = [](TDataForm& form, FlowPage page) {
        const ConnectionItem item = connectionitem(form);
        // A copy, because the refreshes below may change the selected row while showentry still
        // needs this one.
        const EntryRow row = selectedrow();
        if (!usable(item, row)) return;
        flipentry(item, row);
        // An alternative's pages follow its reference flows: flipping its one flow leaves the
        // page it stood on no longer offered. The pages are set again (the Name page's refresh
        // does that) and the page the entry went to comes to the front, filled, rather than the
        // old page left empty until the user changes pages.
        const std::optional<bool> stays =
            form.kind == 'A' ? referencepages(alternativereference(item.index), 0, 0).visible[at(page)] : std::nullopt;
        // For example, a single inflow flipped on the inflows page becomes a single outflow:
        // inflows is no longer offered, and pairedpage leads to outflows. An empty optional means
        // the ordinary refresh will do.
        if (stays.has_value() && !*stays) {
            form.showpage(form.NameTabSheet);
            form.FormClick();
            showentry(form, pairedpage(page), row);
            return;
        }
        form.FormClick();
    };
    hooks.transfer = [](TDataForm& form, FlowPage page) {
        const ConnectionItem item = connectionitem(form);
        if (!usable(item, selectedrow())) return;
        transferentry(item, page, selectedrow(), dialogsof(form));
        form.FormClick();
    };
    hooks.cutoff = [](TDataForm& form, FlowPage page) {
        const QCheckBox* box = form.flowpage(page).cutoff;
        // A page may have no cut-off box, and cutoffflow relies on this test that the flow exists.
        if (box == nullptr || entryrowkind(selectedflowkind) != 'G' || !economicflows->isitem(selectedflow)) return;
        cutoffflow(selectedflow, box->isChecked());
    };
    hooks.griddoubleclick = [](TDataForm& form, FlowPage page, int col, int row) {
        StringGrid* grid = form.flowpage(page).grid;
        if (row == 0) {
            if (!sortflowgrid(grid->griddata(), col)) {
                form.FormClick();   // the rows in their built order again
                return;
            }
            // The sort puts other rows under the current line, so the click handler runs again to
            // bring the selection into step.
            grid->refresh();
            form.FlowStringGridClick(page);
            return;
        }
        // The Edit button's state decides, so a double click cannot edit where the button would
        // not.
        if (form.flowpage(page).edit->isEnabled()) editcoefficient(form, page);
    };
    // Nothing above takes effect until the changed copy is handed back.
    setdataformhooks(hooks);
}
