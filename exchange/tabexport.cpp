#include "exchange/tabexport.h"

#include "calc/hooks.h"
#include "calc/matrixready.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "exchange/detail/leftout.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

bool hascolumn(TabData data) { return data != TabData::characterisation; }
bool haseconomic(TabData data) { return data == TabData::technology || data == TabData::process; }
bool hasenvironmental(TabData data) { return data == TabData::intervention || data == TabData::process; }

template <class List>
std::vector<std::string> displaynames(const List& list)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(list.count));
    for (std::int32_t k = 1; k <= list.count; ++k) names.push_back(list.getdisplayname(k));
    return names;
}

float entry(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i >= 1 && j >= 1 && i <= m.usedrows && j <= m.usedcolumns ? static_cast<float>(m.readelement(i, j)) : 0.0F;
}

float element(const Tnumvector& v, std::uint32_t i)
{
    return i >= 1 && i <= v.length ? static_cast<float>(v.readelement(i)) : 0.0F;
}

// A coefficient times its column's scaling factor, as the file carries it: a single.
float scaled(float coefficient, float factor)
{
    if (coefficient == 0 || factor == 0) return 0;
    return static_cast<float>(static_cast<long double>(coefficient) * factor);
}

// The waste strings of the program's settings that can mark a class: an empty one marks none, and
// one holding a tab or a line break cannot stand in a cell.
std::vector<std::string> wastestrings()
{
    std::vector<std::string> words;
    if (programsettings == nullptr) return words;
    const Tstrvector& wastes = programsettings->wastes;
    for (std::uint32_t k = 1; k <= wastes.length; ++k)
        if (const std::string& w = wastes.getelement(k); !w.empty() && w.find_first_of("\t\r\n") == std::string::npos)
            words.push_back(w);
    return words;
}

char flippedcase(char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

bool isletter(char c) { return flippedcase(c) != c; }

constexpr std::string_view wastemarker = "waste";

}  // namespace

// The import reads a flow as a waste when its class cell begins with "waste" ("Begin with
// "waste"", its default) or holds one of the program's waste strings ("Contain a waste string"),
// so the class cell carries the kind for either box and both: a waste's begins with "waste" and
// holds a waste string ("waste (scrap)", "waste" for the class "-", the first waste string after
// "waste" where the strings lack it), and a good's does neither: a class "waste ..." and each
// waste string in it lose their mark by the case of the fewest letters ("Waste management",
// "recycled Waste paper"). Strings that differ in letter case only, or of one letter, leave other
// letters to change ("sCrap" where "Scrap" and "scrap" are strings); a string without a letter
// cannot be hidden, and without a waste string no cell marks a waste for "Contain a waste string"
// alone: those flows are the ones the cell cannot mark.
class TabClassCells {
public:
    struct Cell {
        std::string text;
        bool marked = true;   // read back with its kind under every box of "Mark as waste"
    };

    TabClassCells() : m_words(wastestrings()), m_hidden(m_words)
    {
        // A sheet read into a new project is read with the strings a new project has, "waste".
        if (std::find(m_hidden.begin(), m_hidden.end(), wastemarker) == m_hidden.end())
            m_hidden.emplace_back(wastemarker);
    }

    const Cell& cell(std::uint8_t kind, const std::string& name)
    {
        auto& cache = m_cells[kind != 0 ? 1 : 0];
        if (const auto found = cache.find(name); found != cache.end()) return found->second;
        return cache.emplace(name, kind != 0 ? wastecell(name) : goodcell(name)).first->second;
    }

private:
    Cell wastecell(std::string name) const
    {
        if (!name.starts_with(wastemarker)) {
            if (name.empty() || name == "-")
                name = std::string(wastemarker);
            else if (name.size() >= wastemarker.size() && name[0] == 'W' &&
                     name.compare(1, wastemarker.size() - 1, wastemarker.substr(1)) == 0)
                name[0] = 'w';   // a class "Waste ..." needs its first letter only
            else
                name = std::string(wastemarker) + " (" + name + ")";
        }
        if (m_words.empty()) return {std::move(name), false};
        if (!holdsaword(name)) name.insert(wastemarker.size(), " " + m_words.front());
        return {std::move(name), true};
    }

    bool holdsaword(const std::string& text) const
    {
        return std::any_of(m_words.begin(), m_words.end(),
                           [&](const std::string& w) { return text.find(w) != std::string::npos; });
    }

    // What marks a good's cell as a waste: its beginning "waste", and each place a waste string
    // stands in it.
    int marks(const std::string& text) const
    {
        int n = text.starts_with(wastemarker) ? 1 : 0;
        for (const std::string& w : m_hidden)
            for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) ++n;
        return n;
    }

    // The letters whose case may take marks away: those of the first mark (the beginning "waste",
    // else the first waste string in the cell), its first letter first, then those of the first five
    // characters, which changes elsewhere may turn into "waste", then those of every other mark.
    std::vector<std::size_t> places(const std::string& text) const
    {
        std::vector<std::pair<std::size_t, std::size_t>> spans;   // from, to
        if (text.starts_with(wastemarker)) spans.emplace_back(0, wastemarker.size());
        std::pair<std::size_t, std::size_t> first{std::string::npos, 0};
        for (const std::string& w : m_hidden)
            for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) {
                spans.emplace_back(at, at + w.size());
                if (at < first.first || (at == first.first && at + w.size() > first.second)) first = {at, at + w.size()};
            }
        if (!text.starts_with(wastemarker) && first.first != std::string::npos) spans.insert(spans.begin(), first);
        spans.insert(spans.begin() + (spans.empty() ? 0 : 1), {0, std::min(text.size(), wastemarker.size())});
        std::vector<std::size_t> letters;
        for (const auto& [from, to] : spans)
            for (std::size_t k = from; k < to; ++k)
                if (isletter(text[k]) && std::find(letters.begin(), letters.end(), k) == letters.end())
                    letters.push_back(k);
        return letters;
    }

    // Letters change case one or two at a time, each change taking marks away, until none is left
    // or no change of one or two of those letters helps.
    Cell goodcell(std::string text) const
    {
        int left = marks(text);
        while (left > 0) {
            const std::vector<std::size_t> letters = places(text);
            std::string best;
            int fewest = left;
            const auto tryflips = [&](std::initializer_list<std::size_t> at) {
                std::string changed = text;
                for (const std::size_t k : at) changed[k] = flippedcase(changed[k]);
                if (const int n = marks(changed); n < fewest) {
                    fewest = n;
                    best = std::move(changed);
                }
            };
            for (const std::size_t k : letters) tryflips({k});
            for (std::size_t a = 0; best.empty() && a < letters.size(); ++a)
                for (std::size_t b = a + 1; b < letters.size(); ++b) tryflips({letters[a], letters[b]});
            if (best.empty()) break;
            text = std::move(best);
            left = fewest;
        }
        return {std::move(text), left == 0};
    }

    std::vector<std::string> m_words;    // that can mark a waste's cell
    std::vector<std::string> m_hidden;   // that a good's cell must not hold: the words and "waste"
    std::unordered_map<std::string, Cell> m_cells[2];   // goods, wastes: by class name
};

namespace {

// Whether the levels of active alternative a stand in the results.
bool levelsstand(std::uint32_t a)
{
    return a != 0 && results->solved != 0 && results->solvedalternative == a && trans->demandset &&
           trans->demandalternative == a;
}

}  // namespace

std::vector<std::string> tabselectionentries(TabData data, TabOption option)
{
    if (option == TabOption::unallocated)
        return data == TabData::characterisation ? displaynames(*categories) : displaynames(*processes);
    dimensionsystem(false);
    std::vector<std::string> entries;
    if (data == TabData::characterisation)
        for (std::uint32_t c = 1; c <= trans->categories; ++c) entries.push_back(trans->getcategorydisplayname(c));
    else
        for (std::uint32_t j = 1; j <= trans->columns; ++j) entries.push_back(trans->getcolumndisplayname(j));
    return entries;
}

std::uint32_t activealternative(std::int32_t alternative)
{
    if (alternative < 1) return 0;
    dimensionsystem(false);
    const Tintvector& index = trans->alternativeindex;
    if (static_cast<std::uint32_t>(alternative) > index.length) return 0;
    return static_cast<std::uint32_t>(index.getelement(static_cast<std::uint32_t>(alternative)));
}

bool tabexportready(const TabExportChoice& choice)
{
    return choice.option != TabOption::scaled || activealternative(choice.alternative) != 0;
}

bool preparetabexport(const TabExportChoice& choice)
{
    const bool calculated = choice.option != TabOption::unallocated;
    const bool alternative = choice.alternative >= 1 && hascolumn(choice.data);
    const bool inventory = alternative && hasenvironmental(choice.data);
    if (!calculated && !inventory) return true;
    dimensionsystem(false);
    const std::uint32_t a = alternative ? activealternative(choice.alternative) : 0;
    if (choice.option == TabOption::scaled && a == 0) return false;
    if ((choice.option == TabOption::scaled || inventory) && a != 0 && !solvewithprogress(a)) {
        // The solve itself tells of a system without processes or flows; any other failure
        // gets the offer of the diagnosis.
        if (trans->rows != 0 && trans->columns != 0) nosolution();
        if (choice.option == TabOption::scaled) return false;
    }
    if (!calculated) return true;
    // What a solve would build, also where nothing was solved: the transformed matrices are
    // empty after the dimensioning alone.
    if (haseconomic(choice.data) && !trans->technologybuilt) trans->buildtechnologymatrix();
    if (hasenvironmental(choice.data) && !trans->interventionbuilt) trans->buildinterventionmatrix();
    if (choice.data == TabData::characterisation && !trans->characterisationbuilt) trans->buildcharacterisationmatrix();
    if (haseconomic(choice.data) && a != 0 && !(trans->demandset && trans->demandalternative == a))
        trans->setfinaldemand(a);
    return true;
}

// ---------------------------------------------------------------------------------------------

TabExportTable::TabExportTable(const TabExportChoice& choice)
    : m_choice(choice), m_classcells(std::make_shared<TabClassCells>())
{
    const bool characterisation = choice.data == TabData::characterisation;
    const std::int32_t count =
        characterisation ? (calculated() ? static_cast<std::int32_t>(trans->categories) : categories->count)
                         : (calculated() ? static_cast<std::int32_t>(trans->columns) : processes->count);
    m_listcount = count;
    m_first = choice.selection >= 1 ? choice.selection : 1;
    const std::int32_t last = choice.selection >= 1 ? std::min(choice.selection, count) : count;
    for (std::int32_t k = m_first; k <= last; ++k) {
        const auto j = static_cast<std::uint32_t>(k);
        if (characterisation && calculated())
            m_columns.push_back(
                {trans->getcategorylabel(j), trans->getcategoryfullname(j), trans->getcategoryunitname(j)});
        else if (characterisation)
            m_columns.push_back(
                {categories->getlabel(k), categories->getname(k), units->getname(categories->item(k).unit)});
        else if (calculated())
            m_columns.push_back({trans->getcolumnlabel(j), trans->getcolumnfullname(j), trans->getcolumnunitname(j)});
        else
            m_columns.push_back({processes->getlabel(k), processes->getname(k), processes->getunitname(k)});
    }

    m_alternative = !characterisation && choice.alternative >= 1;
    if (m_alternative) {
        m_alternativename = alternatives->getname(choice.alternative);
        if (calculated() || hasenvironmental(choice.data)) m_active = activealternative(choice.alternative);
    }

    if (haseconomic(choice.data)) m_blocks.push_back(Block::economic);
    if (hasenvironmental(choice.data)) m_blocks.push_back(Block::environmental);
    if (characterisation) m_blocks.push_back(Block::characterisation);
    const Tnumvector* scaling = choice.option == TabOption::scaled ? &results->scaling : nullptr;
    if (calculated()) {
        m_economic = {&trans->technologymatrix, false, scaling};
        m_environmental = {&trans->interventionmatrix, false, scaling};
        m_characterisation = {&trans->characterisationmatrix, true, nullptr};
    } else {
        m_economic = {&processdata->tmatrix, false, nullptr};
        m_environmental = {&processdata->imatrix, false, nullptr};
        m_characterisation = {&categorydata->cmatrix, true, nullptr};
    }
}

std::vector<TabExportTable::Field> TabExportTable::descriptionfields() const
{
    if (m_choice.codes) return {Field::name, Field::code, Field::third, Field::unit};
    return {Field::name, Field::third, Field::unit};
}

const TabExportTable::Source& TabExportTable::source(Block block) const
{
    switch (block) {
    case Block::economic: return m_economic;
    case Block::environmental: return m_environmental;
    default: return m_characterisation;
    }
}

std::int32_t TabExportTable::rowcount(Block block) const
{
    if (block == Block::economic) return calculated() ? static_cast<std::int32_t>(trans->rows) : economicflows->count;
    return environmentalflows->count;
}

std::string TabExportTable::rowtext(Block block, std::int32_t i, Field field) const
{
    if (block == Block::economic && field == Field::third) {
        const auto [kind, klass] = economicclass(i);
        return m_classcells->cell(kind, klass).text;
    }
    if (block == Block::economic && calculated()) {
        const auto r = static_cast<std::uint32_t>(i);
        switch (field) {
        case Field::name: return trans->getrowfullname(r);
        case Field::code: return trans->getrowsecondname(r);
        default: return units->getname(static_cast<std::int32_t>(trans->getrowunit(r)));
        }
    }
    if (block == Block::economic) {
        switch (field) {
        case Field::name: return economicflows->getname(i);
        case Field::code: return economicflows->item(i).code;
        default: return economicflows->getunitname(i);
        }
    }
    switch (field) {
    case Field::name: return environmentalflows->getname(i);
    case Field::code: return environmentalflows->item(i).code;
    case Field::third:
        return block == Block::characterisation ? compartments->getname(environmentalflows->item(i).compartment)
                                                : environmentalflows->getregiontext(i);
    default: return environmentalflows->getunitname(i);
    }
}

std::pair<std::uint8_t, std::string> TabExportTable::economicclass(std::int32_t i) const
{
    if (calculated()) {
        const auto r = static_cast<std::uint32_t>(i);
        return {trans->getrowkind(r), klasses->getname(static_cast<std::int32_t>(trans->getrowclass(r)))};
    }
    return {economicflows->item(i).kind, klasses->getname(economicflows->item(i).klass)};
}

std::vector<TabExportTable::Unmarked> TabExportTable::unmarked() const
{
    std::vector<Unmarked> rows;
    if (std::find(m_blocks.begin(), m_blocks.end(), Block::economic) == m_blocks.end()) return rows;
    const std::int32_t n = rowcount(Block::economic);
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto [kind, klass] = economicclass(i);
        if (m_classcells->cell(kind, klass).marked) continue;
        const bool waste = kind != 0;
        const std::string label = calculated() ? "[G/W" + std::to_string(i) + "]" : economicflows->getlabel(i);
        rows.push_back({waste, label + " " + rowtext(Block::economic, i, Field::name) + " (class " + klass + ")"});
    }
    return rows;
}

float TabExportTable::value(Block block, std::int32_t i, std::int32_t k) const
{
    const Source& s = source(block);
    const auto row = static_cast<std::uint32_t>(i);
    const auto column = static_cast<std::uint32_t>(m_first + k - 1);
    const float v = s.transposed ? entry(*s.matrix, column, row) : entry(*s.matrix, row, column);
    return s.scaling != nullptr ? scaled(v, element(*s.scaling, column)) : v;
}

void TabExportTable::forEachValue(Block block, std::int32_t i,
                                  const std::function<void(std::int32_t k, float v)>& f) const
{
    const std::int32_t shown = static_cast<std::int32_t>(m_columns.size());
    if (shown == 0) return;
    if (shown == 1) {
        if (const float v = value(block, i, 1); v != 0) f(1, v);
        return;
    }
    const Source& s = source(block);
    const auto visit = [&](std::uint32_t column, long double stored) {
        const auto k = static_cast<std::int32_t>(column) - m_first + 1;
        if (k < 1 || k > shown) return;
        const float v = s.scaling != nullptr ? scaled(static_cast<float>(stored), element(*s.scaling, column))
                                             : static_cast<float>(stored);
        if (v != 0) f(k, v);
    };
    const auto line = static_cast<std::uint32_t>(i);
    if (s.transposed) {
        if (line <= s.matrix->usedcolumns)
            s.matrix->forEachInColumn(line, [&](std::uint32_t r, std::uint32_t, long double v) { visit(r, v); });
    } else if (line <= s.matrix->usedrows) {
        s.matrix->forEachInRow(line, [&](std::uint32_t, std::uint32_t c, long double v) { visit(c, v); });
    }
}

std::optional<float> TabExportTable::alternativevalue(Block block, std::int32_t i) const
{
    if (!m_alternative || block == Block::characterisation) return std::nullopt;
    const auto row = static_cast<std::uint32_t>(i);
    if (block == Block::economic && !calculated())
        return entry(alternativedata->fmatrix, row, static_cast<std::uint32_t>(m_choice.alternative));
    if (block == Block::economic) {
        if (m_active == 0 || !trans->demandset || trans->demandalternative != m_active) return std::nullopt;
        return element(trans->finaldemand, row);
    }
    if (!levelsstand(m_active)) return std::nullopt;
    return element(results->inventory, row);
}

// ---------------------------------------------------------------------------------------------

std::string storedtext(float x)
{
    if (x == 0) return "0";
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return std::string(buffer, end);
}

namespace {

// Appends n cells "0" each followed by a TAB.
void appendzeros(std::string& line, std::int32_t n)
{
    static const std::string zeros = [] {
        std::string z;
        for (int k = 0; k < 4096; ++k) z += "0\t";
        return z;
    }();
    while (n > 0) {
        const std::int32_t chunk = std::min<std::int32_t>(n, 4096);
        line.append(zeros, 0, static_cast<std::size_t>(chunk) * 2);
        n -= chunk;
    }
}

}  // namespace

// The file, as the format has it:
// 1. one TAB per row description column, every data column's name followed by a TAB, the
//    alternative's name without one; line end.
// 2. the same for the units, "-" for the alternative.
// 3. economic rows: the descriptions and the values each followed by a TAB, the alternative
//    value too; every row ends its line. The process matrix has an empty line after them.
// 4. environmental rows: alike, but the alternative value has no TAB after it and the last
//    row has no line end.
// 5. characterisation rows: a value has a TAB after it unless its category is the last of the
//    list; the last row has no line end.
void writetabexport(const TabExportTable& table, const std::function<void(std::string_view bytes)>& sink)
{
    const std::string lead(static_cast<std::size_t>(table.descriptioncolumns()), '\t');
    std::string line = lead;
    for (const TabExportTable::Column& c : table.columns()) line += c.name + '\t';
    if (table.hasalternative()) line += table.alternativename();
    line += "\r\n";
    line += lead;
    for (const TabExportTable::Column& c : table.columns()) line += c.unit + '\t';
    if (table.hasalternative()) line += '-';
    line += "\r\n";
    sink(line);

    using Block = TabExportTable::Block;
    const std::vector<TabExportTable::Field> fields = table.descriptionfields();
    const auto shown = static_cast<std::int32_t>(table.columns().size());
    for (const Block block : table.blocks()) {
        if (block == Block::environmental && table.choice().data == TabData::process) sink("\r\n");
        const std::int32_t n = table.rowcount(block);
        const bool lastcategory = block == Block::characterisation && shown > 0 && table.lastisendoflist();
        for (std::int32_t i = 1; i <= n; ++i) {
            line.clear();
            for (const TabExportTable::Field field : fields) {
                line += table.rowtext(block, i, field);
                line += '\t';
            }
            std::int32_t next = 1;
            table.forEachValue(block, i, [&](std::int32_t k, float v) {
                appendzeros(line, k - next);
                line += storedtext(v);
                line += '\t';
                next = k + 1;
            });
            appendzeros(line, shown + 1 - next);
            if (lastcategory) line.pop_back();
            if (table.hasalternative()) {
                if (const std::optional<float> v = table.alternativevalue(block, i)) line += storedtext(*v);
                if (block == Block::economic) line += '\t';
            }
            if (block == Block::economic || i < n) line += "\r\n";
            sink(line);
        }
    }
}

namespace {

// The flows whose kind the class cells cannot carry, a paragraph for the goods and one for the
// wastes, each naming the first of them.
std::string unmarkedtext(const TabExportTable& table)
{
    constexpr std::size_t named = 20;
    std::vector<std::string> goods, wastes;
    for (TabExportTable::Unmarked& row : table.unmarked()) (row.waste ? wastes : goods).push_back(std::move(row.text));
    std::string text;
    const auto paragraph = [&](const char* heading, const std::vector<std::string>& rows) {
        if (rows.empty()) return;
        if (!text.empty()) text += "\n\n";
        text += heading;
        for (std::size_t k = 0; k < rows.size() && k < named; ++k) text += "\n" + rows[k];
        if (rows.size() > named) text += "\n... and " + std::to_string(rows.size() - named) + " more";
    };
    paragraph("Read back with \"Contain a waste string\" ticked, these goods come back as wastes: their class holds a "
              "waste string of the program options that no change of letter case hides:",
              goods);
    paragraph("Read back with \"Contain a waste string\" alone, these wastes come back as goods: the program options "
              "hold no waste string that a class cell can carry:",
              wastes);
    return text;
}

}  // namespace

std::string tabexportleftout(const TabExportTable& table)
{
    const TabExportChoice& choice = table.choice();
    std::string text = unmarkedtext(table);
    // Only the unallocated matrices stand for the processes as the project holds them; the
    // transformed and scaled ones are the system with its allocation and cut-off applied.
    if (choice.option != TabOption::unallocated || choice.data == TabData::characterisation) return text;
    const std::int32_t first = choice.selection >= 1 ? choice.selection : 1;
    const std::int32_t last = choice.selection >= 1 ? std::min(choice.selection, processes->count) : processes->count;
    std::vector<std::string> allocations, purchases;
    std::vector<std::int32_t> exchanged;
    for (std::int32_t p = first; p <= last; ++p) {
        if (std::string line = allocationleftout(p, true); !line.empty()) allocations.push_back(std::move(line));
        // The sheet's economic rows are flows; what a process buys from an industry has no row.
        if (std::string line = purchasesleftout(p); haseconomic(choice.data) && !line.empty())
            purchases.push_back(std::move(line));
        const auto column = static_cast<std::uint32_t>(p);
        if (haseconomic(choice.data) && column <= processdata->tmatrix.usedcolumns)
            processdata->tmatrix.forEachInColumn(column, [&](std::uint32_t e, std::uint32_t, long double v) {
                if (v != 0) exchanged.push_back(static_cast<std::int32_t>(e));
            });
    }
    const std::vector<std::string> cut = cutoffbyhand(std::move(exchanged));
    if (!allocations.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "Written without their allocation, which a tab-delimited sheet does not hold; read back, each "
                "of their products is a product of the process:";
        for (const std::string& line : allocations) text += "\n" + line;
    }
    if (!cut.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "Cut off by hand in the project, which the sheet cannot say; read back, these flows are in the "
                "system:";
        for (const std::string& line : cut) text += "\n" + line;
    }
    if (!purchases.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "Written without their purchases from industries, which the sheet has no rows for; read back, "
                "these processes buy nothing from industries:";
        for (const std::string& line : purchases) text += "\n" + line;
    }
    return text;
}

bool writetabexportfile(const TabExportTable& table, const std::string& filename)
{
    {
        const BusyCursor busy;
        try {
            AtomicFileWriter file(filename);
            writetabexport(table, [&file](std::string_view bytes) { file.write(bytes); });
            file.commit();
        } catch (const EFileError&) {
            showinformation("File could not be exported");
            return false;
        }
    }
    if (const std::string text = tabexportleftout(table); !text.empty()) showinformation(text);
    return true;
}

// ---------------------------------------------------------------------------------------------

TabExportPreview::TabExportPreview(const TabExportTable& table) : m_table(table)
{
    m_cols = 1 + table.descriptioncolumns() + static_cast<int>(table.columns().size()) +
             (table.hasalternative() ? 1 : 0);
    m_rowmap.resize(3);
    using Block = TabExportTable::Block;
    const std::vector<Block>& blocks = table.blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b] == Block::environmental && table.choice().data == TabData::intervention) m_rowmap.emplace_back();
        const std::int32_t n = table.rowcount(blocks[b]);
        for (std::int32_t i = 1; i <= n; ++i) m_rowmap.push_back({static_cast<std::int8_t>(b), i});
        if (blocks[b] == Block::economic) m_rowmap.emplace_back();
    }
}

std::string TabExportPreview::cell(int col, int row) const
{
    if (row < 0 || col < 0 || row >= rows() || col >= m_cols) return {};
    const int d = m_table.descriptioncolumns();
    const int shown = static_cast<int>(m_table.columns().size());
    const bool datacolumn = col > d && col <= d + shown;
    const bool alternativecolumn = col > d + shown;
    if (row < 3) {
        if (col == 0) return row == 1 ? "Name" : row == 2 ? "Unit" : "";
        if (datacolumn) {
            const TabExportTable::Column& c = m_table.columns()[static_cast<std::size_t>(col - d - 1)];
            return row == 0 ? c.label : row == 1 ? c.name : c.unit;
        }
        if (alternativecolumn) return row == 0 ? "alternative" : row == 1 ? m_table.alternativename() : "-";
        if (row != 0) return {};
        const TabExportTable::Field field = m_table.descriptionfields()[static_cast<std::size_t>(col - 1)];
        switch (field) {
        case TabExportTable::Field::name: return "Name";
        case TabExportTable::Field::code: return "Code";
        case TabExportTable::Field::third:
            return m_table.choice().data == TabData::characterisation ? "Compartment" : "Class/Compartment";
        default: return "Unit";
        }
    }
    const RowPlace place = m_rowmap[static_cast<std::size_t>(row)];
    if (place.block < 0) return {};
    const TabExportTable::Block block = m_table.blocks()[static_cast<std::size_t>(place.block)];
    const auto number = [](float v) { return v == 0 ? std::string("0") : extendedtostr(v); };
    if (col == 0)
        return block == TabExportTable::Block::economic ? "[G/W" + std::to_string(place.index) + "]"
                                                        : environmentalflows->getlabel(place.index);
    if (datacolumn) return number(m_table.value(block, place.index, col - d));
    if (alternativecolumn) {
        const std::optional<float> v = m_table.alternativevalue(block, place.index);
        return v ? number(*v) : std::string();
    }
    return m_table.rowtext(block, place.index, m_table.descriptionfields()[static_cast<std::size_t>(col - 1)]);
}
