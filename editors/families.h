// editors/families.h: the families window's rules without its window: which page can show a
// family (and the refusal that moves the user elsewhere), the totals and weights tables, which
// controls may change data, every change the window offers (names, flags, selection, totals and
// weights, total set, normalising the weights, new, copy and delete) and the printout of a family.
//
// Every change here invalidates the families' calculation and marks the project modified unless
// its comment says otherwise; the caller refreshes.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

class OutputSink;
struct CopyItemOptions;
struct ValueEditorFields;

enum class FamilyPage : std::uint8_t { name, selection, totals, weights };

// The page that shows family f when `wanted` is asked for: a page that refuses the family shows
// its message ("No categories defined or selected", "Family without normalisation", "Family
// without weighting", "Family with equal weights") and hands over to the page it names, which
// is examined in turn. Without families: the Name page, silently.
FamilyPage familypage(std::int32_t f, FamilyPage wanted);

// The family may change: the project lock permits families and the family is not locked.
bool familieseditallowed();
bool familyeditable(std::int32_t f);

// The selected categories of f in category order: row r of the tables is element r - 1.
std::vector<std::int32_t> selectedcategories(std::int32_t f);
// The normalisation value of category c in f: computed from the total set when the family has
// one, else the stored value.
float familytotal(std::int32_t f, std::int32_t c);
// "Label", "Name", "Value", "Unit" [, "Uncertainty" without a total set]; 0 shows "undefined".
GridData categorytotalstable(std::int32_t f);
// "Label", "Name", "Value", "Unit", "Uncertainty".
GridData categoryweightstable(std::int32_t f);
// The weights of the selected categories summed in single precision.
float selectedweightsum(std::int32_t f);
// "Sum: " + the sum.
std::string weightsumtext(std::int32_t f);

// What may be used, for family f (0 without families) with `row` the current data row of the
// totals or weights table.
struct FamilyEnables {
    bool familylist = false;      // the page control, the family label and list
    bool newfamily = false;
    bool copy = false;
    bool remove = false;          // "Delete"
    bool locked = false;          // the Locked box may be clicked
    bool lockedchecked = false;
    bool print = false;
    bool next = false;
    bool previous = false;
    bool edits = false;           // the four name-page edits are writable
    bool today = false;           // also "Default author", "&Foreign ..."
    bool selectfamily = false;
    bool flags = false;           // "Family without normalisation" and "... without weighting"
    bool weightsoptions = false;  // equal weights, the unit and "No year in weighted index"
    bool selection = false;       // the check list and its two buttons
    bool totalset = false;        // the "&Total" combo
    bool totaledit = false;
    bool totalundefined = false;
    bool weightedit = false;
    bool weightundefined = false;
    bool addto = false;           // "Add to 1" and "Add to 100"
};
FamilyEnables familyenables(std::int32_t f, std::int32_t row);

// --- the Name page; these mark the project modified and leave the calculation.
enum class FamilyText : std::uint8_t { name, description, author, date };
void setfamilytext(std::int32_t f, FamilyText field, const std::string& text);

// "Se&lect this family": the current family, or none.
void selectthisfamily(std::int32_t f, bool checked);
// The three flags. Setting one overwrites the totals (1) or the weights (1 or 0) of every
// category of the project, so it asks first when that would change a value; Cancel changes
// nothing. Clearing a flag changes nothing else. Return whether the family changed.
bool setwithoutnormalisation(std::int32_t f, bool checked);
bool setequalweights(std::int32_t f, bool checked);
bool setwithoutweighting(std::int32_t f, bool checked);
void setnoyear(std::int32_t f, bool checked);
void setfamilyunit(std::int32_t f, std::int32_t unit);

// --- selection, totals and weights
void selectallcategories(std::int32_t f, bool selected);
void setcategoryselection(std::int32_t f, const std::vector<bool>& selected);   // element c - 1
// The total set (0 none). Leaving the family's own totals for a set asks "Loose original
// category totals?"; Cancel changes nothing. Returns whether it changed.
bool settotalset(std::int32_t f, std::int32_t set);

enum class FamilyValue : std::uint8_t { total, weight };
// The value editor's fields for category c, and storing them after OK (a value of 0 is stored
// without a distribution).
ValueEditorFields familyvaluefields(std::int32_t f, FamilyValue which, std::int32_t c);
void storefamilyvalue(std::int32_t f, FamilyValue which, std::int32_t c, const ValueEditorFields& fields);
// "Remove total for " / "Remove weight for " + name + "?"; OK undefines it. Returns whether it did.
bool undefinefamilyvalue(std::int32_t f, FamilyValue which, std::int32_t c);
// The selected weights scaled to sum to `target` (1 or 100), the spreads of normal, uniform and
// triangular weights with them; nothing when the sum is 0.
void scaleweights(std::int32_t f, float target);

// --- families
// Appends a new family; returns its number.
std::int32_t newfamily();
struct FamilyCopy {
    std::string name;
    bool descriptive = false;   // "With descriptive data"
    bool values = true;         // "With selection, totals and weights"
};
// The copy options dialog preset for f: "Copy family " + label, "Copy of " + name, the descriptive
// data and "With selection, totals and weights" offered and checked, the boxes of flows, families
// and allocation disabled.
CopyItemOptions familycopypreset(std::int32_t f);
// What the dialog left: a box counts only when it is enabled and checked.
FamilyCopy familycopy(const CopyItemOptions& options);
// Appends a copy of f; returns its number. The copy is never locked and keeps "without
// weighting" with its descriptive data. Flags copied without the values leave the copy the
// totals or weights of 1 that ticking them gives.
std::int32_t copyfamily(std::int32_t f, const FamilyCopy& options);
// Deletes f, asking "Family [Fn] is in use. Delete anyhow?" when it selects categories.
// Returns the family to show afterwards (f, or 1 past the end; 0 when none is left), or -1 when
// the user kept it.
std::int32_t deletefamily(std::int32_t f);
// Toggles Locked; marks the project modified, leaves the calculation.
void togglefamilylock(std::int32_t f);
// The family after f whose name begins with `letter`; f when none does.
std::int32_t nextfamilybyinitial(std::int32_t f, char letter);

// --- printout: with `allpages` all four pages, each but the last ended as an item, else only
// `page` without its end.
void familyoutput(OutputSink& sink, std::int32_t f, bool allpages, FamilyPage page = FamilyPage::name);
