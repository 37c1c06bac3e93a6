// docs/manualsource.h: the manual's one source, docs/manual.md, read into its pages and their links.
// The maker of the manual's files and the check of the manual read it here, so that both agree on
// what a page, a chapter and a link are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ManualPage {
    std::string name;      // "<!-- page: name -->"; the help page is name + ".html"
    std::string title;     // its first line, "# Title", without the "# "
    bool chapter = false;  // "<!-- page: name chapter -->": starts a sheet in the printed manual
    int line = 0;          // the start line, counted from 1 in the source
    std::string text;      // Markdown from the title line on, every line ending in '\n'
};

struct ManualFault {
    int line = 0;
    std::string what;
};

struct ManualSource {
    std::vector<ManualPage> pages;
    std::vector<ManualFault> faults;   // what keeps the source from being read as pages
};

// The text before the first page is a note for writers and belongs to no page. The first page is
// the contents.
ManualSource readmanual(std::string_view source);

// A link [text](name.html) to another page of the manual, as it stands in a page's text.
struct ManualLink {
    std::size_t begin = 0;  // offset of the "[" in the page's text
    std::size_t end = 0;    // offset just after the ")"
    std::string text;
    std::string page;       // "name"
    int line = 0;           // of the "[" in the source
};
// Links to other addresses (a web page) are not the manual's and are left out.
std::vector<ManualLink> manuallinks(const ManualPage& page);
