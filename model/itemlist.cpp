/*
 * Helpers that connect the list templates to the settings, status and project objects, doing
 * nothing while the object they need is null, and that report bad item numbers.
 */
#include "model/itemlist.h"

#include "model/projectdata.h"
#include "model/status.h"
#include "toolkit/uiservices.h"

namespace itemlistdetail {

bool showlabels()
{
    // Until the settings exist, display names carry no label.
    return programsettings != nullptr && programsettings->includelabels;
}

void markprojectmodified()
{
    if (status != nullptr) status->markmodified();
}

void checkmemoryifset()
{
    if (projectdata != nullptr) projectdata->checkmemoryifset();
}

void reportmissing(const char* noun, std::int32_t i)
{
    showinformation(std::string("Cannot find ") + noun + " " + std::to_string(i));
}

void rangeerror()
{
    throw ERangeError();
}

}  // namespace itemlistdetail
