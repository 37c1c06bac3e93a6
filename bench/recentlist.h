// bench/recentlist.h: the desktop's list of recently used files, private to a benchmark run.
// An open or a save adds its file to that list, and the benchmarks time that with the rest; but
// the user's own list is shared by every run of every test and benchmark, grows with each
// temporary file name they add, and so would make each run slower than the one before (a few
// megabytes read and rewritten with a sync per open and per save). A run therefore keeps a list
// of its own in a temporary folder and leaves the user's alone.
#pragma once

#include "toolkit/prog.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <stdlib.h>

class RecentList {
public:
    RecentList() : m_folder(makefolder()), m_desktop(identity(m_folder)) {}
    ~RecentList()
    {
        prog.recentdocuments = m_kept;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    RecentList(const RecentList&) = delete;
    RecentList& operator=(const RecentList&) = delete;

    // What the open or save of `file` does to the list.
    void add(const std::string& file) { m_desktop.addrecentdocument(file); }

private:
    std::filesystem::path m_folder;
    TProg m_desktop;
    bool m_kept = std::exchange(prog.recentdocuments, false);

    static std::filesystem::path makefolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavla-bench-desktop-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }

    static ProgIdentity identity(const std::filesystem::path& folder)
    {
        ProgIdentity id = ProgIdentity::fromsystem();
        id.configfolder = (folder / "config").string();
        id.datafolder = (folder / "data").string();
        return id;
    }
};
