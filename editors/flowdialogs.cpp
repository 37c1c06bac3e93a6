/*
 * Fills the flow-related dialog hooks and binds the cut-off command to its window, so a call
 * through a hook reaches the window code from here on.
 */
#include "editors/flowdialogs.h"

#include "editors/cutoffform.h"
#include "editors/editflowform.h"
#include "editors/smalldialogsform.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/simplelists.h"
#include "shell/commands.h"

void installflowdialogs()
{
    seteditflowdialog(editflowdialog);
    setchangeunitdialog(changeunitdialog);
    seteditattributedialog(editattributedialog);
    setadjustnamedialog(adjustnamedialog);
    setcommandhook(Cmd::cutoff, [](const CommandPreset&) { opencutoffwindow(); });
}
