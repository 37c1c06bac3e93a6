// fuzz/ilcd_fuzz.cpp: the ILCD readers on arbitrary bytes: the dispatch of a chosen data set by
// its root (process, flow, flow property, unit group), the location and category lists and the
// scanner's look into a file; each reads or gives a message, never a crash, hang, leak or runaway
// memory. The whole input is the text, so that published files seed the run as they are; its
// last byte chooses the reader and the options. The list readers take a file, so the input is
// written to one first; no ELCD folder is set, so no reference is followed.
#include "exchange/ilcd.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ImportPageOptions options;
    options.elcd.withmetainformation = (choice & 1) != 0;
    options.elcd.fullstagenames = (choice & 2) != 0;
    options.elcd.fullclassnames = (choice & 2) != 0;
    options.elcd.fullregionnames = (choice & 4) != 0;
    options.ecospold.replace = (choice & 8) != 0;
    ImportOptions rules;
    elcdscantext(text);
    switch (choice >> 5) {
    case 0:
    case 1: {
        const std::string& file = fuzzsupport::scratch().write(text);
        fuzzimport(options, rules, file, [&](ImportRun& run) {
            if ((choice >> 5) == 0) {
                readelcdlocations(run, file);
                readelcdcategories(run, file);
            } else {
                readelcdflow(run, file, true, true, (choice & 2) != 0);
                readelcdflowproperty(run, file);
            }
        });
        break;
    }
    default:
        fuzzimport(options, rules, "fuzz.xml", [&](ImportRun& run) {
            // Twice, so that a second file meets what the first one brought.
            readelcdtext(run, text, "fuzz.xml");
            readelcdtext(run, text, "fuzz.xml");
        });
        break;
    }
    return 0;
}
