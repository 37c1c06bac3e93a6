#include "model/status.h"

Tstatus* status = nullptr;
Tsessionsettings* sessionsettings = nullptr;
Tprogramsettings* programsettings = nullptr;

void Tstatus::markmodified()
{
    modified = true;
    backedup = false;
}
