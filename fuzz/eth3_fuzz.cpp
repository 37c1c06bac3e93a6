// fuzz/eth3_fuzz.cpp: the ETH-3 readers on arbitrary bytes: a category file, an aggregated file
// and the translation list "ETH3_CAS.txt"; each reads or gives a message, never a crash, hang,
// leak or runaway memory. The whole input is the text; its last byte chooses the reader and the
// options.
#include "exchange/eth3.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ImportPageOptions options;
    options.eth3.merge = (choice & 1) != 0;
    options.eth3.removequotes = (choice & 2) != 0;
    ImportOptions rules;
    fuzzimport(options, rules, "fuzz.xls", [&](ImportRun& run) {
        switch ((choice >> 2) % 3) {
        case 0:
            readeth3categorytext(run, text, "Einkat3.xls");
            readeth3categorytext(run, text, "Einkat4.xls");
            break;
        case 1:
            readeth3resemistext(run, text, "Resemis1.xls");
            readeth3resemistext(run, text, "Resemis2.xls");
            break;
        default:
            readeth3categorytext(run, text, "Einkat3.xls");
            readeth3translationtext(run, text, "ETH3_CAS.txt");
            break;
        }
    });
    return 0;
}
