#include "app/windows.h"

#include "analysis/analysiswindows.h"
#include "uncertainty/uncertaintyanalysisform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installanalysiswindows();
    installuncertaintywindows();
}
