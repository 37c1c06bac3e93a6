/*
 * Carries out the item editor's New, Copy, Delete and Print with their windows, and opens the
 * editor on behalf of other windows. The commands take the TDataForm itself as the position, so
 * the rules change the form's own index, and FormClick then redraws from it. A change to the model
 * is followed by markmodified and a refresh. installitemcommands connects all this: hooks for the
 * editor's own buttons, and callbacks for alternatives, item management and project output.
 */
#include "editors/itemeditorcommandsform.h"

#include "calc/results.h"
#include "editors/dataform.h"
#include "editors/detail/editoritems.h"
#include "editors/itemeditorcommands.h"
#include "editors/itemeditorfields.h"
#include "editors/itemeditoroutput.h"
#include "editors/wizardsform.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/status.h"
#include "shell/alternativeselection.h"
#include "shell/copyitemforms.h"
#include "shell/itemcommandsform.h"
#include "shell/kavlaform.h"
#include "toolkit/outputform.h"
#include "toolkit/outputsink.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

namespace {

// A dialog opened while another is modal must belong to that one, or it would have the blocked
// main window as its parent.
QWidget* owner()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return KAVLAForm;
}

// The Name page in front, refreshed, the name field focused.
void backtoname(TDataForm& form)
{
    form.showpage(form.NameTabSheet);
    form.FormClick();
    // The made-up name ("new process", "Copy of ...") is there to be typed over.
    form.NameEdit->setFocus();
    form.NameEdit->selectAll();
}

// The page's Connect, as its button runs it: the chooser, the unit entry, the value editor.
void connectpage(TDataForm& form, FlowPage page)
{
    // Does nothing when no connect hook has been installed; the new alternative then simply stays
    // without a flow.
    if (const DataFormHooks& hooks = dataformhooks(); hooks.connect) hooks.connect(form, page);
}

// A new alternative whose reference flow is connected at once.
void directnewalternative(TDataForm& form, int pending)
{
    // The form must show the new alternative before the chooser opens, because Connect works on
    // the form's current item.
    form.FormClick();
    if (pending == referencechoice::singleinflow || pending == referencechoice::singleoutflow) {
        const FlowPage page = pending == referencechoice::singleoutflow ? FlowPage::outflows : FlowPage::inflows;
        connectpage(form, page);
        // Naming comes after connecting, since the name is made from the connected flow. A
        // cancelled chooser gives no page and leads to the Name page; a waste can lead to the page
        // opposite the one it was connected on.
        const std::optional<FlowPage> shown = namenewalternative(currentitem(form), pending);
        form.showpage(shown ? form.flowpage(*shown).sheet : form.NameTabSheet);
    }
    status->markmodified();
    form.FormClick();
}

Titemcounts itemcounts()
{
    Titemcounts counts;
    status->countitems(counts);
    return counts;
}

bool samecounts(const Titemcounts& a, const Titemcounts& b)
{
    const auto fields = [](const Titemcounts& c) {
        // The tuple of references compares field by field without copying. A count added to
        // Titemcounts must be added here too, or a change in it goes unnoticed by newitemcommand.
        return std::tie(c.alternatives, c.processes, c.categories, c.totals, c.families, c.industries, c.economicflows,
                        c.environmentalflows, c.units, c.classes, c.stages, c.compartments, c.regions, c.attributes);
    };
    return fields(a) == fields(b);
}

// The grid targets only bring their page to the front and leave focus null; the others name a
// control to focus, with the name field as fallback.
void applytarget(TDataForm& form, EditorTarget target)
{
    using T = EditorTarget;
    QWidget* focus = nullptr;
    switch (target) {
    case T::inflows: form.showpage(form.EconomicInflowsTabSheet); break;
    case T::outflows: form.showpage(form.EconomicOutflowsTabSheet); break;
    case T::resources: form.showpage(form.EnvironmentalResourcesTabSheet); break;
    case T::emissions: form.showpage(form.EnvironmentalEmissionsTabSheet); break;
    case T::code: focus = form.CodeEdit; break;
    case T::unit: focus = form.UnitComboBox; break;
    case T::stage: focus = form.StageComboBox; break;
    case T::region: focus = form.RegionComboBox; break;
    case T::locked: focus = form.LockedCheckBox; break;
    case T::metainformation: focus = form.MetaInformationFormatComboBox; break;
    case T::costs: focus = form.CostsEdit; break;
    case T::selectalternative: focus = form.SelectAlternativeCheckBox; break;
    case T::referencealternative: focus = form.ReferenceAlternativeCheckBox; break;
    // Runs the allocation button's handler first; the focus moves to the name field when that has
    // returned.
    case T::allocation: form.AllocationButtonClick(); focus = form.NameEdit; break;
    default: focus = form.NameEdit; break;
    }
    // The refresh comes before the focus, as it sets which controls are enabled and a disabled
    // control cannot take the focus.
    form.FormClick();
    if (focus != nullptr) focus->setFocus();
}

// The item editor of the manager's main kinds; the families window is not among them.
ItemEditorRunner editorrunner()
{
    ItemEditorRunner runner;
    // Shared by the three actions: the action runs on a refreshed form just before it is shown
    // modally. The kind is set first because index() picks its field by kind. An index of 0 or
    // less opens on item 1.
    const auto opened = [](ItemKind kind, std::int32_t index, const std::function<void(TDataForm&)>& before) {
        if (kind == ItemKind::families) return;
        TDataForm form(owner());
        form.kind = kindletter(kind);
        form.index() = index > 0 ? index : 1;
        form.FormClick();
        before(form);
        form.exec();
    };
    // The helper is captured by value because the runner outlives this function.
    runner.edit = [opened](ItemKind kind, std::int32_t index, EditorTarget target) {
        opened(kind, index, [target](TDataForm& form) { applytarget(form, target); });
    };
    runner.add = [opened](ItemKind kind, std::int32_t index) {
        opened(kind, index, [](TDataForm& form) { form.AddItemButtonClick(); });
    };
    runner.copy = [opened](ItemKind kind, std::int32_t index) {
        opened(kind, index, [](TDataForm& form) { form.CopyItemButtonClick(); });
    };
    return runner;
}

}  // namespace

void newitemcommand(TDataForm& form)
{
    const char kind = form.kind;
    const bool alternativewizard = kind == 'A' && programsettings->wizardnewalternative;
    const bool processwizard = kind == 'P' && programsettings->wizardnewprocess;
    bool stored = true;
    if (alternativewizard || processwizard) {
        // Taken before the wizard runs, as the only way to tell afterwards whether a cancelled
        // wizard left something behind.
        const Titemcounts before = itemcounts();
        const bool made = alternativewizard ? runwizardnewalternative(&form) : runwizardnewprocess(&form);
        // The last item of the list is taken as the one the wizard made.
        if (made) form.index() = itemcount(kind);
        form.FormClick();
        // A cancelled wizard stored nothing, unless a flow it made on the way stays.
        stored = made || !samecounts(before, itemcounts());
    } else if (kind == 'A') {
        const std::optional<FlowPage> page = form.activeflowpage();
        // Must be read before the append, after which the current item is the new alternative and
        // its choice would be read instead. On the Name page there is no flow page, and the &&
        // keeps the empty value from being read.
        const int pending = pendingreference(form, page && economicpage(*page));
        appendnewitem(form);
        if (connectsreferenceflow(pending, programsettings->viewmode)) {
            directnewalternative(form, pending);
            // directnewalternative has already marked the project modified and chosen the page, so
            // going on to backtoname would move the user away from the connected flow.
            return;
        }
    } else {
        appendnewitem(form);
    }
    if (stored) status->markmodified();
    backtoname(form);
}

void copyitemcommand(TDataForm& form)
{
    const std::int32_t source = currentitem(form);
    if (source == 0) return;
    // Cancelling the options leaves the index and the modified mark alone; only the Name page
    // comes to the front.
    if (const std::optional<CopyItemOptions> options = askcopyitem(&form, copyitempreset(form.kind, source))) {
        // The Edit flow dialog of each cloned flow opens as the flow is made.
        form.index() = copymainitem(form.kind, source, *options,
                                    [](std::int32_t flow) { economicflows->edititem(flow, false, "name"); });
        status->markmodified();
    }
    backtoname(form);
}

void deleteitemcommand(TDataForm& form)
{
    const std::int32_t item = currentitem(form);
    if (item == 0) return;
    {
        // The inner block ends the progress display before the final refresh.
        ProgressTask progress("Deleting item");
        const std::int32_t uses =
            editordetail::withitemlist(form.kind, [item](const auto& list) { return list.countuses(item); });
        // The question is asked only for an item that is used somewhere; an unused one is deleted
        // at once. Refusing leaves the list and the modified mark untouched.
        if (uses != 0 && !askconfirmation(inusequestion(form.kind, item))) {
            form.FormClick();
            return;
        }
        deletecurrentitem(form);
        status->markmodified();
        progress.finish();
    }
    form.FormClick();
}

void printitemcommand(TDataForm& form)
{
    printthroughdialog(&form, "Only this page of the form", [&form](TOutputForm& output, bool onlythispage) {
        OutputTo<TOutputForm> sink(output);
        // The dialog's option means one page while outputitem expects whether to write the whole
        // item, hence the negation.
        outputitem(form, !onlythispage, form.activeflowpage(), sink);
    });
}

void installitemcommands()
{
    // Starts from the hooks already installed and replaces only its own, so that others, such as
    // connect, are kept when the set is stored back.
    DataFormHooks hooks = dataformhooks();
    hooks.newitem = newitemcommand;
    hooks.copyitem = copyitemcommand;
    hooks.deleteitem = deleteitemcommand;
    hooks.print = printitemcommand;
    // Both boxes change what the next calculation selects, as the selection window's buttons do.
    hooks.selectalternative = [](TDataForm& form) {
        if (const std::int32_t a = currentitem(form)) togglealternative(a);
        form.FormClick();
    };
    hooks.referencealternative = [](TDataForm& form) {
        if (const std::int32_t a = currentitem(form)) setreferencealternative(a);
        form.FormClick();
    };
    setdataformhooks(std::move(hooks));

    setalternativeeditor([](std::int32_t a) {
        TDataForm form(owner());
        form.kind = 'A';
        form.alternativeindex = a > 0 ? a : 1;
        form.FormClick();
        // An argument of 0 asks for a new alternative: the form opens on item 1 and the Add
        // button's handler runs before the window is shown.
        if (a == 0) form.AddItemButtonClick();
        form.exec();
        // Results are cleared whenever this editor closes, whether or not something was changed in
        // it.
        results->clear();
    });
    setprojectitemwriter([](char kind, std::int32_t index, OutputSink& sink) {
        // Output for a project needs no window: a position of its own names the item, with kind
        // set before index(), and no active page is given because the whole item is written.
        ItemEditorPosition position;
        position.kind = kind;
        position.index() = index;
        outputitem(position, true, std::nullopt, sink);
    });
    setitemeditorrunner(editorrunner());
    installitemmanagercommands();
}
