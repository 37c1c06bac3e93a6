// editors/flowconnectionsform.h: the windows behind the item editor's flow handlers: the flow
// chooser set up by the handler's filter and the value and uncertainty editor, owned by the
// item editor.
#pragma once

#include "editors/flowconnections.h"

class QWidget;

// The flow chooser shown modally with the filter's kind, region and Goods, Wastes and Cut-off
// flows boxes; no choice (flow 0) when cancelled.
FlowChoice chooseflow(QWidget* owner, const FlowFilter& filter);
// The chooser and the value editor owned by `owner`; `show` brings a connected or transferred
// entry into view.
ConnectionDialogs connectiondialogs(QWidget* owner, ShowEntry show);
