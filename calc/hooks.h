// calc/hooks.h: the calls from the calculation up into windows that are built later (the main
// window's diagnosis offer). Each has a plain default; the window fills it in when it exists.
#pragma once

#include <functional>

struct CalcHooks {
    // A solve left the results unsolved: the main window offers its diagnosis. Default: asks
    // "Could not solve inventory. Give diagnosis?" and, having no diagnosis window, does no more.
    std::function<void()> nosolution;
};

// Installs the hooks; an empty member keeps the default. Returns the hooks in force before.
CalcHooks setcalchooks(CalcHooks hooks);
// TKAVLAForm.nosolution through the installed hook.
void nosolution();
