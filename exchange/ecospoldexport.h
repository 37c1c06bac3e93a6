// exchange/ecospoldexport.h: the door from the "&Ecospold" page of the export window to the
// EcoSpold 1 writer, which the EcoSpold part of the exchange installs at start-up. The page
// keeps OK disabled while no writer is installed.
#pragma once

#include <functional>
#include <string>

// Writes the items named in `selection` (item labels joined by commas, such as "[P3],[E12]")
// into `filename` as one EcoSpold 1 document; tells the user itself of what goes wrong.
using EcospoldWriter = std::function<void(const std::string& filename, const std::string& selection)>;

// Installs the writer (an empty one removes it) and returns the one in force before.
EcospoldWriter setecospoldwriter(EcospoldWriter writer);
const EcospoldWriter& ecospoldwriter();
