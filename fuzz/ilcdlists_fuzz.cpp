// fuzz/ilcdlists_fuzz.cpp: the readers of the ELCD folder's own files on arbitrary bytes: the
// location list, the category list, and a flow and a flow property as the bulk reading takes
// them from the folder; each reads or gives a message, never a crash, hang, leak or runaway
// memory. Every input goes to all four (each checks its root first), written to one file that
// serves every input; its last byte only sets the options. No ELCD folder is set, so no
// reference is followed.
#include "exchange/ilcd.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    ImportPageOptions options;
    options.elcd.withmetainformation = (choice & 1) != 0;
    options.elcd.fullstagenames = (choice & 2) != 0;
    options.elcd.fullregionnames = (choice & 4) != 0;
    const std::string& file =
        fuzzsupport::scratch().write(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzimport(options, ImportOptions{}, file, [&](ImportRun& run) {
        readelcdlocations(run, file);
        readelcdcategories(run, file);
        readelcdflow(run, file, (choice & 8) != 0, (choice & 16) != 0, (choice & 2) != 0);
        readelcdflowproperty(run, file);
    });
    return 0;
}
