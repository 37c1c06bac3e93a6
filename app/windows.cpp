#include "app/windows.h"

#include "analysis/analysiswindows.h"
#include "editors/connectionsform.h"
#include "editors/dataform.h"
#include "editors/flowdialogs.h"
#include "exchange/importform.h"
#include "shell/kavlaform.h"
#include "shell/manageitemsform.h"
#include "shell/projectforms.h"
#include "uncertainty/uncertaintyanalysisform.h"

// One line per window library, in the order of the layers.
void installwindows()
{
    installprojectwindows();
    // The item manager stands below the editors: it gets their Connections window from here.
    installitemmanager([](std::int32_t alternative, std::int32_t process) {
        TConnectionsForm form(KAVLAForm);
        form.alternative = alternative;
        form.process = process;
        form.exec();
    });
    installitemeditor();
    installflowdialogs();
    installanalysiswindows();
    installuncertaintywindows();
    installimportwindow();
}
