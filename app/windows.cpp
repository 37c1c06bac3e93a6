#include "app/windows.h"

#include "analysis/analysiswindows.h"
#include "editors/dataform.h"
#include "editors/flowdialogs.h"
#include "exchange/exportform.h"
#include "exchange/importform.h"
#include "shell/projectforms.h"
#include "uncertainty/uncertaintyanalysisform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installprojectwindows();
    installitemeditor();
    installflowdialogs();
    installanalysiswindows();
    installuncertaintywindows();
    installimportwindow();
    installexportwindow();
}
