// fuzz/importfuzz.h: what the import readers' fuzz targets share: one project object for the
// whole run, as the program has, emptied before each input, and one reader run inside an import
// run, so that a failing input goes through the run's own failure path.
#pragma once

#include "exchange/importrun.h"
#include "model/projectdata.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <functional>
#include <memory>
#include <string>

inline void fuzzimport(const ImportPageOptions& options, const ImportOptions& rules, const std::string& filename,
                       const std::function<void(ImportRun& run)>& reader)
{
    static const std::unique_ptr<Tprojectdata> project = std::make_unique<Tprojectdata>();
    project->newproject();
    ProgressReporter progress;
    // The headless user interface answers every question with Cancel.
    ImportRun run(options, rules, progress, {}, ui());
    run.readfile(filename, [&] { reader(run); });
}
