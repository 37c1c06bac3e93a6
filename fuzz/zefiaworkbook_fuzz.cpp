// fuzz/zefiaworkbook_fuzz.cpp: the ZEF-IA workbook reader on arbitrary bytes, written to a
// file as the reader takes one: the tables read, a message, or "Can not open file"; never a
// crash, hang, leak or runaway memory.
#include "exchange/zefia.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& workbook = fuzzsupport::scratch().write(bytes);
    ImportPageOptions options;
    options.zefia.format = zefformat::workbook;
    options.zefia.filename = workbook;
    ImportOptions rules;
    rules.decimalseparator = size % 2 == 0 ? '.' : ',';
    fuzzimport(options, rules, workbook, [](ImportRun& run) { ImportZEFIAXLSData(run); });
    return 0;
}
