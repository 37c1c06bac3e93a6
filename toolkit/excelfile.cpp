#include "toolkit/excelfile.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/detail/childprocess.h"
#include "toolkit/detail/workbookfile.h"
#include "toolkit/fileio.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/outputformats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include <freexl.h>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xls_xml.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/sax_parser.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <xlsxwriter.h>

namespace {
const char* const cannotopen = "Can not open file";

// A workbook larger than this is no impact-assessment table: it is refused before it is read.
constexpr std::uintmax_t largestworkbook = 256u << 20;

// What a spreadsheet's automation gives for a number: the general format, 15 digits.
std::string numbertext(double value) { return format_general(value, 15, DecimalSeparator); }

std::string astext(const workbook::Cell& cell) { return cell.number ? numbertext(cell.value) : cell.text; }

// --- .xlsx, .ods and XML: liborcus parses the file and hands every cell value to a collector
// of our own, which keeps only the values (no styles, no formulas: the results the file holds).
namespace ss = orcus::spreadsheet;

class SharedStrings : public ss::iface::import_shared_strings {
public:
    std::vector<std::string> strings;
    std::size_t append(std::string_view s) override
    {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    std::size_t add(std::string_view s) override
    {
        const auto [at, fresh] = m_index.try_emplace(std::string(s), strings.size());
        if (fresh) strings.emplace_back(s);
        return at->second;
    }
    void set_segment_font(std::size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { m_segments += s; }
    std::size_t commit_segments() override
    {
        const std::size_t index = append(m_segments);
        m_segments.clear();
        return index;
    }

private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::string m_segments;
};

workbook::Cell textcell(std::string text) { return workbook::Cell{false, 0, std::move(text)}; }

// The merged ranges of one sheet, as the file declares them; the other sheet properties are for the
// eye only.
class MergedRanges : public ss::iface::import_sheet_properties {
public:
    std::vector<workbook::MergedRange> ranges;

    void set_column_width(ss::col_t, double, orcus::length_unit_t) override {}
    void set_column_hidden(ss::col_t, bool) override {}
    void set_row_height(ss::row_t, double, orcus::length_unit_t) override {}
    void set_row_hidden(ss::row_t, bool) override {}
    void set_merge_cell_range(const ss::range_t& range) override
    {
        // More ranges than a sheet has cells to give are no table's: the budget refuses the file.
        if (ranges.size() > workbook::mergedcellbudget) return;
        ranges.push_back({static_cast<int>(range.first.row), static_cast<int>(range.first.column),
                          static_cast<int>(range.last.row), static_cast<int>(range.last.column)});
    }
};

class SheetCollector : public ss::iface::import_sheet, public ss::iface::import_formula {
public:
    SheetCollector(workbook::Sheet& sheet, const SharedStrings& strings, MergedRanges& merged)
        : m_sheet(sheet), m_strings(strings), m_merged(merged)
    {
    }

    ss::iface::import_formula* get_formula() override { return this; }
    ss::iface::import_sheet_properties* get_sheet_properties() override { return &m_merged; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { m_sheet.put(row, col, textcell(std::string(s))); }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        if (sindex < m_strings.strings.size()) m_sheet.put(row, col, textcell(m_strings.strings[sindex]));
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { m_sheet.put(row, col, {true, value, {}}); }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override { m_sheet.put(row, col, booltext(value)); }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        char text[40];
        if (hour == 0 && minute == 0 && second == 0)
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        else
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                          static_cast<int>(second));
        m_sheet.put(row, col, textcell(text));
    }
    void set_format(ss::row_t, ss::col_t, std::size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, std::size_t) override {}
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t count) override
    {
        const auto source = m_sheet.cells.find(workbook::cellkey(row, col));
        if (source == m_sheet.cells.end()) return;
        const workbook::Cell cell = source->second;
        for (ss::row_t r = 1; r <= count; ++r) m_sheet.put(row + r, col, cell);
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    // A formula cell: only the result the file holds is kept.
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_result = {};
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(std::size_t) override {}
    void set_result_string(std::string_view value) override { m_result = textcell(std::string(value)); }
    void set_result_value(double value) override { m_result = {true, value, {}}; }
    void set_result_bool(bool value) override { m_result = booltext(value); }
    void set_result_empty() override { m_result = {}; }
    void commit() override { m_sheet.put(m_row, m_col, m_result); }

private:
    static workbook::Cell booltext(bool value) { return textcell(value ? "True" : "False"); }

    workbook::Sheet& m_sheet;
    const SharedStrings& m_strings;
    MergedRanges& m_merged;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    workbook::Cell m_result;
};

// Cell addresses in A1 form ("$B$12", "Sheet 1!A1:C3"), which the .xlsx reader resolves
// for merged cells, shared formulas and the like.
class A1Resolver : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        if (const auto bang = address.rfind('!'); bang != std::string_view::npos) address.remove_prefix(bang + 1);
        ss::src_address_t result{0, 0, 0};
        std::size_t i = 0;
        if (i < address.size() && address[i] == '$') ++i;
        int column = 0;
        for (; i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])); ++i)
            column = std::min(column * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1), 1 << 20);
        if (i < address.size() && address[i] == '$') ++i;
        int row = 0;
        for (; i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])); ++i)
            row = std::min(row * 10 + (address[i] - '0'), 1 << 21);
        if (column == 0 || row == 0 || i != address.size()) throw std::invalid_argument("invalid cell address");
        result.row = row - 1;
        result.column = column - 1;
        return result;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const auto colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto one = resolve_address(range);
            return {one, one};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Excel's XML reader reads nothing without global settings to hand them to.
class GlobalSettings : public ss::iface::import_global_settings {
public:
    void set_origin_date(int, int, int) override {}
    void set_default_formula_grammar(ss::formula_grammar_t grammar) override { m_grammar = grammar; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override {}

private:
    ss::formula_grammar_t m_grammar = ss::formula_grammar_t::unknown;
};

class Collector : public ss::iface::import_factory {
public:
    std::vector<workbook::Sheet> sheets;

    ss::iface::import_global_settings* get_global_settings() override { return &m_settings; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_resolver;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        if (index != static_cast<ss::sheet_t>(sheets.size())) return nullptr;
        sheets.push_back(workbook::Sheet{std::string(name), {}, -1});
        m_merged.emplace_back();   // a deque: the ranges of earlier sheets stay where they are
        m_collectors.clear();      // the vector may have moved the sheets
        for (std::size_t i = 0; i < sheets.size(); ++i)
            m_collectors.push_back(std::make_unique<SheetCollector>(sheets[i], m_strings, m_merged[i]));
        return m_collectors.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name == name) return m_collectors[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_collectors.size() ? m_collectors[index].get() : nullptr;
    }
    void finalize() override {}

    // Every cell of a merged range takes the range's value: the ranges the library reported, and
    // `more` (by sheet) that it leaves out. False when the ranges would give more cells than a
    // workbook may.
    bool spreadmerged(std::vector<workbook::Sheet>& read, const std::vector<std::vector<workbook::MergedRange>>& more) const
    {
        std::uint64_t budget = workbook::mergedcellbudget;
        for (std::size_t i = 0; i < read.size() && i < m_merged.size(); ++i)
            if (!workbook::spreadmerged(read[i], m_merged[i].ranges, budget)) return false;
        for (std::size_t i = 0; i < read.size() && i < more.size(); ++i)
            if (!workbook::spreadmerged(read[i], more[i], budget)) return false;
        return true;
    }

private:
    GlobalSettings m_settings;
    SharedStrings m_strings;
    A1Resolver m_resolver;
    std::vector<std::unique_ptr<SheetCollector>> m_collectors;
    std::deque<MergedRanges> m_merged;
};

// What a format's reading adds that the library leaves out: cells put into the book, merged ranges
// (by sheet) to spread with those the library reported.
using MergedBySheet = std::vector<std::vector<workbook::MergedRange>>;
using Supplement = void (*)(std::string_view content, workbook::Book& book, MergedBySheet& merged);

template <class Filter>
workbook::Book parsewith(std::string_view content, Supplement also = nullptr)
{
    Collector collector;
    Filter filter(&collector);
    filter.read_stream(content);
    workbook::Book book{std::move(collector.sheets)};
    MergedBySheet merged(book.sheets.size());
    if (also != nullptr) also(content, book, merged);
    if (!collector.spreadmerged(book.sheets, merged)) throw std::length_error("merged ranges too large");
    return book;
}

// --- inline strings of .xlsx: the text of a cell of type "inlineStr" stands in the cell itself
// (<is><t>..</t></is>), as several spreadsheet libraries write every text. liborcus 0.17 leaves
// these cells empty; they are read here from the sheets' own XML, found through the workbook's
// relationships.

// An XML part's elements by local name (the namespace prefix dropped), with their attributes.
class PartScanner {
public:
    struct Attribute {
        std::string name;   // with its prefix: "r:id"
        std::string value;
    };
    virtual ~PartScanner() = default;
    virtual void open(std::string_view name, const std::vector<Attribute>& attributes) = 0;
    virtual void close(std::string_view /*name*/) {}
    virtual void text(std::string_view /*value*/) {}

    void scan(std::string_view xml)
    {
        Handler handler(*this);
        orcus::sax_parser<Handler> parser(xml.data(), xml.size(), handler);
        parser.parse();
    }

    static std::string attribute(const std::vector<Attribute>& attributes, std::string_view name)
    {
        for (const Attribute& a : attributes)
            if (a.name == name) return a.value;
        return {};
    }

private:
    struct Handler : orcus::sax_handler {
        explicit Handler(PartScanner& owner) : scanner(owner) {}
        PartScanner& scanner;
        std::vector<Attribute> attributes;   // of the element being opened
        void attribute(const orcus::sax::parser_attribute& a)
        {
            std::string name = a.ns.empty() ? std::string(a.name) : std::string(a.ns) + ":" + std::string(a.name);
            attributes.push_back({std::move(name), std::string(a.value)});
        }
        void start_element(const orcus::sax::parser_element& e)
        {
            scanner.open(e.name, attributes);
            attributes.clear();
        }
        void end_element(const orcus::sax::parser_element& e) { scanner.close(e.name); }
        void characters(std::string_view value, bool) { scanner.text(value); }
    };
};

// A relationships part: Id to the part it targets, as a name inside the archive.
class Relationships : public PartScanner {
public:
    explicit Relationships(std::string folder) : m_folder(std::move(folder)) {}
    std::unordered_map<std::string, std::string> targets;
    std::string officedocument;   // the target of the package's main part, if named

    void open(std::string_view name, const std::vector<Attribute>& attributes) override
    {
        if (name != "Relationship") return;
        const std::string target = resolved(attribute(attributes, "Target"));
        targets[attribute(attributes, "Id")] = target;
        if (attribute(attributes, "Type").ends_with("/officeDocument")) officedocument = target;
    }

private:
    // A target relative to the folder of the part whose relationships these are.
    std::string resolved(const std::string& target) const
    {
        if (target.starts_with('/')) return target.substr(1);
        std::vector<std::string> parts;
        std::string path = m_folder + target;
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string part = path.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        std::string joined;
        for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
        return joined;
    }
    std::string m_folder;
};

// The sheets of the workbook part in order: name and relationship id.
class SheetList : public PartScanner {
public:
    std::vector<std::pair<std::string, std::string>> sheets;
    void open(std::string_view name, const std::vector<Attribute>& attributes) override
    {
        if (name == "sheet") sheets.emplace_back(attribute(attributes, "name"), attribute(attributes, "r:id"));
    }
};

// The cells of one worksheet part whose text stands inline, put into the sheet read before.
class InlineCells : public PartScanner {
public:
    explicit InlineCells(workbook::Sheet& sheet) : m_sheet(sheet) {}

    void open(std::string_view name, const std::vector<Attribute>& attributes) override
    {
        if (name == "row") {
            const std::string r = attribute(attributes, "r");
            m_row = r.empty() ? m_row + 1 : number(r) - 1;
            m_column = -1;
        } else if (name == "c") {
            m_column = reference(attribute(attributes, "r"));
            m_incell = attribute(attributes, "t") == "inlineStr";
            m_text.clear();
        } else if (name == "is") {
            m_ininline = m_incell;
        } else if (name == "rPh") {
            m_inphonetic = true;   // a reading aid, not part of the text
        } else if (name == "t") {
            m_intext = m_ininline && !m_inphonetic;
        }
    }
    void close(std::string_view name) override
    {
        if (name == "t") {
            m_intext = false;
        } else if (name == "rPh") {
            m_inphonetic = false;
        } else if (name == "is") {
            m_ininline = false;
        } else if (name == "c") {
            if (m_incell && m_row >= 0) m_sheet.put(m_row, m_column, textcell(std::move(m_text)));
            m_incell = false;
        }
    }
    void text(std::string_view value) override
    {
        if (m_intext) m_text += value;
    }

private:
    static int number(std::string_view digits)
    {
        int n = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return -1;
            n = std::min(n * 10 + (c - '0'), 1 << 21);
        }
        return n;
    }
    // The column of a cell reference ("BC12"); without one, the cell after the last.
    int reference(std::string_view r) const
    {
        int column = 0;
        std::size_t i = 0;
        for (; i < r.size() && std::isalpha(static_cast<unsigned char>(r[i])); ++i)
            column = std::min(column * 26 + (std::toupper(static_cast<unsigned char>(r[i])) - 'A' + 1), 1 << 20);
        if (column == 0 || i == r.size() || number(r.substr(i)) != m_row + 1) return m_column + 1;
        return column - 1;
    }

    workbook::Sheet& m_sheet;
    int m_row = -1;
    int m_column = -1;
    bool m_incell = false;
    bool m_ininline = false;
    bool m_inphonetic = false;
    bool m_intext = false;
    std::string m_text;
};

void addinlinestrings(std::string_view content, workbook::Book& book, MergedBySheet& /*merged*/)
{
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    orcus::zip_archive archive(&stream);
    archive.load();
    // A part as text: liborcus's parser reads the byte after the end of a part it takes for cut
    // short, which a string holds (its terminator) and a plain buffer does not.
    const auto part = [&](const std::string& name) -> std::optional<std::string> {
        std::vector<unsigned char> buffer;
        if (!archive.read_file_entry(name, buffer)) return std::nullopt;
        return std::string(buffer.begin(), buffer.end());
    };
    const auto folderof = [](const std::string& name) { return name.substr(0, name.rfind('/') + 1); };
    Relationships package("");
    if (const auto rels = part("_rels/.rels")) package.scan(*rels);
    const std::string main = package.officedocument.empty() ? "xl/workbook.xml" : package.officedocument;
    SheetList list;
    if (const auto xml = part(main)) list.scan(*xml);
    Relationships workbookrels(folderof(main));
    if (const auto rels = part(folderof(main) + "_rels/" + main.substr(folderof(main).size()) + ".rels"))
        workbookrels.scan(*rels);
    // liborcus appends the sheets in the workbook's order; a sheet it did not take is passed over.
    for (std::size_t k = 0, s = 0; k < list.sheets.size() && s < book.sheets.size(); ++k) {
        const auto& [name, id] = list.sheets[k];
        if (book.sheets[s].name != name) continue;
        workbook::Sheet& sheet = book.sheets[s++];
        const auto target = workbookrels.targets.find(id);
        if (target == workbookrels.targets.end()) continue;
        const auto xml = part(target->second);
        if (!xml || xml->find("inlineStr") == std::string::npos) continue;
        InlineCells(sheet).scan(*xml);
    }
}

// --- covered cells of .ods: a cell that a merged range covers is written as a covered cell, and
// liborcus 0.17 loses every cell of its row after it (a header merged over the first categories
// lost the names after them). Before the library reads the file, each covered cell of the content
// part becomes an empty cell, which keeps its place; the archive is made again, its members stored.

std::uint32_t crc32of(std::string_view bytes)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putle(std::string& out, std::uint64_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The members as a zip archive, each stored; empty when the archive would need ZIP64.
std::string storedzip(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string out, directory;
    if (members.size() >= 0xFFFF) return {};
    for (const auto& member : members) {
        // Named references, not a structured binding: clang 14 cannot capture one in a lambda.
        const std::string& name = member.first;
        const std::string& data = member.second;
        if (out.size() + data.size() + name.size() + 64 >= 0xFFFFFFFFu || name.size() >= 0xFFFF) return {};
        const std::uint64_t offset = out.size();
        const std::uint32_t crc = crc32of(data);
        const auto header = [&](bool central) {
            std::string h(central ? "PK\x01\x02" : "PK\x03\x04", 4);
            if (central) putle(h, 20, 2);   // made by
            putle(h, 20, 2);                // version needed
            putle(h, 0, 2);                 // flags
            putle(h, 0, 2);                 // stored
            putle(h, 0, 2);                 // time
            putle(h, 0x21, 2);              // date: 1 January 1980
            putle(h, crc, 4);
            putle(h, data.size(), 4);
            putle(h, data.size(), 4);
            putle(h, name.size(), 2);
            putle(h, 0, 2);                 // extra field
            if (central) {
                putle(h, 0, 2);             // comment
                putle(h, 0, 2);             // disk
                putle(h, 0, 2);             // internal attributes
                putle(h, 0, 4);             // external attributes
                putle(h, offset, 4);
            }
            return h + name;
        };
        out += header(false) + data;
        directory += header(true);
    }
    const std::uint64_t start = out.size();
    out += directory;
    out += std::string("PK\x05\x06", 4);
    putle(out, 0, 4);   // disks
    putle(out, members.size(), 2);
    putle(out, members.size(), 2);
    putle(out, directory.size(), 4);
    putle(out, start, 4);
    putle(out, 0, 2);   // comment
    return out;
}

bool isnamechar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

// The content part with each covered cell's tags named as an ordinary cell's; empty when it has none.
std::string coveredcellsasempty(std::string_view xml)
{
    constexpr std::string_view covered = "covered-table-cell";
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = xml.find(covered); at != std::string_view::npos; at = xml.find(covered, at + 1)) {
        // Only a tag's name: "<table:covered-table-cell" or "</table:covered-table-cell", its prefix any.
        std::size_t from = at;
        while (from > 0 && isnamechar(xml[from - 1]) && xml[from - 1] != ':') --from;
        if (from == 0 || xml[from - 1] != ':' || from != at) continue;
        std::size_t open = from - 1;
        while (open > 0 && isnamechar(xml[open - 1])) --open;
        if (open == 0) continue;
        if (xml[open - 1] == '/') --open;
        if (open == 0 || xml[open - 1] != '<') continue;
        const std::size_t end = at + covered.size();
        if (end < xml.size() && isnamechar(xml[end])) continue;
        out.append(xml.substr(done, at - done));
        out += "table-cell";
        done = end;
    }
    if (done == 0) return {};
    out.append(xml.substr(done));
    return out;
}

// The .ods archive with its covered cells made empty cells; empty when it has none.
std::string odswithoutcoveredcells(std::string_view content)
{
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    orcus::zip_archive archive(&stream);
    archive.load();
    std::vector<std::pair<std::string, std::string>> members;
    bool changed = false;
    for (std::size_t k = 0; k < archive.get_file_entry_count(); ++k) {
        const std::string name(archive.get_file_entry_name(k));
        if (name.empty() || name.back() == '/') continue;   // a folder
        std::vector<unsigned char> buffer;
        if (!archive.read_file_entry(name, buffer)) return {};
        std::string data(buffer.begin(), buffer.end());
        if (name == "content.xml")
            if (std::string rewritten = coveredcellsasempty(data); !rewritten.empty()) {
                data = std::move(rewritten);
                changed = true;
            }
        members.emplace_back(name, std::move(data));
    }
    return changed ? storedzip(members) : std::string();
}

// --- merged cells of .ods: a cell that spans columns or rows (table:number-columns-spanned,
// table:number-rows-spanned) covers the cells after it, which the file writes as covered cells.
// liborcus 0.17 reads neither; the ranges are read here from the content part, so that a merged
// header is read as it is from an .xlsx.
class OdsMergedCells : public PartScanner {
public:
    explicit OdsMergedCells(MergedBySheet& merged) : m_merged(merged) {}
    std::vector<std::string> sheetnames;   // in the order of the content

    void open(std::string_view name, const std::vector<Attribute>& attributes) override
    {
        if (m_incell > 0) {   // a table inside a cell (a note or a frame) holds no cells of the sheet
            if (name == "table-cell" || name == "covered-table-cell") ++m_incell;
            return;
        }
        if (name == "table") {
            sheetnames.push_back(attribute(attributes, "table:name"));
            m_row = 0;
        } else if (name == "table-row") {
            m_rows = count(attribute(attributes, "table:number-rows-repeated"));
            m_column = 0;
        } else if (name == "table-cell" || name == "covered-table-cell") {
            ++m_incell;
            const std::int64_t columns = count(attribute(attributes, "table:number-columns-repeated"));
            const std::int64_t spancolumns = count(attribute(attributes, "table:number-columns-spanned"));
            const std::int64_t spanrows = count(attribute(attributes, "table:number-rows-spanned"));
            if (name == "table-cell" && (spancolumns > 1 || spanrows > 1) && !sheetnames.empty())
                addranges(spancolumns, spanrows, columns);
            m_column += columns;
        }
    }
    void close(std::string_view name) override
    {
        if (m_incell > 0) {
            if (name == "table-cell" || name == "covered-table-cell") --m_incell;
            return;
        }
        if (name == "table-row") m_row += m_rows;
    }

private:
    // A count attribute: 1 when absent or not a number, at most the sheet's limits.
    static std::int64_t count(std::string_view digits)
    {
        std::int64_t n = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return 1;
            n = std::min<std::int64_t>(n * 10 + (c - '0'), std::int64_t{1} << 21);
        }
        return n < 1 ? 1 : n;
    }

    // The range of the spanning cell, once for each repetition of the cell and of its row, while
    // the ranges stay within the budget of merged cells.
    void addranges(std::int64_t spancolumns, std::int64_t spanrows, std::int64_t columns)
    {
        const std::size_t sheet = sheetnames.size() - 1;
        if (m_merged.size() <= sheet) m_merged.resize(sheet + 1);
        std::vector<workbook::MergedRange>& ranges = m_merged[sheet];
        for (std::int64_t r = 0; r < m_rows; ++r)
            for (std::int64_t c = 0; c < columns; ++c) {
                const std::int64_t row = m_row + r, column = m_column + c * spancolumns;
                if (ranges.size() > workbook::mergedcellbudget || row >= (std::int64_t{1} << 20) ||
                    column >= workbook::maxcolumns)
                    return;
                ranges.push_back({static_cast<int>(row), static_cast<int>(column),
                                  static_cast<int>(std::min<std::int64_t>(row + spanrows - 1, (std::int64_t{1} << 20) - 1)),
                                  static_cast<int>(std::min<std::int64_t>(column + spancolumns - 1, workbook::maxcolumns - 1))});
            }
    }

    MergedBySheet& m_merged;
    std::int64_t m_row = 0;
    std::int64_t m_rows = 1;      // the repetitions of the row being read
    std::int64_t m_column = 0;
    int m_incell = 0;             // depth of cells open
};

void addodsmerged(std::string_view content, workbook::Book& book, MergedBySheet& merged)
{
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    orcus::zip_archive archive(&stream);
    archive.load();
    std::vector<unsigned char> buffer;
    if (!archive.read_file_entry("content.xml", buffer)) return;
    const std::string xml(buffer.begin(), buffer.end());
    if (xml.find("-spanned") == std::string::npos) return;
    MergedBySheet found;
    OdsMergedCells scanner(found);
    scanner.scan(xml);
    // liborcus appends the sheets in the content's order; a sheet it did not take is passed over.
    for (std::size_t k = 0, s = 0; k < scanner.sheetnames.size() && s < book.sheets.size(); ++k) {
        if (book.sheets[s].name != scanner.sheetnames[k]) continue;
        if (k < found.size()) merged[s] = std::move(found[k]);
        ++s;
    }
}

// --- .xls: libfreexl reads the cells of each worksheet by its dimensions.
workbook::Book parsecompound(const std::string& filename)
{
    const void* handle = nullptr;
    struct Closer {
        const void*& handle;
        ~Closer() { freexl_close(handle); }
    } closer{handle};
    unsigned int count = 0;
    unsigned int password = 0;
    if (freexl_open(filename.c_str(), &handle) != FREEXL_OK ||
        freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK ||
        freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK || password != 0)
        throw EFileError(cannotopen);
    workbook::Book book;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const auto index = static_cast<unsigned short>(i);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            throw EFileError(cannotopen);
        workbook::Sheet& sheet = book.sheets.emplace_back(workbook::Sheet{name ? name : "", {}, -1});
        // The dimensions count cells that merely carry a format; only values are kept.
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
                switch (v.type) {
                case FREEXL_CELL_INT: sheet.put(static_cast<int>(r), c, {true, static_cast<double>(v.value.int_value), {}}); break;
                case FREEXL_CELL_DOUBLE: sheet.put(static_cast<int>(r), c, {true, v.value.double_value, {}}); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    sheet.put(static_cast<int>(r), c, textcell(v.value.text_value ? v.value.text_value : ""));
                    break;
                default: break;
                }
            }
    }
    return book;
}

// The file's bytes, or "Can not open file" for a file that cannot be read or is far too large.
std::string readworkbookfile(const std::string& filename)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(filename, ec);
    if (ec || size > largestworkbook) throw EFileError(cannotopen);
    try {
        return readwholefile(filename, largestworkbook);
    } catch (const EFileReadError& e) {
        // A read that fails once the file is open raises as it is, naming the system's error.
        if (!e.opened) throw EFileError(cannotopen);
        throw;
    }
}

// The reader is chosen by the file's leading bytes and never handed a file of another kind;
// it runs in a child process with limits on memory and time, so that a library's abort, a
// runaway allocation or an endless loop ends in "Can not open file", not in the program's end.
workbook::Book readworkbook(const std::string& filename)
{
    const std::string content = readworkbookfile(filename);
    std::function<workbook::Book()> parse;
    std::uint64_t unpacked = content.size();
    switch (workbook::kindof(content)) {
    case workbook::Kind::zip: {
        const auto archive = workbook::screenarchive(content);
        if (!archive) throw EFileError(cannotopen);
        unpacked = archive->unpacked;
        if (archive->format == workbook::ArchiveFormat::xlsx)
            parse = [&content] { return parsewith<orcus::orcus_xlsx>(content, addinlinestrings); };
        else
            parse = [&content] {
                const std::string remade = odswithoutcoveredcells(content);
                return parsewith<orcus::orcus_ods>(remade.empty() ? std::string_view(content) : remade, addodsmerged);
            };
        break;
    }
    case workbook::Kind::xml:
        if (!workbook::isxmlspreadsheet(content)) throw EFileError(cannotopen);
        parse = [&content] { return parsewith<orcus::orcus_xls_xml>(content); };
        break;
    case workbook::Kind::compound: parse = [&filename] { return parsecompound(filename); }; break;
    case workbook::Kind::none: throw EFileError(cannotopen);
    }
    // A parse needs some tens of bytes of memory per byte of XML (the program's own memory is
    // not counted, since the child starts as its copy) and a second per few megabytes: a few
    // seconds for an ordinary workbook, a minute or two for the largest.
    ChildLimits limits;
    limits.memory = std::min<std::uint64_t>((256u << 20) + 32 * unpacked, std::uint64_t{4} << 30);
    limits.cpuseconds = static_cast<unsigned>(std::min<std::uint64_t>(5 + (unpacked >> 22), 120));
    limits.wallseconds = 2 * limits.cpuseconds + 5;
    const ChildResult parsed = runinchild([&parse](const ChildProgress&) { return workbook::encode(parse()); }, limits);
    if (parsed.ending != ChildEnding::finished) throw EFileError(cannotopen);
    auto book = workbook::decode(parsed.bytes);
    if (!book) throw EFileError(cannotopen);
    return std::move(*book);
}

// libxlsxwriter's own reasons, passed on as the failure's message.
void check(lxw_error error)
{
    if (error != LXW_NO_ERROR) throw EFileError(std::string("Could not write the workbook: ") + lxw_strerror(error));
}
}  // namespace

TExcelFile::TExcelFile(const std::string& filename)
    : m_book(std::make_unique<workbook::Book>(readworkbook(filename)))
{
    for (const workbook::Sheet& sheet : m_book->sheets) m_sheetnames.push_back(sheet.name);
    if (m_sheetnames.empty()) throw EFileError(cannotopen);
}

TExcelFile::~TExcelFile() = default;

void TExcelFile::selectsheet(const std::string& name)
{
    for (std::size_t i = 0; i < m_sheetnames.size(); ++i)
        if (m_sheetnames[i] == name) {
            m_sheet = static_cast<int>(i) + 1;
            return;
        }
    throw EFileError("Sheet \"" + name + "\" not found");
}

int TExcelFile::lastcolumn() const
{
    const int last = m_book->sheets.at(static_cast<std::size_t>(m_sheet - 1)).lastcolumn;
    return last < 0 ? 1 : last + 1;
}

std::string TExcelFile::cell(int row, int column) const
{
    if (row < 1 || column < 1) throw ERangeError();
    if (column > workbook::maxcolumns) return {};
    const auto& cells = m_book->sheets.at(static_cast<std::size_t>(m_sheet - 1)).cells;
    const auto at = cells.find(workbook::cellkey(row - 1, column - 1));
    return at == cells.end() ? std::string() : astext(at->second);
}

std::string TExcelFile::rowtext(int row) const
{
    std::string text;
    const int last = lastcolumn();
    for (int column = 1; column <= last; ++column) text += '\t' + cell(row, column);
    return text;
}

void OutputWorkbook::addtextsheet(const std::string& name, const std::vector<std::string>& lines, char separator,
                                  const std::vector<std::vector<bool>>& textfields)
{
    Sheet sheet{name, {}, {}};
    sheet.rows.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        auto& row = sheet.rows.emplace_back();
        const std::vector<bool> none;
        const std::vector<bool>& text = k < textfields.size() ? textfields[k] : none;
        for (std::string& field : spreadsheetfields(lines[k])) {
            const bool keeptext = (row.size() < text.size() && text[row.size()]) || namelikenumber(field);
            if (const auto number = keeptext ? std::nullopt : cellnumber(field, separator))
                row.push_back(Cell{true, *number, {}});
            else
                row.push_back(Cell{false, 0, std::move(field)});
        }
    }
    m_sheets.push_back(std::move(sheet));
}

void OutputWorkbook::addpicturesheet(const std::string& name, std::string picture)
{
    m_sheets.push_back(Sheet{name, {}, std::move(picture)});
}

void OutputWorkbook::save(const std::string& filename) const
{
    // The writer's temporary file, empty and held open, takes libxlsxwriter's output by name;
    // only a workbook closed without error is renamed over the target.
    AtomicFileWriter file(filename);
    lxw_workbook* workbook = workbook_new(file.temporaryname().c_str());
    if (!workbook) throw EFileError("Could not write the workbook");
    try {
        for (const Sheet& sheet : m_sheets) {
            lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
            if (!worksheet) throw EFileError("Could not write the workbook: invalid sheet name \"" + sheet.name + "\"");
            for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
                if (r >= LXW_ROW_MAX) check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
                const auto row = static_cast<lxw_row_t>(r);
                for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                    if (c >= LXW_COL_MAX) check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
                    const Cell& cell = sheet.rows[r][c];
                    const auto col = static_cast<lxw_col_t>(c);
                    if (cell.number)
                        check(worksheet_write_number(worksheet, row, col, cell.value, nullptr));
                    else if (!cell.text.empty())
                        check(worksheet_write_string(worksheet, row, col, cell.text.c_str(), nullptr));
                }
            }
            if (!sheet.picture.empty())
                check(worksheet_insert_image_buffer(worksheet, 0, 0,
                                                    reinterpret_cast<const unsigned char*>(sheet.picture.data()),
                                                    sheet.picture.size()));
        }
    } catch (...) {
        // closing is the only way to free the workbook; what it writes is thrown away
        workbook_close(workbook);
        throw;
    }
    check(workbook_close(workbook));
    file.commit();
}
