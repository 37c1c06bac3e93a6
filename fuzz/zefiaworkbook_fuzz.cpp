// fuzz/zefiaworkbook_fuzz.cpp: the ZEF-IA workbook reader on arbitrary bytes, written to a
// file as the reader takes one: the tables read, a message, or "Can not open file"; never a
// crash, hang, leak or runaway memory.
#include "exchange/zefia.h"
#include "fuzz/importfuzz.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One file for the whole run, private to this process, removed when the run ends.
struct WorkbookFile {
    std::string name =
        (std::filesystem::temp_directory_path() / ("kavla-zefia-fuzz-" + std::to_string(::getpid()) + ".xlsx")).string();
    ~WorkbookFile()
    {
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
};

const std::string& workbookfile()
{
    static const WorkbookFile file;
    return file.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(workbookfile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ImportPageOptions options;
    options.zefia.format = zefformat::workbook;
    options.zefia.filename = workbookfile();
    ImportOptions rules;
    rules.decimalseparator = size % 2 == 0 ? '.' : ',';
    fuzzimport(options, rules, workbookfile(), [](ImportRun& run) { ImportZEFIAXLSData(run); });
    return 0;
}
