// fuzz/zefiatext_fuzz.cpp: the ZEF-IA text reader on arbitrary bytes: the table read or a
// message, never a crash, hang, leak or runaway memory. The first byte chooses categories or
// totals, families, appending and the decimal separator.
#include "exchange/zefia.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    ImportPageOptions options;
    options.zefia.tabdata = choice & 1;
    options.zefia.organizefamilies = (choice & 2) != 0;
    options.zefia.showprogress = (choice & 4) != 0;
    options.tab.append = (choice & 8) != 0;
    ImportOptions rules;
    rules.decimalseparator = (choice & 16) != 0 ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzimport(options, rules, "fuzz.txt", [&](ImportRun& run) { readzeftext(run, text, "fuzz.txt"); });
    return 0;
}
