// fuzz/zefiatext_fuzz.cpp: the ZEF-IA text reader on arbitrary bytes: the table read or a
// message, never a crash, hang, leak or runaway memory. The first byte chooses categories or
// totals, families, appending and the decimal separator.
#include "exchange/importrun.h"
#include "exchange/zefia.h"
#include "model/projectdata.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

Tprojectdata& fuzzproject()
{
    static const std::unique_ptr<Tprojectdata> project = std::make_unique<Tprojectdata>();
    return *project;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    Tprojectdata& project = fuzzproject();
    project.newproject();
    const std::uint8_t choice = data[0];
    ImportPageOptions options;
    options.zefia.tabdata = choice & 1;
    options.zefia.organizefamilies = (choice & 2) != 0;
    options.zefia.showprogress = (choice & 4) != 0;
    options.tab.append = (choice & 8) != 0;
    ImportOptions rules;
    rules.decimalseparator = (choice & 16) != 0 ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ProgressReporter progress;
    ImportRun run(options, rules, progress, {}, ui());
    run.readfile("fuzz.txt", [&] { readzeftext(run, text, "fuzz.txt"); });
    return 0;
}
