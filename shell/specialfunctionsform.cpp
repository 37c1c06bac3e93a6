/*
 * Ties five menu commands to the bulk operations on the project. installspecialfunctions hooks
 * each command to its click function, which returns with the project untouched when the
 * confirmation is declined. Between commands only the total chooser is kept here: settotalchooser
 * swaps it and analysetotalclick reaches it through choosetotal.
 */
#include "shell/specialfunctionsform.h"

#include "calc/hooks.h"
#include "editors/smalldialogsform.h"
#include "model/itemdata.h"
#include "shell/commands.h"
#include "shell/specialfunctions.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <QApplication>

#include <utility>

namespace {

TotalChooser& totalchooser()
{
    // Built empty on the first call, so a chooser can be set at any moment, even during static
    // initialisation.
    static TotalChooser chooser;
    return chooser;
}

std::int32_t choosetotal()
{
    // An empty std::function tests false, which leads to the selection dialog.
    if (const TotalChooser& chooser = totalchooser()) return chooser();
    return selectitem(QApplication::activeWindow(), 'T');
}

void createallalternativesclick()
{
    if (!askconfirmation(createallalternativesquestion())) return;
    ProgressTask task("Deleting alternatives");
    // The returned count is dropped: a cancelled run ends like a full one and keeps what it made.
    createallalternatives(*task);
    task.finish();
}

void systemexpansionclick()
{
    if (!askconfirmation(systemexpansionquestion)) return;
    ExpansionResult expansion;
    {
        // Declared before task, so destroyed after it.
        const HeldReports held;   // a report of the solves comes once the progress window is gone
        ProgressTask task;
        expansion = systemexpansion(*task);
        task.finish();
    }
    // Also false when a later alternative fails to solve, as additions are written only after all
    // solves.
    if (!expansion.solved) {
        nosolution();
        return;
    }
    ui().showtext("System expansion", expansion.lines);
}

void aggregateprocessdataclick()
{
    if (!askconfirmation(aggregatequestion)) return;
    AggregateEnd end = AggregateEnd::done;
    {
        const BusyCursor busy;
        ProgressTask task;
        end = aggregateprocessdata(*task);
        task.finish();
    }
    if (end == AggregateEnd::nosolution) nosolution();
    if (end == AggregateEnd::refused) showwarning(aggregaterefusal);
}

void standardizeclick()
{
    if (!askconfirmation(standardizequestion)) return;
    // Refused before the progress window shows: nothing is changed then.
    if (const std::string refusal = standardizerefusal(); !refusal.empty()) {
        showwarning(refusal);
        return;
    }
    ProgressTask task;
    // The operation repeats the refusal check itself before changing data.
    const std::string refusal = standardizetechnologymatrix(*task);
    task.finish();
    if (!refusal.empty()) showwarning(refusal);
}

void analysetotalclick()
{
    if (!askconfirmation(analysetotalquestion)) return;
    const std::int32_t total = choosetotal();
    // Totals count from 1, so 0 must stop here, before analysetotal appends anything.
    if (total == 0) return;
    analysetotal(total);
    // The flow, process and alternative stay added; without a current family only the analysis is
    // not opened.
    if (familydata == nullptr || familydata->currentfamily == 0) return;
    // The analysis opens on the new alternative, the last active one, and calculates at once.
    CommandPreset preset;
    preset.kind = 'T';
    preset.tab = "&3: Characterisation";
    preset.selectors = {1, 1, 1, 1, -1};
    runcommandhook(Cmd::contribution, preset);
}

}  // namespace

// Passing an empty chooser brings the dialog back.
TotalChooser settotalchooser(TotalChooser chooser) { return std::exchange(totalchooser(), std::move(chooser)); }

void installspecialfunctions()
{
    setcommandhook(Cmd::createallalternatives, [](const CommandPreset&) { createallalternativesclick(); });
    setcommandhook(Cmd::systemexpansion, [](const CommandPreset&) { systemexpansionclick(); });
    setcommandhook(Cmd::aggregateprocessdata, [](const CommandPreset&) { aggregateprocessdataclick(); });
    setcommandhook(Cmd::standardize, [](const CommandPreset&) { standardizeclick(); });
    setcommandhook(Cmd::analysetotal, [](const CommandPreset&) { analysetotalclick(); });
}
