// fuzz/ilcd_fuzz.cpp: the reader of a chosen ILCD data set (dispatched by its root: process,
// flow, flow property, unit group) and the scanner's look into a file, on arbitrary bytes; each
// reads or gives a message, never a crash, hang, leak or runaway memory. Every input goes to
// both, so that each published shape of the seeds reaches its reader as it is; its last byte only
// sets the page's options. No ELCD folder is set, so no reference is followed. The location and
// category lists have a target of their own (ilcdlists_fuzz).
#include "exchange/ilcd.h"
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
    options.elcd.withmetainformation = (choice & 1) != 0;
    options.elcd.fullclassnames = (choice & 2) != 0;
    options.ecospold.replace = (choice & 4) != 0;
    elcdscantext(text);
    fuzzimport(options, ImportOptions{}, "fuzz.xml", [&](ImportRun& run) {
        // Twice, so that a second file meets what the first one brought.
        readelcdtext(run, text, "fuzz.xml");
        readelcdtext(run, text, "fuzz.xml");
    });
    return 0;
}
