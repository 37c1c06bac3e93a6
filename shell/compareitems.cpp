/*
 * Builds the data for comparing two items of one kind side by side: the choice of items, the
 * layout of the pages, a grid of descriptive fields and grids of amounts. The kind letter steers
 * everything. For the descriptive page, namefields turns it into a list of named text getters,
 * which comparenamepage runs on both items. For an amount page, amountpage turns it into blocks
 * that point at matrices or attribute values. linesof then picks the lines to look at, and
 * compareamountpage reads both items through cell and fills the grid. All data comes from the
 * global project lists and matrices, which are only read here; the blocks borrow them, so they
 * must stay in place until the grid is built.
 */
#include "shell/compareitems.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "numerics/nummatrix.h"
#include "shell/itemkinds.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// List indexes are signed and 1-based while matrix indexes are unsigned, so every crossing goes
// through this pair. A negative index would turn into a huge one, so callers test for at least 1
// before they rely on the result.
constexpr std::uint32_t u32(std::int32_t i) { return static_cast<std::uint32_t>(i); }
constexpr std::int32_t i32(std::uint32_t i) { return static_cast<std::int32_t>(i); }

// 'W' shares the fields, layout and amount pages of 'G'. Each switch on a kind goes through this
// mapping, so a new switch has to do the same or 'W' ends up in its default branch.
char comparekind(char kind) { return kind == 'W' ? 'G' : kind; }

// Runs f on the list that belongs to the kind letter and passes its result through unchanged. The
// letter is looked up as given, without the mapping of comparekind, and a letter that names no
// item kind throws ERangeError.
template <class F>
decltype(auto) withcomparelist(char kind, F&& f)
{
    const std::optional<ItemKind> k = itemkindofletter(kind);
    if (!k) throw ERangeError();
    return withitemlist(*k, std::forward<F>(f));
}

const char* yesno(bool yes) { return yes ? "yes" : "no"; }

// Turns a function that fills an output string into one that returns it, so that a field getter
// can be a single expression; the two helpers below do the same.
std::string methodname(std::uint8_t m)
{
    std::string text;
    getmethodname(m, text);
    return text;
}

std::string sourcetext(std::uint8_t format)
{
    std::string text;
    datasourcetext(format, text);
    return text;
}

// The unit code is stored wider than the lookup accepts. Only 0 to 255 survive the cast: 256 would
// be looked up as 0.
std::string processunitname(std::int32_t code)
{
    std::string text;
    getprocessunitname(static_cast<std::uint8_t>(code), text);
    return text;
}

// The total set a family normalises by; "-" for none.
std::string totalsettext(std::int32_t set) { return set == 0 ? "-" : totals->getdisplayname(set); }

// The unit of family f's weighted index: its own unit and year flag, whichever family is current.
std::string weightsunit(std::int32_t f)
{
    const Tfamily& family = families->item(f);
    return normalisedunittext(units->getname(family.unit), !index_per_year(family), sessionsettings->timeunit);
}

using Field = std::pair<const char*, std::function<std::string(std::int32_t)>>;

// Lists the fields of a kind in the order in which they become grid rows. Each getter takes a
// 1-based item index and reads the global lists when it is called, so one list of getters serves
// both items. A kind without a case throws ERangeError.
std::vector<Field> namefields(char kind)
{
    std::vector<Field> f;
    const auto add = [&f](const char* name, std::function<std::string(std::int32_t)> text) {
        f.emplace_back(name, std::move(text));
    };
    switch (comparekind(kind)) {
    case 'A':
        add("Name", [](std::int32_t i) { return alternatives->item(i).name; });
        add("Description", [](std::int32_t i) { return alternatives->item(i).description; });
        add("Code", [](std::int32_t i) { return alternatives->item(i).code; });
        add("Date", [](std::int32_t i) { return alternatives->item(i).date; });
        add("Author", [](std::int32_t i) { return alternatives->item(i).author; });
        // The project setting is read once, while the list is built, so the cost row exists for
        // both items or for neither. The price rows of the flows work the same way.
        if (projectdata->financialalternatives)
            add("Costs", [](std::int32_t i) { return numtostr(alternatives->item(i).cost); });
        break;
    case 'P':
        add("Name", [](std::int32_t i) { return processes->item(i).name; });
        add("Description", [](std::int32_t i) { return processes->item(i).description; });
        add("Code", [](std::int32_t i) { return processes->item(i).code; });
        add("Date", [](std::int32_t i) { return processes->item(i).date; });
        add("Author", [](std::int32_t i) { return processes->item(i).author; });
        // References to other lists are shown by display name and not by index, so the comparison
        // later works on what the user reads.
        add("Stage", [](std::int32_t i) { return stages->getdisplayname(processes->item(i).stage); });
        add("Unit", [](std::int32_t i) { return processunitname(processes->item(i).unit); });
        add("Region", [](std::int32_t i) { return regions->getdisplayname(processes->item(i).region); });
        add("Meta-information", [](std::int32_t i) { return sourcetext(processes->item(i).metaformat); });
        add("Allocation", [](std::int32_t i) { return methodname(processes->item(i).allocationmethod); });
        break;
    case 'I':
        add("Name", [](std::int32_t i) { return industries->item(i).name; });
        add("Description", [](std::int32_t i) { return industries->item(i).description; });
        add("Code", [](std::int32_t i) { return industries->item(i).code; });
        add("Date", [](std::int32_t i) { return industries->item(i).date; });
        add("Author", [](std::int32_t i) { return industries->item(i).author; });
        add("Stage", [](std::int32_t i) { return stages->getdisplayname(industries->item(i).stage); });
        add("Unit", [](std::int32_t i) { return units->getdisplayname(industries->item(i).unit); });
        add("Region", [](std::int32_t i) { return regions->getdisplayname(industries->item(i).region); });
        add("Price", [](std::int32_t i) { return numtostr(industries->item(i).price); });
        break;
    case 'C':
        add("Name", [](std::int32_t i) { return categories->item(i).name; });
        add("Description", [](std::int32_t i) { return categories->item(i).description; });
        add("Code", [](std::int32_t i) { return categories->item(i).code; });
        add("Date", [](std::int32_t i) { return categories->item(i).date; });
        add("Author", [](std::int32_t i) { return categories->item(i).author; });
        add("Unit", [](std::int32_t i) { return units->getdisplayname(categories->item(i).unit); });
        add("Region", [](std::int32_t i) { return regions->getdisplayname(categories->item(i).region); });
        add("Meta-information", [](std::int32_t i) { return sourcetext(categories->item(i).metaformat); });
        break;
    case 'T':
        add("Name", [](std::int32_t i) { return totals->item(i).name; });
        add("Description", [](std::int32_t i) { return totals->item(i).description; });
        add("Date", [](std::int32_t i) { return totals->item(i).date; });
        add("Author", [](std::int32_t i) { return totals->item(i).author; });
        add("Region", [](std::int32_t i) { return regions->getdisplayname(totals->item(i).region); });
        break;
    case 'F':
        add("Name", [](std::int32_t i) { return families->item(i).name; });
        add("Description", [](std::int32_t i) { return families->item(i).description; });
        add("Date", [](std::int32_t i) { return families->item(i).date; });
        add("Author", [](std::int32_t i) { return families->item(i).author; });
        add("Family without normalisation",
            [](std::int32_t i) { return yesno(families->item(i).withoutnormalisation != 0); });
        // The total set is kept in the family data and not in the family's own record, unlike the
        // other fields here.
        add("Total", [](std::int32_t i) { return totalsettext(familydata->gettotalset(i)); });
        add("Family without weighting", [](std::int32_t i) { return yesno(families->item(i).withoutweighting != 0); });
        add("Family with equal weights", [](std::int32_t i) { return yesno(families->item(i).equalweights != 0); });
        add("Units of weights", [](std::int32_t i) { return units->getdisplayname(families->item(i).unit); });
        add("No year in weighted index", [](std::int32_t i) { return yesno(families->item(i).noyear != 0); });
        break;
    case 'U': add("Name", [](std::int32_t i) { return units->item(i).name; }); break;
    case 'K': add("Name", [](std::int32_t i) { return klasses->item(i).name; }); break;
    case 'S': add("Name", [](std::int32_t i) { return stages->item(i).name; }); break;
    case 'M': add("Name", [](std::int32_t i) { return compartments->item(i).name; }); break;
    case 'R':
        add("Name", [](std::int32_t i) { return regions->item(i).name; });
        // The project holds a single default region index, so two different regions can never both
        // show "yes".
        add("Default region", [](std::int32_t i) { return std::string(i == projectdata->defaultregion ? "yes" : "-"); });
        break;
    case 'B':
        add("Name", [](std::int32_t i) { return attributes->item(i).name; });
        add("Unit", [](std::int32_t i) { return attributes->getunitname(i); });
        break;
    case 'G':
        add("Name", [](std::int32_t i) { return economicflows->item(i).name; });
        add("Code", [](std::int32_t i) { return economicflows->item(i).code; });
        add("Kind", [](std::int32_t i) { return Teconomicflows::getkindtext(economicflows->item(i).kind, true); });
        add("Cut-off", [](std::int32_t i) { return Teconomicflows::getcutofftext(economicflows->item(i).cutoff); });
        add("Unit", [](std::int32_t i) { return units->getdisplayname(economicflows->item(i).unit); });
        add("Region", [](std::int32_t i) { return regions->getdisplayname(economicflows->item(i).region); });
        add("Class", [](std::int32_t i) { return klasses->getdisplayname(economicflows->item(i).klass); });
        if (projectdata->financialeconomicflows)
            add("Price", [](std::int32_t i) { return numtostr(economicflows->item(i).price); });
        add("Meta-information", [](std::int32_t i) { return sourcetext(economicflows->item(i).metaformat); });
        add("Infra", [](std::int32_t i) { return std::string(economicflows->item(i).infra != 0 ? "yes" : "-"); });
        break;
    case 'E':
        add("Name", [](std::int32_t i) { return environmentalflows->item(i).name; });
        add("Code", [](std::int32_t i) { return environmentalflows->item(i).code; });
        add("Unit", [](std::int32_t i) { return units->getdisplayname(environmentalflows->item(i).unit); });
        add("Region", [](std::int32_t i) { return regions->getdisplayname(environmentalflows->item(i).region); });
        add("Compartment",
            [](std::int32_t i) { return compartments->getdisplayname(environmentalflows->item(i).compartment); });
        if (projectdata->financialenvironmentalflows)
            add("Price", [](std::int32_t i) { return numtostr(environmentalflows->item(i).price); });
        add("Meta-information", [](std::int32_t i) { return sourcetext(environmentalflows->item(i).metaformat); });
        break;
    default: throw ERangeError();
    }
    return f;
}

// --- amount pages

// One block of entries: the lines of a value matrix (with its uncertainty companions, or none)
// that belong to an item, named by the list that indexes them.
struct Block {
    // Borrowed, not owned. A block gets its numbers either from these matrices or from the value
    // function below; readers test value first, because values is null in an attribute block.
    const Tnummatrix* values = nullptr;
    // The two companions are set together or are both null. They share the shape of values, so the
    // same line and item address all three.
    const Tcountmatrix* distr = nullptr;
    const Tnummatrix* unc = nullptr;
    bool itemcolumns = true;   // the item is a column of the matrices, else a row
    // These take the line index, not the item index: they describe what the amount belongs to,
    // such as a flow or a category.
    std::function<std::string(std::int32_t)> label, name, unit;
    // Attribute values live in the flows, not in a matrix: the value of entry k for item i.
    std::function<float(std::int32_t k, std::int32_t item)> value;
    std::int32_t entries = 0;   // with `value`: entries 1..entries
};

template <class Matrix>
auto cell(const Matrix& m, std::int32_t line, std::int32_t item, bool itemcolumns)
{
    using Value = decltype(m.getelement(1, 1));
    const std::int32_t i = itemcolumns ? line : item;
    const std::int32_t j = itemcolumns ? item : line;
    // An index outside the used part of the matrix reads as zero, so an item or line without
    // stored data needs no special case in the callers. The test against 1 comes first because the
    // unsigned comparisons make sense only for positive indexes.
    if (i < 1 || j < 1 || u32(i) > m.usedrows || u32(j) > m.usedcolumns) return Value{};
    return m.getelement(u32(i), u32(j));
}

// The lines holding a value for either item, ascending: only the stored entries are visited.
std::vector<std::int32_t> linesof(const Block& b, std::int32_t item1, std::int32_t item2)
{
    std::vector<std::int32_t> lines;
    // Attribute values have no sparse store to walk, so all attributes are listed here;
    // compareamountpage drops those that are zero for both items.
    if (b.value) {
        for (std::int32_t k = 1; k <= b.entries; ++k) lines.push_back(k);
        return lines;
    }
    const Tnummatrix& m = *b.values;
    for (const std::int32_t item : {item1, item2}) {
        if (b.itemcolumns) {
            // An item beyond the used columns has no stored entries and adds no lines; the other
            // item still adds its own.
            if (item >= 1 && u32(item) <= m.usedcolumns)
                m.forEachInColumn(u32(item), [&lines](std::uint32_t i, std::uint32_t, const auto&) { lines.push_back(i32(i)); });
        } else if (item >= 1 && u32(item) <= m.usedrows) {
            m.forEachInRow(u32(item), [&lines](std::uint32_t, std::uint32_t j, const auto&) { lines.push_back(i32(j)); });
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// Lets the list that indexes the lines supply their label, name and unit. The list is captured by
// reference, so it has to outlive the block; the global lists passed in here do.
template <class List>
void namedby(Block& b, const List& list)
{
    b.label = [&list](std::int32_t k) { return list.getlabel(k); };
    b.name = [&list](std::int32_t k) { return list.getname(k); };
    b.unit = [&list](std::int32_t k) { return list.getunitname(k); };
}

// Fills in only the matrices and their orientation. The three text functions are still empty, and
// calling an empty std::function throws, so namedby must follow before the block is used.
Block block(const Tnummatrix& values, const Tcountmatrix* distr, const Tnummatrix* unc, bool itemcolumns)
{
    Block b;
    b.values = &values;
    b.distr = distr;
    b.unc = unc;
    b.itemcolumns = itemcolumns;
    return b;
}

// Combines block and namedby for any list that names the lines: besides economic flows it also
// serves industries, environmental flows and categories.
template <class List>
Block economicblock(const List& list, const Tnummatrix& values, const Tcountmatrix* distr, const Tnummatrix* unc,
                    bool itemcolumns = true)
{
    Block b = block(values, distr, unc, itemcolumns);
    namedby(b, list);
    return b;
}

// Builds a block without matrices: values, distr and unc stay null, and the value function
// together with entries takes their place.
template <class Flows>
Block attributeblock(const Flows& flows)
{
    Block b;
    namedby(b, *attributes);
    b.entries = attributes->count;
    // A flow's vector can be shorter than the attribute list, and the missing tail counts as zero.
    // With three attributes and a vector of length 2, attribute 3 reads 0.
    b.value = [&flows](std::int32_t k, std::int32_t item) {
        const Tnumvector& v = flows.item(item).attributevalues;
        return u32(k) <= v.length ? static_cast<float>(v.getelement(u32(k))) : 0.0F;
    };
    return b;
}

// The blocks are shown one below the other in a single grid, in the order in which they were
// added.
struct AmountPage {
    std::vector<Block> blocks;
    bool uncertainty = false;
    bool values = false;   // headed "value1" and "Value2"
};

// Chooses the matrices behind one amount page. A kind without amounts, or a page that the kind
// does not fill, gives no blocks and so a grid with only its heading row; unlike namefields, this
// does not throw for an unknown kind.
AmountPage amountpage(char kind, ComparePage page)
{
    AmountPage p;
    const bool economic = page == ComparePage::economic;
    const bool environmental = page == ComparePage::environmental;
    switch (comparekind(kind)) {
    case 'A':
        if (economic) {
            // Alternatives have no uncertainty matrices, so p.uncertainty must stay false here:
            // spreadof would dereference the null companions.
            p.blocks.push_back(economicblock(*economicflows, alternativedata->fmatrix, nullptr, nullptr));
            p.blocks.push_back(economicblock(*industries, alternativedata->ymatrix, nullptr, nullptr));
        }
        break;
    case 'P': {
        const Tprocessdata& d = *processdata;
        p.uncertainty = true;
        if (economic) {
            p.blocks.push_back(economicblock(*economicflows, d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc));
            p.blocks.push_back(economicblock(*industries, d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc));
        }
        if (environmental) p.blocks.push_back(economicblock(*environmentalflows, d.imatrix, &d.imatrixdistr, &d.imatrixunc));
        break;
    }
    case 'I': {
        const Tindustrydata& d = *industrydata;
        p.uncertainty = true;
        if (economic) {
            // The roles of the two matrices are swapped compared with processes: here hmatrix is
            // indexed by economic flows and tmatrix by industries.
            p.blocks.push_back(economicblock(*economicflows, d.hmatrix, &d.hmatrixdistr, &d.hmatrixunc));
            p.blocks.push_back(economicblock(*industries, d.tmatrix, &d.tmatrixdistr, &d.tmatrixunc));
        }
        if (environmental) p.blocks.push_back(economicblock(*environmentalflows, d.imatrix, &d.imatrixdistr, &d.imatrixunc));
        break;
    }
    case 'C': {
        const Tcategorydata& d = *categorydata;
        p.uncertainty = true;
        // Categories are the rows of cmatrix, hence the false. Kind 'E' reads the same matrix by
        // column, so the factor of category 2 for flow 7 is element (2, 7) from either side.
        if (environmental)
            p.blocks.push_back(economicblock(*environmentalflows, d.cmatrix, &d.cmatrixdistr, &d.cmatrixunc, false));
        break;
    }
    case 'T': {
        const Ttotaldata& d = *totaldata;
        p.uncertainty = true;
        if (environmental) p.blocks.push_back(economicblock(*environmentalflows, d.totmatrix, &d.totmatrixdistr, &d.totmatrixunc));
        break;
    }
    case 'F': {
        const Tfamilydata& d = *familydata;
        p.uncertainty = true;
        // Families use the economic page for their totals and any other page for their weights. In
        // both matrices the family is the row and the category the column.
        Block b = economic ? block(d.totalmatrix, &d.totalmatrixdistr, &d.totalmatrixunc, false)
                           : block(d.weightmatrix, &d.weightmatrixdistr, &d.weightmatrixunc, false);
        namedby(b, *categories);
        // Totals take their unit text from the family data instead of the category list. On the
        // weights page the unit depends on the families compared, so compareamountpage replaces it
        // there.
        if (economic) b.unit = [](std::int32_t c) { return getcategoryunittext(*familydata, c); };
        p.blocks.push_back(std::move(b));
        break;
    }
    case 'G':
        if (economic) p.blocks.push_back(attributeblock(*economicflows));
        p.values = true;
        break;
    case 'E':
        if (economic) p.blocks.push_back(attributeblock(*environmentalflows));
        if (environmental) {
            const Tcategorydata& d = *categorydata;
            p.uncertainty = true;
            p.blocks.push_back(economicblock(*categories, d.cmatrix, &d.cmatrixdistr, &d.cmatrixunc));
        }
        p.values = true;
        break;
    default: break;
    }
    // The attribute page has no uncertainties.
    if ((comparekind(kind) == 'G' || comparekind(kind) == 'E') && economic) p.uncertainty = false;
    return p;
}

// The distribution of one amount as stored. Equality needs the same kind and exactly the same
// parameter.
struct Spread {
    std::int32_t kind = 0;
    float parameter = 0;
    bool operator==(const Spread&) const = default;
    std::string text() const { return distributiontext(kind, parameter); }
};

// Needs a block with both companion matrices. An entry that is not stored reads as kind 0 with
// parameter 0, so two items that both lack one compare as equal.
Spread spreadof(const Block& b, std::int32_t line, std::int32_t item)
{
    return {static_cast<std::int32_t>(cell(*b.distr, line, item, b.itemcolumns)),
            static_cast<float>(cell(*b.unc, line, item, b.itemcolumns))};
}

}  // namespace

// Gives the window caption and, for each of the two amount pages, whether it exists and what its
// tab is called. It has to agree with amountpage: a page switched on here without a block there
// would show only headings.
CompareLayout comparelayout(char kind)
{
    CompareLayout l;
    // Without any attributes defined the attribute page would always be empty, so flows get that
    // tab only when there is at least one.
    const bool attributepage = attributes->count > 0;
    switch (comparekind(kind)) {
    case 'A': l = {"Compare alternatives", true, "Economic flows", false, ""}; break;
    case 'P': l = {"Compare processes", true, "Economic flows", true, "Environmental flows"}; break;
    case 'I': l = {"Compare industries", true, "Economic flows", true, "Environmental flows"}; break;
    case 'C': l = {"Compare categories", false, "", true, "Environmental flows"}; break;
    case 'T': l = {"Compare totals", false, "", true, "Environmental flows"}; break;
    case 'F': l = {"Compare families", true, "&Totals", true, "&Weights"}; break;
    case 'U': l.caption = "Compare units"; break;
    case 'K': l.caption = "Compare classes"; break;
    case 'S': l.caption = "Compare stages"; break;
    case 'M': l.caption = "Compare compartments"; break;
    case 'R': l.caption = "Compare regions"; break;
    case 'B': l.caption = "Compare attributes"; break;
    case 'G': l = {"Compare economic flows", attributepage, "&Attributes", false, ""}; break;
    case 'E': l = {"Compare environmental flows", attributepage, "&Attributes", true, "&Characterization factors"}; break;
    default: throw ERangeError();
    }
    return l;
}

// The result is 0-based while items count from 1: entries[0] is item 1, so a position chosen from
// it needs 1 added before it is passed to the page functions.
std::vector<std::string> compareentries(char kind)
{
    return withcomparelist(kind, [](const auto& list) {
        std::vector<std::string> entries;
        entries.reserve(static_cast<std::size_t>(list.count));
        for (std::int32_t k = 1; k <= list.count; ++k) entries.push_back(list.getdisplayname(k));
        return entries;
    });
}

// Compares the floats themselves and not their printed text. If either is not a number, both tests
// fail and the sign is "=".
std::string comparesign(float first, float second)
{
    if (first > second) return ">";
    if (first < second) return "<";
    return "=";
}

// Compares the fields as text. Two prices that print alike therefore count as equal, and so do two
// references whose display names are the same.
GridData comparenamepage(char kind, std::int32_t item1, std::int32_t item2)
{
    const std::vector<Field> fields = namefields(kind);
    // One row more than there are fields, because row 0 holds the headings; r is raised before it
    // is used, so the first field lands in row 1.
    GridData grid(4, static_cast<int>(fields.size()) + 1);
    const char* headings[] = {"Field", "Value1", "Comparison", "Value2"};
    for (int c = 0; c < 4; ++c) grid.Cells[c][0] = headings[c];
    int r = 0;
    for (const auto& [name, text] : fields) {
        ++r;
        const std::string first = text(item1);
        const std::string second = text(item2);
        grid.Cells[0][r] = name;
        grid.Cells[1][r] = first;
        grid.Cells[2][r] = first == second ? "=" : "<>";
        grid.Cells[3][r] = second;
    }
    grid.setcolwidth(0, 200);
    grid.setcolwidth(1, 200);
    grid.setcolwidth(3, 200);
    return grid;
}

// Builds the grid of one amount page, with a row for each line where at least one of the items has
// a nonzero amount. The caller sets the width of the label column and asks for the uncertainty
// columns through details.
GridData compareamountpage(char kind, ComparePage page, std::int32_t item1, std::int32_t item2, bool details,
                           int labelwidth)
{
    const AmountPage content = amountpage(kind, page);
    // Both conditions are needed: the caller must ask for details and the page must have companion
    // matrices, since spreadof reads them unchecked.
    const bool uncertainty = details && content.uncertainty;
    std::vector<std::string> headings{"Label", "Name", content.values ? "value1" : "Amount1", "Comparison",
                                      content.values ? "Value2" : "Amount2", "Unit"};
    // Six columns grow to nine. The cells appended to each row below must keep this order, as they
    // are matched to the headings by position alone.
    if (uncertainty) headings.insert(headings.end(), {"Uncertainty1", "Comparison", "Uncertainty2"});
    // Rows are gathered first because the grid takes its size at construction, and how many lines
    // survive the zero test is known only after the loop.
    std::vector<std::vector<std::string>> rows;
    for (const Block& b : content.blocks) {
        for (const std::int32_t k : linesof(b, item1, item2)) {
            const float v1 = b.value ? b.value(k, item1) : static_cast<float>(cell(*b.values, k, item1, b.itemcolumns));
            const float v2 = b.value ? b.value(k, item2) : static_cast<float>(cell(*b.values, k, item2, b.itemcolumns));
            // Drops attributes that neither flow has and entries stored as zero, even if their
            // spreads differ. A line with 0 against 3 stays and shows "<".
            if (v1 == 0 && v2 == 0) continue;
            std::string unit = b.unit(k);
            // Weights are expressed in the unit of each family's index, which may differ between
            // the two. Equal units are shown once; units a and b appear as "a | b".
            if (comparekind(kind) == 'F' && page == ComparePage::environmental) {
                const std::string first = weightsunit(item1);
                const std::string second = weightsunit(item2);
                unit = first == second ? first : first + " | " + second;
            }
            std::vector<std::string> row{b.label(k), b.name(k), numtostrfull(v1), comparesign(v1, v2), numtostrfull(v2),
                                         unit};
            if (uncertainty) {
                // Compared as stored: two spreads may differ beyond the digits shown.
                const Spread d1 = spreadof(b, k, item1);
                const Spread d2 = spreadof(b, k, item2);
                row.insert(row.end(), {d1.text(), d1 == d2 ? "=" : "<>", d2.text()});
            }
            rows.push_back(std::move(row));
        }
    }
    // Columns are counted from the headings and not from the first row, so the grid is well formed
    // even when no line was kept.
    GridData grid(static_cast<int>(headings.size()), static_cast<int>(rows.size()) + 1);
    for (std::size_t c = 0; c < headings.size(); ++c) grid.Cells[static_cast<int>(c)][0] = headings[c];
    // Data row r goes into grid row r + 1, below the headings.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) grid.Cells[static_cast<int>(c)][static_cast<int>(r) + 1] = rows[r][c];
    grid.namecols = 2;
    grid.setcolwidth(0, labelwidth);
    grid.setcolwidth(1, 200);
    return grid;
}
