// shell/itemcommandsform.h: the item manager's item commands (Edit, Add, Copy, Delete, Compare,
// Check all items, Insert standard, Print) joined to its window through its command hooks. Flows
// and the simple lists are handled here; alternatives, processes, categories, totals, industries
// and families open the windows that edit them, which stand above this library and come in
// through `ItemEditorRunner`.
#pragma once

#include "shell/itemcommands.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class TManageItemsForm;
class TOutputForm;

// The editing windows of the main kinds, as the item manager runs them: each opens the item
// editor (or the families window) modally and frees it. An empty member leaves its command to do
// nothing for those kinds.
struct ItemEditorRunner {
    // On item `index`, focused on the control or page of the column the user stood in.
    std::function<void(ItemKind kind, std::int32_t index, EditorTarget target)> edit;
    // With its New, or its Copy, pressed in code before it is shown.
    std::function<void(ItemKind kind, std::int32_t index)> add;
    std::function<void(ItemKind kind, std::int32_t index)> copy;
};
// Installs (or replaces) the runner; returns the one before, so that a later window can take
// over one kind and hand the others on.
ItemEditorRunner setitemeditorrunner(ItemEditorRunner runner);

// The item manager's Edit, Add, Copy, Delete, Compare, Check all items, Insert standard and
// Print through its command hooks.
void installitemmanagercommands();

// Print of a window: the output dialog in text style, preset from the print memory and stored
// back there after OK; `option`, when not empty, captions the dialog's extra check box. After OK
// `write` gets the dialog and whether that box was checked.
void printthroughdialog(QWidget* owner, const std::string& option,
                        const std::function<void(TOutputForm& output, bool optionchecked)>& write);
