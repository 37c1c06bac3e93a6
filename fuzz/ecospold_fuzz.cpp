// fuzz/ecospold_fuzz.cpp: the EcoSpold data-set reader and the scanner's look into a file on
// arbitrary bytes; each reads or gives a message, never a crash, hang, leak or runaway memory.
// Every input goes to both, so that each published shape of the seeds (a single data set, a file
// of several) reaches them as it is; its last byte only sets the page's options. The translation
// list has a target of its own (ecospoldlist_fuzz).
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
    options.ecospold.subcategoryinclass = (choice & 64) != 0;
    options.ecospold.createfamily = (choice & 128) != 0;
    ImportOptions rules;
    summariseecospoldtext(text);
    fuzzimport(options, rules, "fuzz.xml", [&](ImportRun& run) {
        // Twice, so that a second file meets what the first one brought.
        readecospoldtext(run, text, "fuzz.xml");
        readecospoldtext(run, text, "fuzz.xml");
    });
    return 0;
}
