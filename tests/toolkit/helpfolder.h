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

inline std::string manualsource() { return slurp(fs::path(KAVLA_TEST_DATA_DIR) / ".." / ".." / "docs" / "manual.md"); }

inline const std::string pagemark = "<!-- page: ";

inline std::set<std::string> manualpages()
{
    const std::string source = manualsource();
    std::set<std::string> pages;
    for (std::size_t at = source.find(pagemark); at != std::string::npos; at = source.find(pagemark, at + 1)) {
        const std::size_t begin = at + pagemark.size();
        pages.insert(source.substr(begin, source.find(' ', begin) - begin));
    }
    return pages;
}

// The source of one page of the manual, from its start line to the next page's; empty for a
// page that is not there.
inline std::string manualpage(const std::string& name)
{
    const std::string source = manualsource();
    const std::size_t begin = source.find(pagemark + name + " ");
    if (begin == std::string::npos) return {};
    return source.substr(begin, source.find(pagemark, begin + 1) - begin);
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
