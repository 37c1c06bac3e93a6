// bench/matrixmarket.h: reads the benchmark systems (Matrix Market coordinate files of real
// numbers, 1-based "row column value" lines) into a Tnummatrix in indexed-sparse form, so that
// every benchmark measures the same matrices. Header-only; the benchmarks include it.
//
//   const Tnummatrix a = read_matrix_market(bench_system(20000));   // tech20k.mtx
//   const Tnummatrix b = read_matrix_market(bench_system(2000, "interv"));
//
// The systems live in ../shared/bench beside the checkout, or in the folder that the
// environment variable KAVLA_BENCH_DATA names.
#pragma once

#include "numerics/errors.h"
#include "numerics/nummatrix.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#ifndef KAVLA_BENCH_DIR
#define KAVLA_BENCH_DIR "../shared/bench"
#endif

// The path of a benchmark file: KAVLA_BENCH_DATA, else the bench folder beside the checkout.
inline std::string bench_data_path(const std::string& file)
{
    const char* folder = std::getenv("KAVLA_BENCH_DATA");
    return std::string(folder && *folder ? folder : KAVLA_BENCH_DIR) + "/" + file;
}

// "tech20k.mtx" for (20000), "interv2k.mtx" for (2000, "interv").
inline std::string bench_system(std::int64_t processes, const char* kind = "tech")
{
    return bench_data_path(std::string(kind) + std::to_string(processes / 1000) + "k.mtx");
}

namespace matrixmarket_detail {
[[noreturn]] inline void fail(const std::string& path, std::uint64_t line, const std::string& what)
{
    throw EFileError(path + ", line " + std::to_string(line) + ": " + what);
}

// Skips blanks, then reads one number; false when the text holds none.
template <class T> bool next(std::string_view& text, T& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

inline bool blank(std::string_view text)
{
    return text.find_first_not_of(" \t\r") == std::string_view::npos;
}
}  // namespace matrixmarket_detail

// The matrix of a coordinate file: declared and used size as the size line gives, storage form
// `form` (2 indexed sparse by default). Raises EFileError naming the line for a file that
// cannot be opened, a wrong header, a size or index out of range, a bad number or a count of
// entries that differs from the size line; nothing is allocated before the size line is checked.
inline Tnummatrix read_matrix_market(const std::string& path, std::uint8_t form = 2)
{
    using namespace matrixmarket_detail;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFileError("Error accessing a file: " + path);

    std::string text;
    std::uint64_t line = 1;
    if (!std::getline(in, text) || text.rfind("%%MatrixMarket matrix coordinate real general", 0) != 0)
        fail(path, line, "not a Matrix Market coordinate file of real numbers");

    // Comments, then the size line.
    std::uint64_t rows = 0, columns = 0, entries = 0;
    for (;;) {
        ++line;
        if (!std::getline(in, text)) fail(path, line, "the size line is missing");
        if (text.empty() || text[0] == '%' || blank(text)) continue;
        std::string_view rest(text);
        if (!next(rest, rows) || !next(rest, columns) || !next(rest, entries) || !blank(rest))
            fail(path, line, "the size line needs rows, columns and entries");
        break;
    }
    constexpr std::uint64_t limit = 0x7FFFFFFF;
    if (rows > limit || columns > limit || entries > rows * columns)
        fail(path, line, "size out of range");

    Tnummatrix m(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(columns));
    m.setstorageform(form);
    m.setsize(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(columns));
    std::uint64_t read = 0;
    while (std::getline(in, text)) {
        ++line;
        if (text.empty() || text[0] == '%' || blank(text)) continue;
        std::string_view rest(text);
        std::uint64_t i = 0, j = 0;
        double value = 0;
        if (!next(rest, i) || !next(rest, j) || !next(rest, value) || !blank(rest))
            fail(path, line, "an entry needs a row, a column and a number");
        if (i == 0 || j == 0 || i > rows || j > columns) fail(path, line, "index out of range");
        if (++read > entries) fail(path, line, "more entries than the size line gives");
        m.storeelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), value);
    }
    if (read != entries) fail(path, line, "fewer entries than the size line gives");
    return m;
}
