// shell/alternativeselection.h: the rules of the two goal-and-scope windows without the windows.
// "Functional unit" shows the reference flow, amount and unit of every alternative with their
// common functional unit and adds alternatives; "Select alternatives" chooses which alternatives
// are calculated and which is the reference of comparative analysis. Both read an
// alternative's reference flow from its one entry (Talternativedata.getsingleflowlabel), so
// neither depends on how display names look, and neither dimensions the system.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The reference flow of an alternative: its one non-zero entry of the final demand.
struct ReferenceFlow {
    std::int32_t flows = 0;   // the alternative's non-zero entries
    char kind = ' ';          // 'G' or 'W' economic flow, 'I' industry; ' ' without exactly one
    std::int32_t number = 0;

    bool single() const { return kind != ' '; }
};
ReferenceFlow referenceflow(std::int32_t a);
// Its display name, its amount (18 significant digits) and the unit text of the alternative
// data; "-" for each without exactly one flow.
std::string referenceflowname(const ReferenceFlow& flow);
std::string referenceamount(const ReferenceFlow& flow, std::int32_t a);
std::string referenceunit(const ReferenceFlow& flow);
// amount + " " + unit name; nothing without exactly one flow.
std::optional<std::string> functionalunittext(std::int32_t a);

// The common functional unit of rows in order: the first text sets it, a different later one
// clears it for good; rows without a text are skipped. Empty: none.
std::string communality(const std::vector<std::optional<std::string>>& texts);

// --- "Functional unit"

// The "Overview" grid: "Label", "Name", "Reference flow", "Amount", "Unit", one row per
// alternative; `common` gets the communality.
GridData functionalunittable(std::string& common);
// "Communality: " + the text, or "none".
std::string communalitycaption(const std::string& common);
// The economic flows of unit u (an item of the unit list), in list order.
std::vector<std::int32_t> flowsofunit(std::int32_t u);
// "Add": one new alternative per flow, named "Output of " + the flow's display name, demanding
// `amount` of it; the project is marked modified. Returns the number added.
std::int32_t addalternatives(const std::vector<std::int32_t>& flows, float amount);

// --- "Select alternatives"

// The alternatives selected for calculation, counted from the list (the system need not be
// dimensioned for it, and a solved system stays solved).
std::int32_t countactivealternatives();
// "Select alternatives", with " (" + all + "/" + active + ")" when the setting shows sizes.
std::string selectalternativescaption();
// The grid: the headings (the sort column's marked " *"), the cells of alternative a, and the
// alternatives in the order shown, sorted by the text of a column (letter case ignored) when
// the sort column is not 0.
std::vector<std::string> selectionheadings(int sortcolumn);
std::string selectioncell(std::int32_t a, int col);
std::vector<std::int32_t> selectionorder(int sortcolumn);
inline constexpr int selectioncolumns = 7;

// The states of the buttons for the alternative of the selected row (0: none).
struct SelectionButtons {
    std::string selectcaption;   // "&Select" / "Un&select"
    std::string selecthint;
    bool select = false;
    bool reference = false;      // "Se&lect": active and not the reference yet
    bool clearreference = false;
    bool selectall = false;
    bool unselectall = false;
    bool edit = false;
};
SelectionButtons selectionbuttons(std::int32_t a);

// The handlers' changes; each clears the results, so that the next calculation uses them.
void selectallalternatives();
void unselectallalternatives();   // and no reference alternative
void togglealternative(std::int32_t a);   // an unselected reference is a reference no longer
void setreferencealternative(std::int32_t a);
void clearreferencealternative();

// The item editor on an alternative (`a` 0: a new one, made by the editor's New command).
// The editor registers it; until then the main window's alternatives command serves Edit and
// New is not offered.
using AlternativeEditor = std::function<void(std::int32_t a)>;
AlternativeEditor setalternativeeditor(AlternativeEditor editor);
bool canedit(bool newalternative);
void editalternative(std::int32_t a);
