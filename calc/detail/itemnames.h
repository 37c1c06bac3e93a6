// calc/detail/itemnames.h: an item of the system input named for a message, as the calculation
// tells the user about a value or a demand it cannot use.
#pragma once

#include "calc/systeminput.h"

#include <cstdint>
#include <string>

// "economic flow [G1] steel": the kind's word, the label and, where the input gives one, the
// name. Kind 'G' becomes 'W' for a waste.
std::string item_with_kind(const SystemInput& in, char kind, std::uint32_t item);
