/*
 * Holds the button table of the client panel and those of its actions that need no window. The
 * comparison is reached through one installed function, which "Compare chains" and the indicator
 * share; while none is installed, both do nothing. The picture click works directly on the global
 * project data: it deletes flows, then drops the calculation state and the results before it marks
 * the project modified.
 */
#include "shell/clientpanel.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/status.h"
#include "shell/detail/shortprogress.h"
#include "toolkit/prog.h"
#include "toolkit/uiservices.h"

#include <utility>

namespace {

using B = ClientPanelButton;

// The array's size follows the enumeration, so a forgotten row would still compile, as an empty
// one with null texts. A new button therefore needs its row here.
const std::array<ClientButtonSpec, clientpanelbuttoncount> buttons{{
    {B::openexisting, "OpenExistingButton", "Open existing data", "Open an existing database with predefined chains"},
    {B::calculateresults, "CalculateResultsButton", "Calculate results",
     "Calculate and show the results for a specific chain"},
    {B::editdata, "EditDataButton", "View or edit data", "View and/or edit data for predefined chains"},
    {B::comparechains, "CompareChainsButton", "Compare chains", "Calculate results for several chains"},
    {B::selectchains, "SelectChainsButton", "Select chains or fossil reference",
     "Select predefined chains and/or define new chains"},
    {B::savedata, "SaveDataButton", "Save changes", "Save the data when permanent changes must be made"},
    {B::exit, "ExitButton", "Exit GREBE", "Exit the program"},
    {B::calculateindicator, "CalculateIndicatorButton", "Calculate GHG indicator",
     "Calculate and show the GHG indicator for a specific chain"},
    {B::auxilliary, "AuxilliaryButton", "Auxilliary program", "Start the auxilliary program"},
    {B::manual, "ManualButton", "Read manual", "Open the manual of GREBE"},
    {B::disclaimer, "DisclaimerButton", "Disclaimer",
     "Read the disclaimer from Kaldervisto on the use of data and results of the program"},
}};

// A static inside a function exists from its first use, so the comparison can be installed at any
// moment of the program's start.
CompareChains& installedcompare()
{
    static CompareChains compare;
    return compare;
}

bool startswith(const std::string& text, const char* prefix)
{
    for (std::size_t k = 0; prefix[k] != 0; ++k) {
        if (k >= text.size()) return false;
        const char c = text[k];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[k]) return false;
    }
    return true;
}

// The first environmental flow that a click on the picture deletes.
constexpr std::int32_t firstdeleted = 6;

}  // namespace

const std::array<ClientButtonSpec, clientpanelbuttoncount>& clientbuttontable() { return buttons; }

std::string clientwebsite() { return settingsprog().readstring("website", "https://www.kaldervisto.nl/"); }

bool openclientwebsite()
{
    const std::string address = clientwebsite();
    if (!startswith(address, "http://") && !startswith(address, "https://")) {
        showinformation("The web site \"" + address + "\" is not an http or https address.");
        return false;
    }
    openwithshell(address);
    return true;
}

PictureClick pictureclick()
{
    const std::int32_t n = environmentalflows->count;
    if (n < firstdeleted) {
        openclientwebsite();
        return PictureClick::website;
    }
    if (!askconfirmation("Delete environmental flows " + std::to_string(firstdeleted) + " to " + std::to_string(n) +
                         ", so that only the first five remain?"))
        return PictureClick::declined;
    {
        const detail::ShortProgress notice("Deleting ...");
        // Counts down so that the numbers still to come lie below the deleted one and cannot be
        // shifted by it: with 8 flows it deletes 8, 7 and 6.
        for (std::int32_t e = n; e >= firstdeleted; --e) environmentalflows->deleteitem(e);
    }
    trans->reset();
    results->clear();
    status->markmodified();
    return PictureClick::deleted;
}

// Hands back the function that was installed before, so that a caller can put it back later.
CompareChains setcomparechains(CompareChains compare) { return std::exchange(installedcompare(), std::move(compare)); }

bool cancomparechains() { return static_cast<bool>(installedcompare()); }

void comparechains()
{
    if (installedcompare()) installedcompare()(0, false);
}

bool calculateindicator()
{
    const std::int32_t current = alternativedata->currentalternative;
    // The number is checked before it is used as an index: alternatives count from 1, their array
    // from 0.
    if (!alternatives->isitem(current) || alternatives->items[current - 1].active == 0 || !installedcompare())
        return false;
    // The reference passed on is the number held by trans, not `current`, so without solved
    // results trans is dimensioned first.
    if (results->solved == 0) trans->dimension();
    installedcompare()(trans->currentalternative, true);
    return true;
}
