#include "model/status.h"

Tstatus* status = nullptr;
Tsessionsettings* sessionsettings = nullptr;
Tprogramsettings* programsettings = nullptr;

Tprogramsettings::Tprogramsettings() : wastes(Tstrvector::createempty())
{
    wastes.setelement(1, "waste");
}

void Tstatus::markmodified()
{
    modified = true;
    backedup = false;
}
