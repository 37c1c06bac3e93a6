/*
 * Holds the rules behind editing families: which page and controls may be offered, how an edit
 * reaches the stored data, and how the tables and printed output are built. A family's totals and
 * weights sit in matrices of familydata, addressed by family and then category, both counted from
 * 1. Each value has a distribution and an uncertainty at the same position in two parallel
 * matrices, so the three have to be kept in step. Tables list only the selected categories, which
 * makes a table row number different from a category number; selectedcategories translates between
 * them.
 */
#include "editors/families.h"

#include "calc/results.h"
#include "editors/detail/editoritems.h"
#include "editors/detail/matrixcell.h"
#include "editors/valueeditor.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/itemoperations.h"
#include "model/metainfo.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/status.h"
#include "toolkit/numtext.h"
#include "toolkit/outputsink.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <cmath>

using editordetail::storedcell;

namespace {

constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// For edits that can alter calculated results. Changes of text or of the lock call markmodified
// alone, so they leave the calculation valid.
void changed()
{
    families->invalidatecalculation();
    status->markmodified();
}

bool selected(std::int32_t f, std::int32_t c) { return storedcell(familydata->categoryselect, f, c); }

// Holds references into familydata, not copies: writing through a const ValueMatrices still
// changes the stored matrices.
struct ValueMatrices {
    Tnummatrix& values;
    Tcountmatrix& distr;
    Tnummatrix& unc;
};
ValueMatrices matricesof(FamilyValue which)
{
    Tfamilydata& d = *familydata;
    if (which == FamilyValue::total) return {d.totalmatrix, d.totalmatrixdistr, d.totalmatrixunc};
    return {d.weightmatrix, d.weightmatrixdistr, d.weightmatrixunc};
}

// Writes the three parts together so that no old distribution stays behind with a new value. Zero
// stands for undefined: a call with value 0, distr 2 and unc 0.5 stores 0, 0 and 0.
void storevalue(const ValueMatrices& m, std::int32_t f, std::int32_t c, float value, std::uint32_t distr, float unc)
{
    if (value == 0) distr = 0, unc = 0;   // an undefined value has no distribution
    m.values.setelement(u32(f), u32(c), value);
    m.distr.setelement(u32(f), u32(c), distr);
    m.unc.setelement(u32(f), u32(c), unc);
}

// Every category's value of f := `value`, without a distribution: what ticking a flag leaves.
void storeeverycategory(const ValueMatrices& m, std::int32_t f, float value)
{
    // Unselected categories are included, so one that is selected later already has the value the
    // flag stands for.
    for (std::int32_t c = 1; c <= categories->count; ++c) storevalue(m, f, c, value, 0, 0);
}

// Whether setting every category's value to `value` (no distribution) would change one.
bool wouldoverwrite(const ValueMatrices& m, std::int32_t f, float value)
{
    // A category that already holds the value but has a distribution or uncertainty still counts
    // as a change, because storing would wipe those.
    for (std::int32_t c = 1; c <= categories->count; ++c)
        if (static_cast<float>(storedcell(m.values, f, c)) != value || storedcell(m.distr, f, c) != 0 ||
            storedcell(m.unc, f, c) != 0)
            return true;
    return false;
}

// Sets the flag; when it was off and the values of every category would change, asks first.
bool setflag(std::int32_t f, std::uint8_t Tfamily::*flag, bool checked, FamilyValue which, float value,
             const char* question)
{
    // Returns true when something was stored, false when the flag was already off or the question
    // was declined; in both false cases flag and matrices are untouched.
    Tfamily& family = families->item(f);
    // Unticking clears only the flag. The values written by ticking stay, so after ticking and
    // unticking equal weights each weight is still 1.
    if (!checked) {
        if (family.*flag == 0) return false;
        family.*flag = 0;
        changed();
        return true;
    }
    const ValueMatrices m = matricesof(which);
    // The order of the tests decides when the user is asked: a flag that is already on skips the
    // question and has its values written again, and an off flag asks only if a value would really
    // change.
    if (family.*flag == 0 && wouldoverwrite(m, f, value) && !askconfirmation(question)) return false;
    family.*flag = 1;
    storeeverycategory(m, f, value);
    changed();
    return true;
}

// Row 0 holds the headings and row r the r-th selected category. The fifth column exists only when
// uncertainty is true, so Cells[4] may be touched only then.
GridData valuetable(std::int32_t f, FamilyValue which, bool uncertainty)
{
    const std::vector<std::int32_t> rows = selectedcategories(f);
    GridData g(uncertainty ? 5 : 4, static_cast<int>(rows.size()) + 1);
    const char* headings[] = {"Label", "Name", "Value", "Unit", "Uncertainty"};
    for (int c = 0; c < g.ColCount(); ++c) g.Cells[c][0] = headings[c];
    g.namecols = 2;
    const ValueMatrices m = matricesof(which);
    const std::string weightunit = which == FamilyValue::weight ? getunittext(*families, f) : std::string();
    int r = 0;
    for (const std::int32_t c : rows) {
        ++r;
        // Totals go through familytotal because they may have to be computed from a set of totals;
        // weights are read as stored.
        const float value = which == FamilyValue::total ? familytotal(f, c) : static_cast<float>(storedcell(m.values, f, c));
        g.Cells[0][r] = categories->getlabel(c);
        g.Cells[1][r] = categories->getfullname(c);
        g.Cells[2][r] = value == 0 ? Tresults::undefinedtext() : extendedtostr(value);
        g.Cells[3][r] = which == FamilyValue::total ? getcategoryunittext(*familydata, c) : weightunit;
        if (uncertainty)
            g.Cells[4][r] = distributiontext(static_cast<std::int32_t>(storedcell(m.distr, f, c)),
                                             static_cast<float>(storedcell(m.unc, f, c)));
    }
    g.setcolwidth(0, std::max<int>(programsettings->labelwidth, 40));
    g.setcolwidth(1, 200);
    formatgrid(g, programsettings->autowidth ? gridflag::fitwidths : 0);
    return g;
}

}  // namespace

// Returns the page that can really be shown for the wanted one, telling the user why when it
// differs. An unknown family number gives the name page without a message.
FamilyPage familypage(std::int32_t f, FamilyPage wanted)
{
    if (!families->isitem(f)) return FamilyPage::name;
    const Tfamily& family = families->item(f);
    const bool hascategories = categories->count > 0;
    switch (wanted) {
    case FamilyPage::name: return FamilyPage::name;
    case FamilyPage::selection:
        if (hascategories) return FamilyPage::selection;
        nocategoriesmessage();
        return FamilyPage::name;
    case FamilyPage::totals:
    case FamilyPage::weights:
        if (familydata->selectedcategorycount(f) == 0) {
            nocategoriesmessage();
            // The second call asks only for the selection or name page, so the recursion ends
            // there. Without categories it goes straight to the name page, since asking for the
            // selection page would show the same message twice.
            return familypage(f, hascategories ? FamilyPage::selection : FamilyPage::name);
        }
        if (wanted == FamilyPage::totals) {
            if (family.withoutnormalisation == 0) return FamilyPage::totals;
            nonormalisationmessage();
            return FamilyPage::name;
        }
        // Tested before equal weights, so a family with both flags gets only the message about
        // weighting.
        if (family.withoutweighting != 0) {
            noweightingmessage();
            return FamilyPage::name;
        }
        if (family.equalweights != 0) {
            showinformation("Family with equal weights");
            return FamilyPage::name;
        }
        return FamilyPage::weights;
    }
    return FamilyPage::name;
}

bool familieseditallowed() { return protection.editfamilies; }

// The isitem test must come before item(f), which is then reached only with a valid number.
bool familyeditable(std::int32_t f)
{
    return familieseditallowed() && families->isitem(f) && families->item(f).locked == 0;
}

// Ascending category numbers; table row r belongs to element r - 1. With categories 2 and 5
// selected, table row 2 is category 5. An unknown family gives an empty list.
std::vector<std::int32_t> selectedcategories(std::int32_t f)
{
    std::vector<std::int32_t> rows;
    if (!families->isitem(f)) return rows;
    for (std::int32_t c = 1; c <= categories->count; ++c)
        if (selected(f, c)) rows.push_back(c);
    return rows;
}

// The total that applies to the family: the stored one when it has no valid set, otherwise a sum
// over the category's factors. With factors 2 and 3 and set totals 10 and 4 the result is 2 * 10 +
// 3 * 4 = 32.
float familytotal(std::int32_t f, std::int32_t c)
{
    const std::int32_t t = familydata->gettotalset(f);
    if (t == 0 || !totals->isitem(t)) return static_cast<float>(storedcell(familydata->totalmatrix, f, c));
    // As the model computes it: the category's factors times the set's totals, in single precision.
    float s = 0;
    const Tnummatrix& cm = categorydata->cmatrix;
    // An unselected category, or one beyond the used rows of the factor matrix, keeps the sum 0,
    // which the table shows as undefined.
    if (selected(f, c) && u32(c) <= cm.usedrows)
        cm.forEachInRow(u32(c), [&](std::uint32_t, std::uint32_t g, float factor) {
            s += factor * static_cast<float>(storedcell(totaldata->totmatrix, static_cast<std::int32_t>(g), t));
        });
    return s;
}

GridData categorytotalstable(std::int32_t f)
{
    // The uncertainty column appears only for a family's own totals; familytotal computes no
    // uncertainty for those derived from a set.
    return valuetable(f, FamilyValue::total, familydata->gettotalset(f) == 0);
}

GridData categoryweightstable(std::int32_t f) { return valuetable(f, FamilyValue::weight, true); }

// Unselected categories do not count, even if they hold a weight. Weights of opposite sign can
// cancel: 2 and -2 give 0, and scaleweights then leaves them alone.
float selectedweightsum(std::int32_t f)
{
    float s = 0;
    for (const std::int32_t c : selectedcategories(f)) s += static_cast<float>(storedcell(familydata->weightmatrix, f, c));
    return s;
}

std::string weightsumtext(std::int32_t f) { return "Sum: " + numtostr(selectedweightsum(f)); }

// The row is a table row, not a category number; 0 or a row past the end simply switches off the
// two "undefined" controls.
FamilyEnables familyenables(std::int32_t f, std::int32_t row)
{
    FamilyEnables on;
    on.newfamily = true;
    if (!families->isitem(f)) return on;
    const Tfamily& family = families->item(f);
    const bool allowed = familieseditallowed();
    const bool editable = familyeditable(f);
    const std::vector<std::int32_t> rows = selectedcategories(f);
    // Guards the index row - 1 used by the lambda below, which tests this before it reads the
    // list.
    const bool datarow = row >= 1 && row <= static_cast<std::int32_t>(rows.size());
    on.familylist = true;
    on.newfamily = allowed;
    on.copy = allowed;
    on.remove = editable;
    // Depends on the permission and not on editable, because a locked family is not editable and
    // could otherwise never be unlocked.
    on.locked = allowed;
    on.lockedchecked = family.locked != 0 || !allowed;
    on.print = true;
    on.next = f < families->count;
    on.previous = f > 1;
    on.edits = editable;
    on.today = editable;
    on.selectfamily = editable;
    on.flags = editable;
    on.weightsoptions = editable && family.withoutweighting == 0;
    on.selection = editable;
    const bool ownset = family.totalset == 0;
    on.totalset = editable;   // the lock holds for the set too: choosing one overwrites the totals
    const auto defined = [&](FamilyValue which) {
        return datarow && storedcell(matricesof(which).values, f, rows[static_cast<std::size_t>(row - 1)]) != 0;
    };
    // Totals derived from a set cannot be edited one by one; only a family with its own totals
    // allows that.
    on.totaledit = ownset && editable;
    on.totalundefined = on.totaledit && defined(FamilyValue::total);
    on.weightedit = editable;
    on.weightundefined = editable && defined(FamilyValue::weight);
    on.addto = editable && selectedweightsum(f) != 0;
    return on;
}

// A field other than name, description or author is taken as the date. Equal text returns early,
// so leaving a control unchanged does not mark the project modified.
void setfamilytext(std::int32_t f, FamilyText field, const std::string& text)
{
    Tfamily& family = families->item(f);
    std::string& target = field == FamilyText::name          ? family.name
                          : field == FamilyText::description ? family.description
                          : field == FamilyText::author      ? family.author
                                                             : family.date;
    if (target == text) return;
    target = text;
    status->markmodified();
}

// One number holds the choice, so selecting a family replaces the one selected before, and 0 means
// none.
void selectthisfamily(std::int32_t f, bool checked)
{
    familydata->currentfamily = checked ? f : 0;
    changed();
}

bool setwithoutnormalisation(std::int32_t f, bool checked)
{
    return setflag(f, &Tfamily::withoutnormalisation, checked, FamilyValue::total, 1,
                   "This sets the totals of all categories to 1. Continue?");
}

bool setequalweights(std::int32_t f, bool checked)
{
    return setflag(f, &Tfamily::equalweights, checked, FamilyValue::weight, 1,
                   "This sets the weights of all categories to 1. Continue?");
}

// Stores 0, which also clears the distributions. If all weights are already undefined nothing
// would be lost, and no question is asked.
bool setwithoutweighting(std::int32_t f, bool checked)
{
    return setflag(f, &Tfamily::withoutweighting, checked, FamilyValue::weight, 0,
                   "This removes the weights of all categories. Continue?");
}

void setnoyear(std::int32_t f, bool checked)
{
    families->item(f).noyear = checked ? 1 : 0;
    changed();
}

void setfamilyunit(std::int32_t f, std::int32_t unit)
{
    if (editordetail::storechoice(families->item(f).unit, unit)) changed();
}

void selectallcategories(std::int32_t f, bool selected)
{
    setcategoryselection(f, std::vector<bool>(static_cast<std::size_t>(categories->count), selected));
}

// Element c - 1 belongs to category c. A list of 3 for 5 categories leaves 4 and 5 as they were,
// and surplus elements are ignored.
void setcategoryselection(std::int32_t f, const std::vector<bool>& selected)
{
    const std::int32_t n = std::min<std::int32_t>(categories->count, static_cast<std::int32_t>(selected.size()));
    for (std::int32_t c = 1; c <= n; ++c)
        familydata->categoryselect.setelement(u32(f), u32(c), selected[static_cast<std::size_t>(c - 1)]);
    changed();
}

bool settotalset(std::int32_t f, std::int32_t set)
{
    Tfamily& family = families->item(f);
    if (set == family.totalset) return false;
    // Only the step from own totals to a set asks; changing between sets or going back to none
    // does not.
    if (family.totalset == 0 && set > 0 && !askconfirmation("Loose original category totals?")) return false;
    family.totalset = set;
    // This call receives only the family number, so the new set has to be stored in the family
    // first.
    familydata->computenormalisationvalues(f);
    changed();
    return true;
}

// Reads the stored total, not the one familytotal derives; familyenables offers editing of totals
// only without a set. Weights get no unit text here.
ValueEditorFields familyvaluefields(std::int32_t f, FamilyValue which, std::int32_t c)
{
    const ValueMatrices m = matricesof(which);
    ValueEditorFields fields;
    fields.flowtext = categories->getdisplayname(c);
    fields.unittext = which == FamilyValue::total ? getcategoryunittext(*familydata, c) : std::string();
    fields.value = static_cast<float>(storedcell(m.values, f, c));
    fields.withuncertainty = true;
    fields.distribution = static_cast<std::uint8_t>(storedcell(m.distr, f, c));
    fields.parameter = static_cast<float>(storedcell(m.unc, f, c));
    return fields;
}

void storefamilyvalue(std::int32_t f, FamilyValue which, std::int32_t c, const ValueEditorFields& fields)
{
    storevalue(matricesof(which), f, c, fields.value, fields.distribution, fields.parameter);
    changed();
}

bool undefinefamilyvalue(std::int32_t f, FamilyValue which, std::int32_t c)
{
    const std::string noun = which == FamilyValue::total ? "total" : "weight";
    if (!askconfirmation("Remove " + noun + " for " + categories->getdisplayname(c) + "?")) return false;
    storevalue(matricesof(which), f, c, 0, 0, 0);
    changed();
    return true;
}

// Scales the selected weights so that they add up to target. Weights 1 and 3 with target 100 have
// the sum 4 and become 25 and 75; a spread of 0.2 becomes 5.
void scaleweights(std::int32_t f, float target)
{
    // Taken once before the loop, since the loop changes the weights it is made of. A zero sum
    // cannot be scaled and would mean a division by zero.
    const float sum = selectedweightsum(f);
    if (sum == 0) return;
    const ValueMatrices m = matricesof(FamilyValue::weight);
    for (const std::int32_t c : selectedcategories(f)) {
        const float w = static_cast<float>(storedcell(m.values, f, c));
        m.values.setelement(u32(f), u32(c), w * target / sum);
        // A spread is in the weight's own unit; a lognormal parameter is relative and stays.
        const auto distr = storedcell(m.distr, f, c);
        // The absolute value keeps a spread from turning negative when target and sum differ in
        // sign: with sum 2 and target -1, a spread of 0.4 becomes 0.2.
        if (distr >= 1 && distr <= 3)
            m.unc.setelement(u32(f), u32(c), static_cast<float>(storedcell(m.unc, f, c)) * std::fabs(target / sum));
    }
    changed();
}

std::int32_t newfamily()
{
    const std::int32_t f = families->count + 1;
    families->insertitem(f);
    changed();
    return f;
}

CopyItemOptions familycopypreset(std::int32_t f)
{
    CopyItemOptions preset;
    preset.caption = "Copy family " + families->getlabel(f);
    preset.name = "Copy of " + families->item(f).name;
    preset.selection = {true, true};
    return preset;
}

FamilyCopy familycopy(const CopyItemOptions& options)
{
    // A tick in a disabled box does not count.
    const auto on = [](const CopyBox& box) { return box.enabled && box.checked; };
    return {options.name, on(options.descriptive), on(options.selection)};
}

// Appends the copy, so f keeps its number, and returns the new number. The lock is not copied.
std::int32_t copyfamily(std::int32_t f, const FamilyCopy& options)
{
    const std::int32_t copy = families->count + 1;
    families->insertitem(copy);
    // Both references are taken after the insertion, which may move the records.
    const Tfamily& from = families->item(f);
    Tfamily& to = families->item(copy);
    to.name = options.name;
    if (options.descriptive) {
        to.description = from.description;
        to.author = from.author;
        to.date = from.date;
        to.withoutnormalisation = from.withoutnormalisation;
        to.withoutweighting = from.withoutweighting;
        to.equalweights = from.equalweights;
        to.noyear = from.noyear;
        to.totalset = from.totalset;
        to.unit = from.unit;
    }
    // Copies each category, selected or not, with its distributions, so values of unselected
    // categories survive in the copy.
    if (options.values) {
        for (std::int32_t c = 1; c <= categories->count; ++c) {
            familydata->categoryselect.setelement(u32(copy), u32(c), selected(f, c));
            for (const FamilyValue which : {FamilyValue::total, FamilyValue::weight}) {
                const ValueMatrices m = matricesof(which);
                m.values.setelement(u32(copy), u32(c), storedcell(m.values, f, c));
                m.distr.setelement(u32(copy), u32(c), storedcell(m.distr, f, c));
                m.unc.setelement(u32(copy), u32(c), storedcell(m.unc, f, c));
            }
        }
    } else {
        // The flags came without the values: the copy holds what ticking them gives, as if
        // the user had ticked them on it, so that unticking one later starts from there.
        if (to.withoutnormalisation != 0) storeeverycategory(matricesof(FamilyValue::total), copy, 1);
        // Without weighting takes precedence over equal weights: its weights are to be undefined,
        // so no ones are written.
        if (to.equalweights != 0 && to.withoutweighting == 0)
            storeeverycategory(matricesof(FamilyValue::weight), copy, 1);
    }
    changed();
    return copy;
}

// Returns -1 when the user declines, 0 when no family is left, otherwise the family to show next.
// Of three families, deleting 2 gives 2, the former third, and deleting 3 gives 1. A family counts
// as in use when it has a selected category.
std::int32_t deletefamily(std::int32_t f)
{
    if (familydata->selectedcategorycount(f) > 0 &&
        !askconfirmation("Family " + families->getlabel(f) + " is in use. Delete anyhow?"))
        return -1;
    families->deleteitem(f);
    status->markmodified();
    if (families->count == 0) return 0;
    return f > families->count ? 1 : f;
}

void togglefamilylock(std::int32_t f)
{
    Tfamily& family = families->item(f);
    family.locked = family.locked != 0 ? 0 : 1;
    status->markmodified();
}

// Searches only behind f, without wrapping round, and returns f when nothing matches. The
// comparison is case-sensitive, and an empty name is found under a space.
std::int32_t nextfamilybyinitial(std::int32_t f, char letter)
{
    for (std::int32_t k = f + 1; k <= families->count; ++k) {
        const std::string& name = families->item(k).name;
        if ((name.empty() ? ' ' : name.front()) == letter) return k;
    }
    return f;
}

void familyoutput(OutputSink& sink, std::int32_t f, bool allpages, FamilyPage page)
{
    const Tfamily& family = families->item(f);
    const auto wants = [&](FamilyPage part) { return allpages || page == part; };
    if (wants(FamilyPage::name)) {
        sink.writeline("Family = " + families->getdisplayname(f));
        sink.writeline("Description = " + family.description);
        sink.writeline("Author = " + family.author);
        sink.writeline("Date = " + family.date);
        if (family.withoutnormalisation != 0) sink.writeline("Family without normalisation");
        if (family.equalweights != 0) sink.writeline("Family with equal weights");
        if (allpages) sink.enditem();
    }
    if (wants(FamilyPage::selection)) {
        sink.writeline("Category\tselected");
        for (std::int32_t c = 1; c <= categories->count; ++c)
            sink.writeline(categories->getdisplayname(c) + (selected(f, c) ? "\tyes" : ""));
        if (allpages) sink.enditem();
    }
    const bool anyselected = familydata->selectedcategorycount(f) > 0;
    // In a full printout the flags decide whether totals and weights are written; for a single
    // page the request alone decides.
    const bool writetotals = allpages ? family.withoutnormalisation == 0 : page == FamilyPage::totals;
    const bool writeweights =
        allpages ? family.withoutweighting == 0 && family.equalweights == 0 : page == FamilyPage::weights;
    if (writetotals) {
        sink.writeline("Category totals");
        if (anyselected)
            sink.writegrid(categorytotalstable(f));
        else
            sink.writeline("No categories defined or selected");
        if (allpages) sink.enditem();
    }
    if (writeweights) {
        sink.writeline("Category weights");
        if (anyselected)
            sink.writegrid(categoryweightstable(f));
        else
            sink.writeline("No categories defined or selected");
    }
}
