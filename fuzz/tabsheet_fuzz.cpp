// fuzz/tabsheet_fuzz.cpp: the tab-delimited sheet reader on arbitrary bytes. Whatever the bytes,
// the reading ends with the sheet read or with a message, and the project as it was: no crash,
// no hang, no leak, no memory out of proportion to the input. The first byte chooses the kind
// of sheet, appending, matching, regions and the decimal separator, so that every path runs.
#include "exchange/tabsheet.h"
#include "fuzz/importfuzz.h"
#include "model/simplelists.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    ImportPageOptions options;
    options.tab.kind = choice % 5;
    options.tab.append = (choice & 0x08) != 0;
    options.tab.insertindustries = (choice & 0x10) != 0;
    ImportOptions rules;
    rules.ignoreregions = (choice & 0x20) != 0;
    rules.decimalseparator = (choice & 0x40) != 0 ? ',' : '.';
    rules.override = (choice & 0x80) != 0 ? overridemode::never : overridemode::always;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzimport(options, rules, "fuzz.txt", [&](ImportRun& run) {
        // A resident unit for the rows to find.
        units->findoradd("kg");
        readtabsheettext(run, text, "fuzz.txt");
    });
    return 0;
}
