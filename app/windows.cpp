/*
 * Wires the window libraries into the program by calling one install function after another in a
 * fixed sequence; no state is kept here, so a library whose call is left out still compiles and
 * its hooks are simply not installed.
 */
#include "app/windows.h"

#include "analysis/analysiswindows.h"
#include "editors/allocationwindows.h"
#include "editors/dataform.h"
#include "editors/flowconnectionsform.h"
#include "editors/flowdialogs.h"
#include "editors/itemeditorcommandsform.h"
#include "editors/matrixviewerform.h"
#include "editors/metainfoform.h"
#include "exchange/eth3.h"
#include "exchange/exportform.h"
#include "exchange/importform.h"
#include "exchange/scanecospoldform.h"
#include "exchange/scanelcdform.h"
#include "shell/kavlaform.h"
#include "shell/manageitemsform.h"
#include "shell/mergecommands.h"
#include "shell/projectforms.h"
#include "shell/rearrangeform.h"
#include "shell/specialfunctionsform.h"
#include "toolkit/qtcanvas.h"
#include "uncertainty/sensitivitywindows.h"
#include "uncertainty/uncertaintyanalysisform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    // Every chart (the analyses' Graph buttons, the result windows' charts) opens the plot window.
    installplotwindow();
    // An exception thrown by one of these calls leaves the ones after it undone, with the earlier
    // hooks already in place.
    installprojectwindows();
    installitemmanager();
    installitemeditor();
    installitemcommands();
    installrearrangecommands();
    installmergecommands();
    installflowdialogs();
    installflowconnections();
    installmatrixviewer();
    installmetainformationeditors();
    installanalysiswindows();
    installuncertaintywindows();
    installsensitivitywindows();
    installimportwindow();
    installecospold();
    installelcd();
    installeth3();
    installexportwindow();
    // The sequence cannot be rebuilt by sorting the include paths: the allocation header is in
    // editors/ and the special functions header in shell/, yet both calls come after the import
    // and export windows.
    installallocationandfamilies();
    installspecialfunctions();
}
