#include "app/windows.h"

#include "analysis/analysiswindows.h"
#include "exchange/importform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installanalysiswindows();
    installimportwindow();
}
