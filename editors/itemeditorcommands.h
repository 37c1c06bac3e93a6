// editors/itemeditorcommands.h: the item editor's New and Delete without the window. New appends
// an item of the editor's kind; for an alternative it can connect its reference flow at once and
// name the alternative after it, by the reference type the editor showed when New was pressed
// (kept here as the editor's state, never read back from a control). Copy is the model's
// (model/itemoperations.h); the two alternative boxes are the selection window's
// (shell/alternativeselection.h), so both windows clear the results alike.
#pragma once

#include "editors/itemeditor.h"

#include <cstdint>
#include <optional>

// The reference type a New keeps for the alternative it makes: on an economic page the choice
// the shown alternative has (referencechoice::...), on the Name page none (-1).
int pendingreference(const ItemEditorPosition& position, bool economicpage);

// Whether a new alternative connects its reference flow at once: always at the student level,
// else unless the pending type is "Multiple flows".
bool connectsreferenceflow(int pending, std::uint8_t viewmode);

// Appends a new item of the editor's kind at the end of its list and makes it current.
void appendnewitem(ItemEditorPosition& position);

// After the reference flow of new alternative a was connected on the page of the pending type
// ("Single inflow" or "Single outflow"): the alternative is named "Output of " or "Input of " +
// its flow text by the kind of its one flow (unless the user typed a name), a waste's entry is reversed (a waste demanded as an
// outflow is an input to treat, and the other way round), and the page of the flow is returned.
// No flow (the chooser was cancelled): nothing changes and the Name page (empty) is returned.
std::optional<FlowPage> namenewalternative(std::int32_t a, int pending);

// Deletes the current item and keeps the index inside the list (1 when it fell off its end).
void deletecurrentitem(ItemEditorPosition& position);
