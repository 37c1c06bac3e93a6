#include "toolkit/excelfile.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/outputformats.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include <freexl.h>
#include <orcus/format_detection.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <xlsxwriter.h>

namespace {
const char* const cannotopen = "Can not open file";

// What a spreadsheet's automation gives for a number: the general format, 15 digits.
std::string numbertext(double value) { return format_general(value, 15, DecimalSeparator); }

// --- .xlsx and .ods: liborcus parses the file and hands every cell value to a collector of
// our own, which keeps only the values (no styles, no formulas: the results the file holds).
using CellKey = std::uint64_t;  // row << 20 | column; a sheet has at most 16384 columns
constexpr CellKey cellkey(int row, int column)
{
    return (static_cast<CellKey>(row) << 20) | static_cast<CellKey>(column);
}

// Numbers stay numbers until read, so that their text follows the decimal separator then.
struct CellValue {
    bool number = false;
    double value = 0;
    std::string text;

    std::string astext() const { return number ? numbertext(value) : text; }
};

struct CollectedSheet {
    std::string name;
    std::map<CellKey, CellValue> cells;
    int lastcolumn = -1;

    void put(int row, int column, CellValue cell)
    {
        if (row < 0 || column < 0 || column >= (1 << 20)) return;
        if (!cell.number && cell.text.empty()) {
            cells.erase(cellkey(row, column));
            return;
        }
        cells[cellkey(row, column)] = std::move(cell);
        lastcolumn = std::max(lastcolumn, column);
    }
    void put(int row, int column, std::string text) { put(row, column, CellValue{false, 0, std::move(text)}); }
};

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

class SheetCollector : public ss::iface::import_sheet, public ss::iface::import_formula {
public:
    SheetCollector(CollectedSheet& sheet, const SharedStrings& strings) : m_sheet(sheet), m_strings(strings) {}

    ss::iface::import_formula* get_formula() override { return this; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { m_sheet.put(row, col, std::string(s)); }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        if (sindex < m_strings.strings.size()) m_sheet.put(row, col, m_strings.strings[sindex]);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { m_sheet.put(row, col, CellValue{true, value, {}}); }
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
        m_sheet.put(row, col, text);
    }
    void set_format(ss::row_t, ss::col_t, std::size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, std::size_t) override {}
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t count) override
    {
        const auto source = m_sheet.cells.find(cellkey(row, col));
        if (source == m_sheet.cells.end()) return;
        const CellValue cell = source->second;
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
    void set_result_string(std::string_view value) override { m_result = {false, 0, std::string(value)}; }
    void set_result_value(double value) override { m_result = {true, value, {}}; }
    void set_result_bool(bool value) override { m_result = {false, 0, booltext(value)}; }
    void set_result_empty() override { m_result = {}; }
    void commit() override { m_sheet.put(m_row, m_col, m_result); }

private:
    static std::string booltext(bool value) { return value ? "True" : "False"; }

    CollectedSheet& m_sheet;
    const SharedStrings& m_strings;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    CellValue m_result;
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

class Collector : public ss::iface::import_factory {
public:
    std::vector<CollectedSheet> sheets;

    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_resolver;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        if (index != static_cast<ss::sheet_t>(sheets.size())) return nullptr;
        sheets.push_back(CollectedSheet{std::string(name), {}, -1});
        m_collectors.clear();  // the vector may have moved the sheets
        for (CollectedSheet& sheet : sheets) m_collectors.push_back(std::make_unique<SheetCollector>(sheet, m_strings));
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

private:
    SharedStrings m_strings;
    A1Resolver m_resolver;
    std::vector<std::unique_ptr<SheetCollector>> m_collectors;
};

class OrcusReader : public TExcelFile::Reader {
public:
    OrcusReader(const std::string& content, orcus::format_t format)
    {
        Collector collector;
        if (format == orcus::format_t::xlsx) {
            orcus::orcus_xlsx filter(&collector);
            filter.read_stream(content);
        } else {
            orcus::orcus_ods filter(&collector);
            filter.read_stream(content);
        }
        m_sheets = std::move(collector.sheets);
    }

    std::vector<std::string> sheetnames() const override
    {
        std::vector<std::string> names;
        for (const CollectedSheet& sheet : m_sheets) names.push_back(sheet.name);
        return names;
    }

    int lastcolumn(int sheet) const override { return m_sheets.at(static_cast<std::size_t>(sheet)).lastcolumn; }

    std::string cell(int sheet, int row, int column) const override
    {
        const auto& cells = m_sheets.at(static_cast<std::size_t>(sheet)).cells;
        const auto at = cells.find(cellkey(row, column));
        return at == cells.end() ? std::string() : at->second.astext();
    }

private:
    std::vector<CollectedSheet> m_sheets;
};

// --- .xls: libfreexl reads the cells of the active worksheet on demand.
class FreexlReader : public TExcelFile::Reader {
public:
    explicit FreexlReader(const std::string& filename)
    {
        const int opened = freexl_open(filename.c_str(), &m_handle);
        unsigned int count = 0;
        unsigned int password = 0;
        if (opened != FREEXL_OK || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK ||
            freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK || password != 0) {
            freexl_close(m_handle);
            throw EFileError(cannotopen);
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
                freexl_close(m_handle);
                throw EFileError(cannotopen);
            }
            m_names.emplace_back(name ? name : "");
        }
    }
    ~FreexlReader() override { freexl_close(m_handle); }

    std::vector<std::string> sheetnames() const override { return m_names; }

    int lastcolumn(int sheet) const override
    {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (!activate(sheet) || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            return -1;
        // the dimensions count cells that merely carry a format; the last used column is
        // the rightmost one holding a value
        for (int c = static_cast<int>(columns) - 1; c >= 0; --c)
            for (unsigned int r = 0; r < rows; ++r)
                if (!value(static_cast<int>(r), c).empty()) return c;
        return -1;
    }

    std::string cell(int sheet, int row, int column) const override
    {
        return activate(sheet) ? value(row, column) : std::string();
    }

private:
    bool activate(int sheet) const
    {
        return freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) == FREEXL_OK;
    }

    std::string value(int row, int column) const
    {
        FreeXL_CellValue v{};
        if (column > 65535 ||
            freexl_get_cell_value(m_handle, static_cast<unsigned int>(row), static_cast<unsigned short>(column), &v) !=
                FREEXL_OK)
            return {};
        switch (v.type) {
        case FREEXL_CELL_INT: return numbertext(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return numbertext(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return v.value.text_value ? v.value.text_value : "";
        default: return {};
        }
    }

    const void* m_handle = nullptr;
    std::vector<std::string> m_names;
};

std::unique_ptr<TExcelFile::Reader> openreader(const std::string& filename)
{
    std::ifstream in(filename, std::ios::binary);
    if (!in) throw EFileError(cannotopen);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw EFileError(cannotopen);

    static const std::string compounddocument = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (content.compare(0, compounddocument.size(), compounddocument) == 0)
        return std::make_unique<FreexlReader>(filename);
    try {
        const auto format = orcus::detect(reinterpret_cast<const unsigned char*>(content.data()), content.size());
        if (format == orcus::format_t::xlsx || format == orcus::format_t::ods)
            return std::make_unique<OrcusReader>(content, format);
    } catch (const std::exception&) {
        // a damaged workbook is as unreadable as no workbook
    }
    throw EFileError(cannotopen);
}

// libxlsxwriter's own reasons, passed on as the failure's message.
void check(lxw_error error)
{
    if (error != LXW_NO_ERROR) throw EFileError(std::string("Could not write the workbook: ") + lxw_strerror(error));
}
}  // namespace

TExcelFile::Reader::~Reader() = default;

TExcelFile::TExcelFile(const std::string& filename) : m_reader(openreader(filename))
{
    m_sheetnames = m_reader->sheetnames();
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
    const int last = m_reader->lastcolumn(m_sheet - 1);
    return last < 0 ? 1 : last + 1;
}

std::string TExcelFile::cell(int row, int column) const
{
    if (row < 1 || column < 1) throw ERangeError();
    return m_reader->cell(m_sheet - 1, row - 1, column - 1);
}

std::string TExcelFile::rowtext(int row) const
{
    std::string text;
    const int last = lastcolumn();
    for (int column = 1; column <= last; ++column) text += '\t' + cell(row, column);
    return text;
}

void OutputWorkbook::addtextsheet(const std::string& name, const std::vector<std::string>& lines, char separator)
{
    Sheet sheet{name, {}, {}};
    sheet.rows.reserve(lines.size());
    for (const std::string& line : lines) {
        auto& row = sheet.rows.emplace_back();
        for (std::string& field : spreadsheetfields(line)) {
            if (const auto number = cellnumber(field, separator))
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
