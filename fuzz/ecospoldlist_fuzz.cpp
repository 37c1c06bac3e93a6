// fuzz/ecospoldlist_fuzz.cpp: the translation list "EIID.txt" that the EcoSpold run reads before
// its files when subcompartments are merged, on arbitrary bytes: it reads or gives a message,
// never a crash, hang, leak or runaway memory.
#include "exchange/ecospold.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ImportPageOptions options;
    options.ecospold.mergesubcompartments = true;
    fuzzimport(options, ImportOptions{}, "EIID.txt",
               [&](ImportRun& run) { readecoinventtranslationtext(run, text, "EIID.txt"); });
    return 0;
}
