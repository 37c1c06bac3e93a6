#include "app/startup.h"

#include "calc/projectinput.h"
#include "model/projectdata.h"

void startprogram(const std::vector<std::string>& arguments)
{
    installcalculation();
    initializecommonunit(arguments);
}

void stopprogram() { finalizecommonunit(); }
