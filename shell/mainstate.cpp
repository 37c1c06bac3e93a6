/*
 * Turns the project, the settings and the edition into a description of the main window.
 * gathermainfacts copies what it needs from the global model objects into a MainFacts, and
 * computemainstate derives the MainState from those facts without reading a global, so the rules
 * also run on facts made by hand. Order counts inside computemainstate: later assignments
 * overwrite earlier ones, some rules read a result set above them, and the pass for commands that
 * cannot run follows the rules that enable them.
 */
#include "shell/mainstate.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "toolkit/globals.h"

#include <filesystem>
#include <tuple>

namespace {

using enum Cmd;

std::size_t at(Cmd cmd) { return static_cast<std::size_t>(cmd); }

// The rules set a property of the button first; the menu item and the ISO item copy it.
class Rules {
public:
    // Keeps a reference, so the MainState must outlive this object and each rule takes effect at
    // once.
    explicit Rules(MainState& state) : m_state(state) {}

    // Sets all three copies of a command and leaves visible alone. A surface that must differ is
    // assigned after this call, or the call overwrites it.
    void enabled(Cmd cmd, bool on)
    {
        m_state.button[at(cmd)].enabled = on;
        m_state.menuitem[at(cmd)].enabled = on;
        m_state.isoitem[at(cmd)].enabled = on;
    }
    void visible(Cmd cmd, bool on)
    {
        m_state.button[at(cmd)].visible = on;
        m_state.menuitem[at(cmd)].visible = on;
        m_state.isoitem[at(cmd)].visible = on;
    }
    void both(Cmd cmd, bool shown, bool on)
    {
        visible(cmd, shown);
        enabled(cmd, on);
    }

private:
    MainState& m_state;
};

// Maps the four block flags to a layout and starts from the defaults, which are those of A11
// alone. With known false the returned layout means nothing and the caller must drop it.
BlockLayout blocklayout(const MainFacts& f, bool& known)
{
    BlockLayout layout;
    known = true;
    if (f.blockA11 && !f.blockA12 && !f.blockA21 && !f.blockA22) return layout;
    // Industries alone: they take the place of the processes, and the status panels of economic
    // flows and processes shrink to width 0.
    if (f.blockA22 && !f.blockA11 && !f.blockA12 && !f.blockA21) {
        layout.processesvisible = false;
        layout.industriesvisible = true;
        layout.processitems = false;
        layout.industryitems = true;
        layout.panelwidths = {0, 0, 70};
        return layout;
    }
    // One linking block is enough here, whatever A11 and A22 say. The two buttons share the room
    // of one: processes run from 32 to 56, industries from 57 to 81, and 81 is also where the
    // single button of 32 + 49 ends.
    if (f.blockA12 || f.blockA21) {
        layout.industriesvisible = true;
        layout.processesheight = 24;
        layout.industriestop = 57;
        layout.industriesheight = 24;
        layout.industryitems = true;
        layout.panelwidths = {110, 85, 70};
        return layout;
    }
    known = false;   // another pattern keeps the layout as it was
    return layout;
}

}  // namespace

// The nouns bring their own leading space: 1 gives "1 process", while 0 and 2 give "0 processes"
// and "2 processes".
std::string counttext(std::int32_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + (count == 1 ? singular : plural);
}

std::string editionname(bool clientedition) { return clientedition ? "GREBE" : "KAVLA"; }

// Returns the application title first and the window caption second. A modified project "Demo"
// gives "KAVLA - Demo" and "KAVLA - [Demo]"; without a project name both are the bare program name
// and modified has no effect.
std::pair<std::string, std::string> maintitles(bool clientedition, const std::string& projectname, bool modified)
{
    const std::string program = editionname(clientedition);
    if (projectname.empty()) return {program, program};
    const std::string title = program + " - " + projectname;
    return {title, modified ? program + " - [" + projectname + "]" : title};
}

std::string menuescaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return escaped;
}

// Starts with everything visible and enabled, so a control that no rule mentions stays that way
// unless its command is unavailable.
MainState computemainstate(const MainFacts& f)
{
    MainState state;
    Rules rule(state);
    const Titemcounts& n = f.counts;
    const bool client = f.clientedition;
    const bool adv = f.viewmode != 0 && !client;
    // Without a current family the count is 0, whatever selectedcategories holds. The tests of s >
    // 0 below therefore cover the missing family as well.
    const std::int32_t s = f.hascurrentfamily ? f.selectedcategories : 0;
    const bool normalisation = s > 0 && !f.withoutnormalisation;
    const bool weighting = s > 0 && !f.withoutweighting;
    const auto client_button = [&state](ClientButton b) -> ControlState& {
        return state.clientbutton[static_cast<std::size_t>(b)];
    };
    const auto menu = [&state](Menu m) -> ControlState& { return state.menu[static_cast<std::size_t>(m)]; };
    const auto isolabel = [&state](IsoLabel l) -> ControlState& {
        return state.isolabel[static_cast<std::size_t>(l)];
    };

    // What creation hides for the whole run. Notepad and Calculator would start a program by
    // name, which this program does not do.
    state.item(openrecentproject).visible = false;
    state.item(notepad).visible = false;
    state.item(calculator).visible = false;
    if (client) {
        state.item(functionalunit).visible = false;
        menu(Menu::normalisation).visible = false;
        menu(Menu::weighting).visible = false;
        state.isoitem[at(normalisationresults)].visible = false;
        state.isoitem[at(weightingresults)].visible = false;
    }

    // Only the file name goes into the caption, with "&" doubled: a project stored as "data/R&D.x"
    // reads "Open &last project (R&&D.x)", where the single "&" marks the access key.
    const std::string last = std::filesystem::path(f.lastproject).filename().string();
    state.lastprojectcaption =
        f.lastproject.empty() ? "Open &last project" : "Open &last project (" + menuescaped(last) + ")";
    state.item(openlastproject).enabled = !f.lastproject.empty();

    // R1 to R5.
    const bool savable = n.alternatives > 0 || n.processes > 0 || n.economicflows > 0 || n.environmentalflows > 0 ||
                         n.categories > 0;
    state.item(saveproject).enabled = savable;
    client_button(ClientButton::savechanges).enabled = savable && f.modified;
    state.item(exportdata).enabled =
        n.processes > 0 || n.economicflows > 0 || n.environmentalflows > 0 || n.categories > 0;
    rule.enabled(selectalternatives, n.alternatives > 0);
    state.item(cutoff).enabled = state.button[at(cutoff)].enabled = n.economicflows > 0;

    // The client edition wins over the main screen setting, and a setting other than 1 gives the
    // classic panel.
    state.panel = client ? MainPanel::client : f.mainscreen == 1 ? MainPanel::iso : MainPanel::classic;
    if (client) {
        for (const Menu m : {Menu::project, Menu::goal, Menu::inventory, Menu::impact, Menu::interpretation,
                             Menu::view, Menu::help})
            menu(m).visible = false;
    }

    // R6 to R28.
    rule.enabled(allocation, f.multifunctional);
    // Either half suffices. Processes also need an economic flow, industries do not: 2 industries
    // and 1 alternative with A22 set are enough without any process or economic flow.
    const bool inventory = (f.blockA11 && n.processes > 0 && n.alternatives > 0 && n.economicflows > 0) ||
                           (f.blockA22 && n.industries > 0 && n.alternatives > 0);
    rule.enabled(inventorytable, inventory);
    isolabel(IsoLabel::inventoryresults).enabled = inventory;
    state.item(categoryselection).enabled = f.hascurrentfamily;
    rule.enabled(familieswindow, n.categories > 0);
    rule.both(selectfamily, !client, n.families > 0);
    isolabel(IsoLabel::impactresults).enabled = s > 0;
    rule.both(classification, !client, s > 0);
    rule.enabled(characterisation, s > 0);
    client_button(ClientButton::calculateresults).enabled = s > 0;
    // The totals share the normalisation condition but are assigned one by one, since their
    // visibility differs between the menu and the ISO panel.
    state.item(categorytotals).enabled = state.isoitem[at(categorytotals)].enabled = normalisation;
    state.isoitem[at(categorytotals)].visible = !client;
    state.isoitem[at(interventiontotals)].visible = !client;
    rule.both(normalisationresults, !client, normalisation);
    // Equal weights leave nothing to edit, but the weighting results still stand.
    state.item(categoryweights).enabled = state.isoitem[at(categoryweights)].enabled =
        s > 0 && !f.equalweights && !f.withoutweighting;
    state.isoitem[at(categoryweights)].visible = !client;
    rule.both(weightingresults, !client, weighting);
    state.item(impactinformation).enabled = s > 0;
    // Industries count on both sides of this test: 2 industries and 5 environmental flows pass
    // with no process and no economic flow. Without an environmental flow it fails in any case.
    const bool interp = n.processes + n.industries > 0 && n.economicflows + n.industries > 0 && n.environmentalflows > 0;
    menu(Menu::interpretation).enabled = interp;
    isolabel(IsoLabel::interpretationresults).enabled = interp;
    rule.enabled(contribution, interp && n.alternatives > 0);
    rule.both(uncertainty, adv, interp && n.alternatives > 0 && f.uncertainty);
    rule.both(keyissue, adv, interp && n.alternatives > 0 && f.keyuncertainty);
    rule.both(perturbation, adv, interp && n.alternatives > 0);
    const bool comparison = interp && n.alternatives > 1;
    rule.enabled(comparative, comparison);
    client_button(ClientButton::comparechains).enabled = comparison;
    client_button(ClientButton::calculateindicator).enabled = comparison && f.hascurrentalternative;
    rule.both(ecoefficiency, adv && f.financialalternatives, interp && f.financialalternatives);
    // Must follow the rule above, which hides all three copies when there are no financial
    // alternatives. The menu entry is shown again in the advanced views, where it then stands
    // disabled.
    state.item(ecoefficiency).visible = adv;
    // Reads the button that the uncertainty rule has just set, so it must stay below that rule.
    // The value is the one before the availability pass, hence a missing uncertainty window does
    // not by itself disable this command.
    rule.both(discernibility, adv, comparison && state.button[at(uncertainty)].enabled);
    rule.visible(structural, adv);
    state.button[at(structural)].enabled = state.isoitem[at(structural)].enabled = interp;

    // With 3 digits the captions offer 4 and 2. The number stays within 1 to 7 because the entry
    // that would leave this range is disabled.
    state.increasedigitscaption = "&Increase digits (to " + std::to_string(f.digits + 1) + " digits)";
    state.item(increasedigits).enabled = f.digits < 7;
    state.decreasedigitscaption = "D&ecrease digits (to " + std::to_string(f.digits - 1) + " digits)";
    state.item(decreasedigits).enabled = f.digits > 1;

    // R29 to R39.
    for (const Cmd c : {registerfiles, termsofuse, faq}) state.item(c).visible = !client;
    menu(Menu::special).visible = f.viewmode == 2;
    state.item(importdata).visible = state.item(exportdata).visible = f.viewmode != 0;
    state.item(printproject).visible = f.viewmode != 0;
    state.item(printproject).enabled = n.alternatives > 0 || n.processes > 0 || n.categories > 0 || n.totals > 0 ||
                                       n.economicflows > 0 || n.environmentalflows > 0 || n.industries > 0;
    for (const Cmd c : {managematrices, processlist, economicflowlist}) state.item(c).visible = f.viewmode == 2;
    state.item(analysetotal).enabled = n.totals > 0;
    state.item(systemexpansion).enabled = n.alternatives > 0 && n.economicflows > 0;
    state.item(createallalternatives).enabled = n.economicflows + n.industries > 0;
    state.item(aggregateprocessdata).enabled = n.processes > 0;
    state.item(adduncertainty).enabled = n.processes > 0 || n.categories > 0 || n.totals > 0 ||
                                         n.economicflows > 0 || n.environmentalflows > 0 || n.industries > 0;
    state.item(standardize).enabled = n.processes > 0 || n.industries > 0 || n.economicflows > 0;

    // A command whose window is not there yet cannot run, wherever it is offered.
    for (std::size_t c = 0; c < commandcount; ++c) {
        if (f.available[c]) continue;
        state.menuitem[c].enabled = state.button[c].enabled = state.isoitem[c].enabled = false;
    }
    if (!f.available[at(inventorytable)]) isolabel(IsoLabel::inventoryresults).enabled = false;
    if (client) {
        // In the client edition this label runs characterisation directly instead of opening a
        // menu, so it must also go off when that command is unavailable.
        state.impactresultsdirect = characterisation;
        if (!f.available[at(characterisation)]) isolabel(IsoLabel::impactresults).enabled = false;
    }

    // The position in this array is the number of the status panel. BlockLayout sets the widths of
    // panels 0, 3 and 4, so economic flows, processes and industries must keep these places.
    state.statustexts = {
        counttext(n.economicflows, " economic flow", " economic flows"),
        counttext(n.environmentalflows, " environmental flow", " environmental flows"),
        counttext(n.alternatives, " alternative", " alternatives"),
        counttext(n.processes, " process", " processes"),
        counttext(n.industries, " industry", " industries"),
        counttext(n.categories, " category", " categories"),
        counttext(n.totals, " total", " totals"),
        counttext(n.families, " family", " families"),
        f.hascurrentfamily ? f.currentfamilyname + " (" + std::to_string(s) + " selected categories)"
        : n.families > 0   ? "no family selected"
                           : "",
    };

    state.processlistchecked = f.processlistopen;
    state.economicflowlistchecked = f.economicflowlistopen;
    std::tie(state.applicationtitle, state.caption) = maintitles(client, f.projectname, f.modified);

    bool known = false;
    // Only visibility is set from the layout, so the enabled values decided above stand.
    const BlockLayout layout = blocklayout(f, known);
    if (known) {
        state.layout = layout;
        state.item(processeditor).visible = state.isoitem[at(processeditor)].visible = layout.processitems;
        state.item(industryeditor).visible = state.isoitem[at(industryeditor)].visible = layout.industryitems;
        state.button[at(processeditor)].visible = layout.processesvisible;
        state.button[at(industryeditor)].visible = layout.industriesvisible;
    }
    return state;
}

namespace {

// Whether a matrix holds an entry other than 0; a dense matrix is read only up to the first one.
bool hasnonzero(const Tnummatrix& m)
{
    // Other storage forms are left to the matrix's own count. The scan below uses row and column
    // numbers that start at 1.
    if (m.storageform != 1) return m.countnonzero() > 0;
    for (std::uint32_t i = 1; i <= m.usedrows; ++i)
        for (std::uint32_t j = 1; j <= m.usedcolumns; ++j)
            if (m.readelement(i, j) != 0) return true;
    return false;
}

}  // namespace

// Needs the global model objects to exist, since it reads them without a null test. It does not
// fill processlistopen and economicflowlistopen, which stay false until the caller sets them.
MainFacts gathermainfacts(const std::array<bool, commandcount>& available)
{
    MainFacts f;
    f.available = available;
    status->countitems(f.counts);
    const std::int32_t family = familydata->currentfamily;
    if (families->isitem(family)) {
        // Family numbers start at 1 and the array at 0, so family 3 is items[2]. The isitem test
        // must come first; when it fails, the family facts keep their defaults.
        const Tfamily& record = families->items[family - 1];
        f.hascurrentfamily = true;
        f.currentfamilyname = families->getdisplayname(family);
        f.selectedcategories = familydata->selectedcategorycount(family);
        f.withoutnormalisation = record.withoutnormalisation != 0;
        f.withoutweighting = record.withoutweighting != 0;
        f.equalweights = record.equalweights != 0;
    }
    f.hascurrentalternative = alternatives->isitem(alternativedata->currentalternative);
    f.multifunctional = processdata->maxfunctionalflows() > 1;
    const Tprocessdata& p = *processdata;
    f.keyuncertainty = hasnonzero(p.tmatrixunc) || hasnonzero(p.imatrixunc) || hasnonzero(categorydata->cmatrixunc);
    // Starts from the key uncertainty, so that fact always implies this one, and the remaining
    // matrices are searched only when it is false.
    f.uncertainty = f.keyuncertainty || hasnonzero(p.hmatrixunc) || hasnonzero(industrydata->tmatrixunc) ||
                    hasnonzero(industrydata->hmatrixunc);
    f.financialalternatives = projectdata->financialalternatives;
    f.blockA11 = projectdata->blockA11;
    f.blockA12 = projectdata->blockA12;
    f.blockA21 = projectdata->blockA21;
    f.blockA22 = projectdata->blockA22;
    const Tprogramsettings& settings = *programsettings;
    f.viewmode = settings.viewmode;
    f.mainscreen = settings.mainscreen;
    f.clientedition = settings.clientedition;
    f.lastproject = settings.lastproject;
    f.digits = digits;
    f.projectname = projectdata->project.name;
    f.modified = status->modified;
    return f;
}
