// tests/calc/publishedruns.h: the files of tests/data/calc worked out from a published database
// outside the program, as the tests that check against them read them.
#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::string calcdata(const char* name) { return std::string(KAVLA_TEST_DATA_DIR "/calc/").append(name); }

// Runs "c j s(j)" of a reference file, by column c (the process whose product is demanded).
using Runs = std::map<std::uint32_t, std::map<std::uint32_t, double>>;
inline Runs readruns(const std::string& path)
{
    Runs runs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::uint32_t c = 0, j = 0;
        double s = 0;
        fields >> c >> j >> s;
        runs[c][j] = s;
    }
    return runs;
}
