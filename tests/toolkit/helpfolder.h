// tests/toolkit/helpfolder.h: the program's folder moved to a private folder for one test, with
// a help page for every page the program names, so that the shell accepts them; and the pages
// that the manual's source (docs/manual.md) holds.
#pragma once

#include "toolkit/programfiles.h"
#include "toolkit/prog.h"
#include "toolkit/scoped.h"

#include "tests/toolkit/tempfolder.h"

#include <set>
#include <string>

namespace testfiles {

inline std::set<std::string> manualpages()
{
    const std::string source = slurp(fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "docs" / "manual.md");
    const std::string mark = "<!-- page: ";
    std::set<std::string> pages;
    for (std::size_t at = source.find(mark); at != std::string::npos; at = source.find(mark, at + 1)) {
        const std::size_t begin = at + mark.size();
        pages.insert(source.substr(begin, source.find(' ', begin) - begin));
    }
    return pages;
}

struct HelpFolder {
    TempFolder folder;
    ScopedValue<std::string> exename{prog.exename, (folder.path / "KAVLA").string()};
    HelpFolder()
    {
        fs::create_directory(folder.path / "help");
        for (const std::string& page : manualpages()) spit(folder.path / "help" / (page + ".html"), "<html></html>");
    }
    // The file the shell is handed for the page.
    std::string page(const std::string& name) const
    {
        return fs::canonical(folder.path / "help" / (name + ".html")).string();
    }
};

}  // namespace testfiles
