// exchange/importpage.h: the rules of the "Import data" window that need no widget: what its
// refresh enables on the page that is showing, what its opening presets, and the small text
// rules of its handlers. TImportForm reads its controls into ImportPageOptions, calls these
// and fills its controls.
#pragma once

#include "exchange/importrun.h"

#include <string>

struct ImportPageState {
    bool ok = false;
    bool sample = false;
    bool insertindustries = false;   // "Insert missing industries" enabled
    bool organizefamilies = true;    // "&Organize in families" enabled
    bool zefiatext = true;           // the text format's "Data" group shows, else the workbook's
    bool ecoinventgroup = false;     // "Options for ecoinvent data" and its link show
};

// The refresh of the page that is showing. "Insert missing industries" is enabled only for
// an industries sheet in a project with industries, and unchecked while disabled. A page
// whose readers are not installed keeps OK disabled.
ImportPageState refreshimportpage(ImportPageOptions& options);

// Whether the project holds a process, category, economic or environmental flow: without
// one, "Append to existing data" starts unchecked and disabled.
bool projecthasdata();
// The page options as the window opens: the two folder settings, "Append" by the project.
ImportPageOptions openingimportoptions();

// The ETH-3 folder when the data kind changes: a final "EIN" becomes "RES" and back (letter
// case exact); any other folder stays.
std::string switcheth3folder(const std::string& folder);
// The EcoSpold author when "Data from ecoinvent" changes: "Anonymous" becomes "ecoinvent" when
// checked, "ecoinvent" becomes "Anonymous" when unchecked.
std::string ecoinventauthor(bool genuine, const std::string& author);

// The addresses of the link labels of the data providers' pages.
inline constexpr const char* ecoinventaddress = "https://ecoinvent.org";
inline constexpr const char* elcdaddress = "https://eplca.jrc.ec.europa.eu/ELCD3/";
// ZEF-IA is the program's own name for the impact-assessment set it reads: its link opens the
// manual's page on that import.
inline constexpr const char* zefialinktext = "The ZEF-IA import in the manual";
inline constexpr const char* zefiahelppage = "importzefia";
