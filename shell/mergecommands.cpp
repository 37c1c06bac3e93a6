/*
 * Carries out the item window's merge, conversion and monetarize commands, each hooked to its
 * command by installmergecommands and handed the form it works on. A command reads the selection
 * from the form, asks the user through dialogs, leaves the work to the model functions and ends
 * with FormClick on the form. Backing out returns before the model is changed and, except in
 * mergeitem, also before FormClick. Merging, waste conversion and monetarizing run in an inner
 * block that owns the ProgressTask, so the task is destroyed before the closing FormClick.
 */
#include "shell/mergecommands.h"

#include "model/flowconversions.h"
#include "model/flows.h"
#include "model/merge.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "shell/flowconversionforms.h"
#include "shell/itemcommands.h"
#include "shell/manageitemsform.h"
#include "shell/mergeforms.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

namespace {

using K = ItemKind;

// The returned function keeps a reference to the form, so it must not outlive it; the callers pass
// it straight into the merge call.
FactorDecision adjustvalue(TManageItemsForm& form)
{
    return [&form](const FactorCollision& collision) { return askadjustvalue(&form, collision); };
}

// Merge refreshes also when the dialog was cancelled or the kind merges nothing; it marks the
// project modified only when it merged.
void mergeitem(TManageItemsForm& form)
{
    const char letter = kindletter(form.kind());
    const std::int32_t child = form.selecteditem();
    bool merged = false;
    {
        ProgressTask progress("Merging item");
        // The tests run left to right, so without a selection (child 0) or with a kind that cannot
        // merge no dialog opens, and control still reaches finish.
        if (child != 0 && mergeablekind(letter))
            if (const std::optional<MergeChoice> choice = askmerge(&form, letter, child)) {
                // Where two outputs of a process become one, the merged flow gets two
                // producers, or a spread of the child's (or of a twin flow's) goes, the user
                // hears it first.
                const std::string question = mergequestion(letter, child, choice->parent, choice->factor);
                // An empty question means there is nothing to warn about, and the merge goes ahead
                // without asking.
                if (question.empty() || askconfirmation(question)) {
                    mergeitems(letter, child, choice->parent, choice->factor, adjustvalue(form));
                    merged = true;
                }
            }
        progress.finish();
    }
    // A merge cancelled or refused changed nothing: nothing to save.
    if (merged) status->markmodified();
    form.FormClick();
}

// The letter picks the kind whose subitems are merged, and with it the question and the progress
// message.
void mergesubitemscommand(TManageItemsForm& form, char letter)
{
    if (!askconfirmation(mergesubitemsquestion(letter))) return;
    {
        ProgressTask progress(mergesubitemsmessage(letter));
        progress->showcancel();
        mergesubitems(letter, &*progress, adjustvalue(form));
        progress.finish();
    }
    form.FormClick();
}

// The selected economic flow, 0 when the grid shows another kind or no item.
std::int32_t selectedeconomic(TManageItemsForm& form)
{
    return form.kind() == K::economicflows ? form.selecteditem() : 0;
}

void convertwaste(TManageItemsForm& form)
{
    const std::int32_t selected = selectedeconomic(form);
    // The test for 0 comes first, so no item is looked up without a selection.
    const bool iswaste = selected != 0 && economicflows->item(selected).kind == 1;
    const std::optional<WasteConversion> choice = askconvertwaste(&form, iswaste);
    if (!choice) return;
    {
        ProgressTask progress;
        // Index 0 stands for all wastes: with flow 7 selected, 7 is passed for that flow alone and
        // 0 for all.
        convertwastes(choice->prefix, choice->suffix, choice->all ? 0 : selected, &*progress);
        progress.finish();
    }
    form.FormClick();
}

void converteconomic(TManageItemsForm& form)
{
    const std::int32_t e = selectedeconomic(form);
    if (e == 0) return;
    const std::optional<FlowConversion> choice = askconverteconomic(&form, e);
    if (!choice) return;
    // Asked before the new compartment is made: a refusal leaves everything as it was.
    if (const std::string question = economicconversionquestion(e); !question.empty() && !askconfirmation(question))
        return;
    // The dialog's position counts from 0, compartments from 1. With 4 compartments, position 3
    // gives the existing 4; position 4 gives 5, beyond the count, so a compartment is added at the
    // end and opened for editing.
    std::int32_t compartment = choice->position + 1;
    if (compartment > compartments->count) {
        compartments->insertitem(compartments->count + 1);
        compartment = compartments->count;
        compartments->edititem(compartment);
    }
    convertedtoenvironmental(e, compartment, choice->processes, choice->industries, {});
    form.FormClick();
}

void convertenvironmental(TManageItemsForm& form)
{
    const std::int32_t g = form.kind() == K::environmentalflows ? form.selecteditem() : 0;
    if (g == 0) return;
    const std::optional<FlowConversion> choice = askconvertenvironmental(&form, g);
    if (!choice) return;
    // Unlike the compartment above, this position is passed without adding 1.
    convertedtoeconomic(g, static_cast<std::uint8_t>(choice->position), choice->processes, choice->industries);
    form.FormClick();
}

void monetarizeflows(TManageItemsForm& form)
{
    if (const std::string refusal = monetarizerefusal(); !refusal.empty()) {
        showwarning(refusal);
        return;
    }
    const std::int32_t selected = selectedeconomic(form);
    const bool priced = selected != 0 && economicflows->item(selected).price != 0;
    const std::optional<bool> all = askmonetarize(&form, priced);
    if (!all) return;
    // Declared outside the block because the warnings are read from it after the progress task has
    // ended.
    MonetarizeOutcome outcome;
    {
        ProgressTask progress(*all ? monetarizingmessage() : std::string());
        outcome = monetarize(*all ? 0 : selected, &*progress);
        progress.finish();
    }
    for (const std::string& warning : monetarizewarnings(outcome)) showwarning(warning);
    status->markmodified();
    form.FormClick();
}

}  // namespace

void installmergecommands()
{
    setitemmanagerhook(ImCommand::merge, mergeitem);
    // A hook receives only the form, so these lambdas supply the kind letter.
    setitemmanagerhook(ImCommand::mergesubclasses, [](TManageItemsForm& form) { mergesubitemscommand(form, 'K'); });
    setitemmanagerhook(ImCommand::mergesubstages, [](TManageItemsForm& form) { mergesubitemscommand(form, 'S'); });
    setitemmanagerhook(ImCommand::mergesubcompartments, [](TManageItemsForm& form) { mergesubitemscommand(form, 'M'); });
    setitemmanagerhook(ImCommand::convertwaste, convertwaste);
    setitemmanagerhook(ImCommand::converteconomic, converteconomic);
    setitemmanagerhook(ImCommand::convertenvironmental, convertenvironmental);
    setitemmanagerhook(ImCommand::monetarize, monetarizeflows);
}
