#include "shell/itemcommandsform.h"

#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/status.h"
#include "shell/compareitemsform.h"
#include "shell/copyitemforms.h"
#include "shell/itemmanagerstate.h"
#include "shell/manageitemsform.h"
#include "toolkit/outputform.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"
#include "toolkit/zorform.h"

#include <QCheckBox>
#include <QDialog>

namespace {

using K = ItemKind;

ItemEditorRunner& installedrunner()
{
    static ItemEditorRunner runner;
    return runner;
}

bool isflowkind(ItemKind kind) { return kind == K::economicflows || kind == K::environmentalflows; }
bool issimplekind(ItemKind kind) { return itemkindspec(kind).simple || kind == K::attributes; }

// The grid's cursor on the row of the item, wherever a sort or filter put it.
void selectitem(TManageItemsForm& form, std::int32_t number)
{
    GridData& grid = form.ItemsGrid->griddata();
    Titemlabel label;
    label.kind = kindletter(form.kind());
    label.number = number;
    const int row = rowoftarget(grid, {form.kind(), label});
    if (row < 1) return;
    grid.Row = row;
    form.ItemsGrid->refresh();
    form.RefreshButtons();
}

// The closing steps of Edit and Add: the refresh runs also when a dialog was cancelled, the
// modified mark only where something was stored. Opening an editor and closing it without a
// change must leave nothing to save.
void closing(TManageItemsForm& form, bool stored)
{
    if (stored) status->markmodified();
    form.FormClick();
}

// What an editor stored while it was open: every store marks the project modified as it is
// made (the item editor stores each field as it is typed or chosen, the flow dialog its
// meta-information and attributes at once, and both their OK), so a mark since `before` tells
// a change.
bool storedsince(std::uint64_t before) { return status->changes != before; }

void edititem(TManageItemsForm& form)
{
    const ItemKind kind = form.kind();
    const std::int32_t number = form.selecteditem();
    if (number == 0) return;
    const std::uint64_t before = status->changes;
    const GridData& grid = form.ItemsGrid->griddata();
    const std::string heading = grid.Col >= 0 && grid.Col < grid.ColCount() ? grid.Cells(grid.Col, 0) : std::string();
    if (kind == K::economicflows) {
        economicflows->edititem(number, false, flowfieldofheading(kind, heading));
    } else if (kind == K::environmentalflows) {
        environmentalflows->edititem(number, false, flowfieldofheading(kind, heading));
    } else if (issimplekind(kind)) {
        withitemlist(kind, [number](auto& list) {
            if constexpr (requires { list.edititem(number); }) list.edititem(number);
        });
    } else if (const ItemEditorRunner& runner = installedrunner(); runner.edit) {
        const bool multifunctional = kind == K::processes && processdata->countfunctionalflows(number) > 1;
        runner.edit(kind, number, editortarget(kind, heading, multifunctional));
    }
    closing(form, storedsince(before));
}

void additem(TManageItemsForm& form)
{
    const ItemKind kind = form.kind();
    const std::uint64_t before = status->changes;
    // A flow or a simple item is appended before its dialog opens: it stays, whatever the
    // dialog's answer. The item editor appends and marks its new item itself.
    bool stored = false;
    if (isflowkind(kind) || issimplekind(kind)) {
        stored = true;
        const std::int32_t n = withitemlist(kind, [](auto& list) {
            list.insertitem(list.count + 1);
            return list.count;
        });
        form.FormClick();
        selectitem(form, n);
        manageitemsunit.current(kind) = n;
        // The flow made just now has no amounts in any unit yet: a unit chosen for it asks
        // no conversion.
        if (kind == K::economicflows) economicflows->edititem(n, true, "name");
        if (kind == K::environmentalflows) environmentalflows->edititem(n, true, "name");
        if (issimplekind(kind))
            withitemlist(kind, [n](auto& list) {
                if constexpr (requires { list.edititem(n); }) list.edititem(n);
            });
    } else if (const ItemEditorRunner& runner = installedrunner(); runner.add) {
        runner.add(kind, form.ItemsGrid->griddata().Row);
    }
    closing(form, stored || storedsince(before));
}

void copyitem(TManageItemsForm& form)
{
    const ItemKind kind = form.kind();
    const std::int32_t number = form.selecteditem();
    if (number == 0) return;
    const std::uint64_t before = status->changes;
    std::int32_t n = 0;
    if (isflowkind(kind)) {
        const bool economic = kind == K::economicflows;
        const std::string label = economic ? economicflows->getlabel(number) : environmentalflows->getlabel(number);
        const std::optional<CopyFlowOptions> options =
            askcopyflow(&form, (economic ? "Copy economic flow " : "Copy environmental flow ") + label, economic);
        if (options) n = economic ? copyeconomicflow(number, *options) : copyenvironmentalflow(number, *options);
    } else if (issimplekind(kind)) {
        n = copysimpleitem(kindletter(kind), number);
    } else if (const ItemEditorRunner& runner = installedrunner(); runner.copy) {
        runner.copy(kind, number);
    }
    if (n != 0) {
        manageitemsunit.current(kind) = n;
        form.FormClick();
        selectitem(form, n);
        if (kind == K::economicflows) economicflows->edititem(n, false, "name");
        if (kind == K::environmentalflows) environmentalflows->edititem(n, false, "name");
        if (issimplekind(kind))
            withitemlist(kind, [n](auto& list) {
                if constexpr (requires { list.edititem(n); }) list.edititem(n);
            });
    }
    // A copy cancelled in its dialog made nothing; the item editor marks the copy it makes.
    if (n != 0 || storedsince(before)) status->markmodified();
    form.FormClick();
}

// The deletion itself; false when the user refused or cancelled.
bool deleteselected(TManageItemsForm& form, ItemKind kind, std::int32_t number)
{
    const char letter = kindletter(kind);
    const std::int32_t uses = withitemlist(kind, [number](const auto& list) { return list.countuses(number); });
    if (!issimplekind(kind)) {
        if (uses > 0 && !askconfirmation(inusequestion(letter, number))) return false;
        deletemainitem(letter, number);
        return true;
    }
    std::int32_t replacement = 0;
    if (uses > 0) {
        const std::optional<std::int32_t> chosen = askreassign(&form, letter, number);
        if (!chosen) return false;
        replacement = *chosen;
        if (replacement == 0) {
            const std::string question = removalquestion(kind, number);
            if (!question.empty() && !askconfirmation(question)) return false;
        }
    }
    deletesimpleitem(letter, number, replacement);
    return true;
}

void deleteitem(TManageItemsForm& form)
{
    const std::int32_t number = form.selecteditem();
    if (number == 0) return;
    {
        ProgressTask progress("Deleting item");
        if (deleteselected(form, form.kind(), number)) status->markmodified();
        progress.finish();
    }
    form.FormClick();
}

void compareitem(TManageItemsForm& form)
{
    const std::int32_t number = form.selecteditem();
    if (number == 0) return;
    Titemlabel label;
    const GridData& grid = form.ItemsGrid->griddata();
    parseitemlabel(grid.Cells(0, grid.Row), label);
    TCompareItemsForm window(&form);
    window.kind = label.kind != ' ' ? label.kind : kindletter(form.kind());
    window.item1 = number;
    window.exec();
}

void checkall(TManageItemsForm& form)
{
    ui().showtext("Check all items", checkitems(form.kind()));
}

void insertstandard(TManageItemsForm& form)
{
    insertstandarditems(form.kind());
    status->markmodified();
    form.FormClick();
}

void printlist(TManageItemsForm& form)
{
    printthroughdialog(&form, {}, [&form](TOutputForm& output, bool) {
        output.writegrid(form.ItemsGrid->wholetable());
        output.enditem();
    });
}

}  // namespace

ItemEditorRunner setitemeditorrunner(ItemEditorRunner runner)
{
    return std::exchange(installedrunner(), std::move(runner));
}

void installitemmanagercommands()
{
    setitemmanagerhook(ImCommand::edit, edititem);
    setitemmanagerhook(ImCommand::add, additem);
    setitemmanagerhook(ImCommand::copy, copyitem);
    setitemmanagerhook(ImCommand::deleteitem, deleteitem);
    setitemmanagerhook(ImCommand::compare, compareitem);
    setitemmanagerhook(ImCommand::checkall, checkall);
    setitemmanagerhook(ImCommand::insertstandard, insertstandard);
    setitemmanagerhook(ImCommand::print, printlist);
}

void printthroughdialog(QWidget* owner, const std::string& option,
                        const std::function<void(TOutputForm& output, bool optionchecked)>& write)
{
    const PrintMemory memory = printmemory ? printmemory() : PrintMemory{};
    TOutputForm output(owner, 0);
    if (memory.filename != nullptr) output.filename = *memory.filename;
    if (memory.append != nullptr) output.append = *memory.append;
    if (!option.empty()) output.OptionCheckBox->setText(qt(option));
    if (output.exec() != QDialog::Accepted) return;
    if (memory.filename != nullptr) *memory.filename = output.filename;
    if (memory.append != nullptr) *memory.append = output.append;
    write(output, !option.empty() && output.OptionCheckBox->isChecked());
}
