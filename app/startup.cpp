#include "app/startup.h"

#include "calc/projectinput.h"
#include "model/projectdata.h"
#include "shell/projectcommands.h"

void startprogram(const std::vector<std::string>& arguments)
{
    installcalculation();
    initializecommonunit(arguments);
    // A project the command line opened is opened as Open opens one: the project dialogs and
    // Save special start in its folder, not in the folder of the stored settings.
    if (!projectdata->project.filename.empty()) usefolderof(projectdata->project.filename);
}

void stopprogram() { finalizecommonunit(); }
