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

void tell_no_producer(const std::string& text)
{
    if (installed().no_producer) {
        installed().no_producer(text);
        return;
    }
    showwarning(text);
}

// --- The result windows

namespace {

ResultWindowHooks& resulthooks()
{
    static ResultWindowHooks hooks;
    return hooks;
}

}  // namespace

ResultWindowHooks setresultwindowhooks(ResultWindowHooks hooks) { return std::exchange(resulthooks(), std::move(hooks)); }

void opencontributionanalysis(const ContributionPreset& preset)
{
    if (resulthooks().contributionanalysis) resulthooks().contributionanalysis(preset);
}

void opencomparativeanalysis(int level)
{
    if (resulthooks().comparativeanalysis) resulthooks().comparativeanalysis(level);
}

void openuncertaintyanalysis(int level, std::uint32_t alternative)
{
    if (resulthooks().uncertaintyanalysis) resulthooks().uncertaintyanalysis(level, alternative);
}

void openitemeditorresults(char kind, std::int32_t alternativeitem)
{
    if (resulthooks().itemeditorresults) resulthooks().itemeditorresults(kind, alternativeitem);
}

void openmanageprojectadvanced()
{
    if (resulthooks().manageprojectadvanced) resulthooks().manageprojectadvanced();
}
