// fuzz/ecospold_fuzz.cpp: the EcoSpold readers on arbitrary bytes: the data-set reader, the
// translation list "EIID.txt" and the scanner's look into a file; each reads or gives a
// message, never a crash, hang, leak or runaway memory. The whole input is the text, so that
// published files seed the run as they are; its last byte chooses the reader and the options.
#include "exchange/ecospold.h"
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
    options.ecospold.genuineecoinvent = (choice & 1) != 0;
    options.ecospold.mergesubcompartments = (choice & 2) != 0;
    options.ecospold.mergebiogenic = (choice & 4) != 0;
    options.ecospold.replace = (choice & 8) != 0;
    options.ecospold.withmetainformation = (choice & 16) != 0;
    options.ecospold.subcategoryinstage = (choice & 32) != 0;
    ImportOptions rules;
    if ((choice & 0xC0) == 0xC0) {
        fuzzimport(options, rules, "EIID.txt", [&](ImportRun& run) { readecoinventtranslationtext(run, text, "EIID.txt"); });
        return 0;
    }
    summariseecospoldtext(text);
    fuzzimport(options, rules, "fuzz.xml", [&](ImportRun& run) {
        // Twice, so that a second file meets what the first one brought.
        readecospoldtext(run, text, "fuzz.xml");
        readecospoldtext(run, text, "fuzz.xml");
    });
    return 0;
}
