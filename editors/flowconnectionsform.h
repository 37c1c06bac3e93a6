// editors/flowconnectionsform.h: the item editor's flow handlers in its window: the flow chooser
// set up by the handler's filter and the value and uncertainty editor, owned by the item editor,
// and the wiring of the flow pages' buttons.
#pragma once

#include "editors/flowconnections.h"

class QWidget;

// The flow chooser shown modally with the filter's kind, region and Goods, Wastes and Cut-off
// flows boxes; no choice (flow 0) when cancelled.
FlowChoice chooseflow(QWidget* owner, const FlowFilter& filter);
// The chooser and the value editor owned by `owner`; `show` brings a connected or transferred
// entry into view.
ConnectionDialogs connectiondialogs(QWidget* owner, ShowEntry show);

// Wires the item editor's flow page buttons (Connect, Disconnect, Edit coef., Flip direction,
// Transfer, Cut off) and the double click on its flow grids to the handlers of
// editors/flowconnections.h; each ends with the editor's refresh.
void installflowconnections();
