// toolkit/detail/boxstatistics.h: the five numbers of a box plot, computed as the numerical
// library's statistics define them: median of a sorted copy, lower quartile the median of the
// first ceil(n/2) sorted values, upper quartile the median of the last ceil(n/2); the mean of
// two middle values is formed in single precision. Kept here until the library's statistics
// serve the plotter.
#pragma once

#include "numerics/errors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace detail {

struct BoxStatistics {
    float minimum = 0;
    float lowerquartile = 0;
    float median = 0;
    float upperquartile = 0;
    float maximum = 0;
};

// Median of a sorted, non-empty list.
inline float sortedmedian(std::span<const float> sorted)
{
    const std::size_t n = sorted.size();
    if (n % 2 == 1) return sorted[n / 2];
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0f;
}

// Values that are not numbers are left out: they have no place in the order and would break
// the sort. EInvalidArgument "Invalid argument" when no value is left.
inline BoxStatistics boxstatistics(std::vector<float> values)
{
    std::erase_if(values, [](float v) { return std::isnan(v); });
    if (values.empty()) throw EInvalidArgument();
    std::sort(values.begin(), values.end());
    const std::span<const float> all(values);
    const std::size_t half = (values.size() + 1) / 2;
    return {values.front(), sortedmedian(all.first(half)), sortedmedian(all),
            sortedmedian(all.last(half)), values.back()};
}

}  // namespace detail
