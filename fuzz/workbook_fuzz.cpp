// fuzz/workbook_fuzz.cpp: the spreadsheet reader's part in the program's own process on
// arbitrary bytes: the kind told by the leading bytes, the screening of an archive and the
// reading of what a child sends back. The libraries themselves run in the child, where their
// faults end in "Can not open file"; everything here must hold without them.
#include "fuzz/fuzzsupport.h"
#include "toolkit/detail/workbookfile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const workbook::Kind kind = workbook::kindof(bytes);
    if (const auto archive = workbook::screenarchive(bytes)) {
        require(kind == workbook::Kind::zip);
        require(archive->unpacked <= workbook::unpackedceiling(size));
    }
    workbook::isxmlspreadsheet(bytes);
    // What decodes is exactly what the child would have had to send: nothing is guessed.
    if (const auto book = workbook::decode(bytes)) require(workbook::encode(*book) == bytes);
    return 0;
}
