// calc/hooks.cpp
#include "calc/hooks.h"

#include "toolkit/uiservices.h"

#include <utility>

namespace {

CalcHooks& installed()
{
    static CalcHooks hooks;
    return hooks;
}

}  // namespace

CalcHooks setcalchooks(CalcHooks hooks) { return std::exchange(installed(), std::move(hooks)); }

void nosolution()
{
    if (installed().nosolution) {
        installed().nosolution();
        return;
    }
    askconfirmation("Could not solve inventory. Give diagnosis?");
}
