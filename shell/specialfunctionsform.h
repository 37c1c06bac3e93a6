// shell/specialfunctionsform.h: the handlers of the main window's Special menu: each asks first,
// runs its operation (shell/specialfunctions.h) under the progress window and shows what it
// ends with. The main window refreshes after each command itself.
#pragma once

#include <cstdint>
#include <functional>

// Installs the handlers of "&Create all alternatives ...", "System e&xpansion ...", "Aggregate
// &process data ...", "&Standardize technology matrix ..." and "Analyse &total ..." in the
// main window's command table.
void installspecialfunctions();

// How Analyse total asks for its total set: the 1-based total, 0 when none was chosen. The
// default shows Select item for kind "T". Returns the one in force before.
using TotalChooser = std::function<std::int32_t()>;
TotalChooser settotalchooser(TotalChooser chooser);
