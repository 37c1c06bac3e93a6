// shell/detail/someof.h: a list of item names as a message names it: the first few, joined by
// commas, and how many more there are ("[P1] a, [P2] b and 12 more").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace detail {

inline std::string someof(const std::vector<std::string>& names, std::size_t most)
{
    std::string text;
    for (std::size_t k = 0; k < names.size() && k < most; ++k) text += (k == 0 ? "" : ", ") + names[k];
    if (names.size() > most) text += " and " + std::to_string(names.size() - most) + " more";
    return text;
}

}  // namespace detail
