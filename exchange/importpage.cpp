/*
 * Works out what the import window enables and presets, from the page options alone. The window
 * hands its options to refreshimportpage after a change and applies the state that comes back; the
 * call may also change the options, so they have to be the ones the run will use. The other
 * functions supply the opening values and the text that follows a changed choice.
 */
#include "exchange/importpage.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/settings.h"

ImportPageState refreshimportpage(ImportPageOptions& options)
{
    ImportPageState state;
    switch (options.page) {
    case ImportPage::tabdelimited:
        state.insertindustries =
            options.tab.kind == sheetkind::industries && industries != nullptr && industries->count >= 1;
        // Written back to the options, so that a tick left from an industries sheet does not reach
        // the run of another kind of sheet.
        if (!state.insertindustries) options.tab.insertindustries = false;
        state.ok = !options.tab.filename.empty();
        state.sample = true;
        break;
    case ImportPage::eth3: state.ok = !options.eth3.path.empty(); break;
    case ImportPage::ecospold:
        state.ecoinventgroup = options.ecospold.genuineecoinvent;
        state.ok = !options.ecospold.files.empty();
        break;
    case ImportPage::zefia: {
        const ZEFIAPageOptions& z = options.zefia;
        state.zefiatext = z.format == zefformat::text;
        state.ok = !z.filename.empty();
        if (state.zefiatext) {
            state.organizefamilies = z.tabdata == 0;
        } else {
            state.organizefamilies = z.xlscategories;
            // A workbook with neither categories nor totals chosen has nothing to import, even
            // when a file is named.
            if (!z.xlscategories && !z.xlstotals) state.ok = false;
        }
        break;
    }
    case ImportPage::elcd: {
        const ELCDPageOptions& e = options.elcd;
        state.ok = !e.files.empty() || e.importunits || e.importeconomicflows || e.importenvironmentalflows;
        break;
    }
    }
    // Comes last, so that missing readers overrule whatever the page itself allowed.
    if (!pagereadersready(options.page)) state.ok = false;
    return state;
}

bool projecthasdata()
{
    const auto has = [](const auto* list) { return list != nullptr && list->count > 0; };
    return has(processes) || has(categories) || has(economicflows) || has(environmentalflows);
}

ImportPageOptions openingimportoptions()
{
    ImportPageOptions options;
    if (programsettings != nullptr) {
        options.eth3.path = programsettings->ETH3path;
        options.elcd.path = programsettings->importpathELCD;
    }
    options.tab.append = projecthasdata();
    return options;
}

std::string switcheth3folder(const std::string& folder)
{
    // Three characters are cut and replaced: "data/EIN" becomes "data/RES".
    if (folder.ends_with("EIN")) return folder.substr(0, folder.size() - 3) + "RES";
    if (folder.ends_with("RES")) return folder.substr(0, folder.size() - 3) + "EIN";
    return folder;
}

std::string ecoinventauthor(bool genuine, const std::string& author)
{
    if (genuine && author == "Anonymous") return "ecoinvent";
    if (!genuine && author == "ecoinvent") return "Anonymous";
    return author;
}
