// exchange/htmlexport.h: the whole project as hypertext, without a window: a data page with
// the project's name and description and one section per item list, in which every item has an
// anchor named by its label and links to the items it is connected to, optionally with the
// quantities; with frames also a frameset page and a contents page beside it. Every text of
// the project is escaped, so imported names cannot bring markup or script into pages the
// program opens in the browser; the escaping also leaves out the control characters that
// XML allows in no document.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class ProgressReporter;

struct HypertextOptions {
    std::string filename;                // the typed name; normally ending ".html"
    bool withquantities = true;          // "Include quantitative information"
    bool withallocation = true;          // "Include information on allocation ..."
    bool withmetainformation = false;    // "Include meta-information"
    bool frames = true;                  // "Layout using frames"
    bool launchbrowser = true;           // "Launch browser with the resulting file"
};

// The files of an export. `base` is the typed name without its extension; with frames the
// contents and data pages are base + "_index.html" and base + "_data.html" beside the typed
// name, which holds the frameset; without frames the typed name holds the data page. `link`
// is the bare file name of base, which the pages refer to, so that they can be moved together.
struct HypertextFiles {
    std::string main;
    std::string contents;
    std::string data;
    std::string link;
};
HypertextFiles hypertextfiles(const std::string& filename);

// The pages, one call of `line` per line (without its line end).
using LineSink = std::function<void(std::string_view line)>;
void writeframesetpage(const std::string& link, const LineSink& line);
void writecontentspage(const std::string& link, const LineSink& line);
// The progress reporter gets the message of each list as its section begins.
void writedatapage(const HypertextOptions& options, ProgressReporter& progress, const LineSink& line);

// The export: the pages written as UTF-8 text with CR LF line ends under a progress window,
// as one set: when any of them cannot be written, or one of the files is one the user may not
// write, none is replaced and "File could not be exported" is shown. On success the browser opens the typed name (the frameset, or
// the data page without frames) when asked. Returns whether the files were written.
bool ExportHypertextData(const HypertextOptions& options);
