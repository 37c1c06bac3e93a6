// bench/measure.h: what the benchmarks that compare against a plain reference measure with:
// the median of interleaved rounds and the process's memory figures. Header-only.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A figure of /proc/self/status in MB: "VmRSS" now, "VmHWM" the peak (reset by writing 5 to
// /proc/self/clear_refs).
inline double statusmegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}
