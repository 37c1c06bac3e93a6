// fuzz/tabsheet_fuzz.cpp: the tab-delimited sheet reader on arbitrary bytes. Whatever the bytes,
// the reading ends with the sheet read or with a message, and the project as it was: no crash,
// no hang, no leak, no memory out of proportion to the input. The first byte chooses the kind
// of sheet, appending, matching, regions and the decimal separator, so that every path runs.
#include "exchange/importrun.h"
#include "exchange/tabsheet.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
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
    units->findoradd("kg");
    const std::uint8_t choice = data[0];
    ImportPageOptions options;
    options.tab.kind = choice % 5;
    options.tab.append = (choice & 0x08) != 0;
    options.tab.insertindustries = (choice & 0x10) != 0;
    ImportOptions rules;
    rules.ignoreregions = (choice & 0x20) != 0;
    rules.decimalseparator = (choice & 0x40) != 0 ? ',' : '.';
    rules.override = (choice & 0x80) != 0 ? overridemode::never : overridemode::always;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ProgressReporter progress;
    ImportRun run(options, rules, progress, {}, ui());
    run.readfile("fuzz.txt", [&] { readtabsheettext(run, text, "fuzz.txt"); });
    return 0;
}
