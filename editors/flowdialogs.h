// editors/flowdialogs.h: the flow chooser's, the flow dialogs' and the cut-off window's place in
// the program: the model's flow, unit-change, attribute and adjust-name dialogs and the main
// window's cut-off command.
#pragma once

// Installs every hook these windows fill; the program calls it once before the main window.
void installflowdialogs();
