#include "app/windows.h"

#include "analysis/analysiswindows.h"
#include "editors/flowdialogs.h"
#include "exchange/importform.h"
#include "shell/projectforms.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installprojectwindows();
    installflowdialogs();
    installanalysiswindows();
    installimportwindow();
}
