/*
 * Tells from raw bytes what sort of spreadsheet file they hold, and turns a book of cells into a
 * flat byte string and back. kindof sorts by the leading bytes; screenarchive then suits a zip and
 * isxmlspreadsheet an XML text, and both work without unpacking or parsing. Cells enter a Sheet
 * through put, which spreadmerged uses to repeat a merged range's first cell over the rest. encode
 * relies on the key order of the cells, and decode insists on it, so the two must change together.
 * Input that breaks a rule comes back as nullopt, not as an exception.
 */
#include "toolkit/detail/workbookfile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace workbook {

namespace {

constexpr std::string_view zipsignature("PK\x03\x04", 4);
constexpr std::string_view compoundsignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view utf8bom("\xEF\xBB\xBF", 3);

// Little-endian fields of the zip headers; `at` has been checked to leave room for them.
std::uint32_t u16(std::string_view b, std::size_t at)
{
    // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise widen to a negative number and set the upper bits. Bytes 34 12 give 0x1234.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// Subtracts instead of adding, so a huge length cannot wrap round; the first test keeps the
// subtraction from going below zero. With 100 bytes, at 90 and length 20, 20 exceeds the 10 left
// and the answer is false.
bool fits(std::string_view b, std::uint64_t at, std::uint64_t length)
{
    return at <= b.size() && length <= b.size() - at;
}

// Deflate makes at most about 1032 bytes of one; a member that declares more is lying.
constexpr std::uint64_t deflatemaximum = 1032;

constexpr std::string_view odsmimetype = "application/vnd.oasis.opendocument.spreadsheet";

// The name is a view into the archive's bytes, so a Member must not outlive them.
struct Member {
    std::string_view name;
    std::uint32_t method = 0;
    std::uint64_t packed = 0, unpacked = 0;
    std::uint64_t datastart = 0;
};

// The member whose header starts at `local`, checked against its directory entry.
std::optional<std::uint64_t> datastart(std::string_view b, std::uint64_t local, std::uint32_t flags,
                                       std::uint64_t packed, std::uint64_t unpacked)
{
    if (!fits(b, local, 30) || b.substr(local, 4) != zipsignature) return std::nullopt;
    // Without a data descriptor (flag bit 3) the member's own header states the sizes too,
    // and a reader may believe either: both must tell the same.
    if ((flags & 0x8) == 0 && (u32(b, local + 18) != packed || u32(b, local + 22) != unpacked)) return std::nullopt;
    // The name and extra lengths are read from the member's own header, as its extra field may
    // differ in length from the directory's. A header at 100 with an 8-byte name and no extra
    // field puts the data at 138.
    const std::uint64_t start = local + 30 + u16(b, local + 26) + u16(b, local + 28);
    if (!fits(b, start, packed)) return std::nullopt;
    return start;
}

}  // namespace

// The byte order mark is skipped only for the XML test, so a signature must stand at the very
// first byte. Anything whose first visible character is '<' counts as xml, HTML too; empty or
// blank input is none.
Kind kindof(std::string_view bytes)
{
    if (bytes.starts_with(zipsignature)) return Kind::zip;
    if (bytes.starts_with(compoundsignature)) return Kind::compound;
    if (bytes.starts_with(utf8bom)) bytes.remove_prefix(utf8bom.size());
    const auto first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && bytes[first] == '<') return Kind::xml;
    return Kind::none;
}

// A file of 1,000,000 bytes may unpack to 16,777,216 + 100,000,000 = 116,777,216 bytes.
std::uint64_t unpackedceiling(std::uint64_t filesize)
{
    // Workbooks pack their XML tenfold, rarely a hundredfold; a small file may still hold a
    // sheet or two of repetitive rows.
    return (16u << 20) + 100 * filesize;
}

// Works from the headers alone: sizes are the declared ones, and nothing is inflated. One bad
// member refuses the whole archive, as does a well-formed zip that is neither ods nor xlsx.
std::optional<Archive> screenarchive(std::string_view b)
{
    // The end-of-directory record: 22 bytes and a comment of up to 65535, at the very end.
    if (b.size() < 22) return std::nullopt;
    std::optional<std::uint64_t> end;
    const std::uint64_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
    // Searches backwards from size - 22 down to and including `lowest`; comparing before the
    // decrement keeps the unsigned counter from wrapping inside the body. A signature counts only
    // if its comment length reaches exactly the end of the file: in 122 bytes, a record at 90
    // needs a comment of 10.
    for (std::uint64_t at = b.size() - 22 + 1; at-- > lowest;)
        if (b.substr(at, 4) == std::string_view("PK\x05\x06", 4) && at + 22 + u16(b, at + 20) == b.size()) {
            end = at;
            break;
        }
    if (!end) return std::nullopt;
    const std::uint64_t count = u16(b, *end + 10), size = u32(b, *end + 12), offset = u32(b, *end + 16);
    // ZIP64 marks its fields with all ones and puts a locator before the record.
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) return std::nullopt;
    if (*end >= 20 && b.substr(*end - 20, 4) == std::string_view("PK\x06\x07", 4)) return std::nullopt;
    // Both disk numbers must be zero and this disk's entry count must equal the total, so archives
    // split over volumes are refused.
    if (u16(b, *end + 4) != 0 || u16(b, *end + 6) != 0 || u16(b, *end + 8) != count) return std::nullopt;
    // The directory must end at or before its end record. An entry takes at least 46 bytes, so a
    // directory of 460 bytes can claim 10 at most, which bounds the reserve below by the file's
    // real size.
    if (offset + size > *end || count == 0 || count > size / 46) return std::nullopt;

    std::vector<Member> members;
    members.reserve(count);
    std::uint64_t unpacked = 0;
    std::uint64_t at = offset;
    for (std::uint64_t k = 0; k < count; ++k) {
        if (!fits(b, at, 46) || at + 46 > offset + size || b.substr(at, 4) != std::string_view("PK\x01\x02", 4))
            return std::nullopt;
        Member m;
        const std::uint32_t flags = u16(b, at + 8);
        m.method = u16(b, at + 10);
        m.packed = u32(b, at + 20);
        m.unpacked = u32(b, at + 24);
        const std::uint64_t namelength = u16(b, at + 28), extra = u16(b, at + 30), comment = u16(b, at + 32);
        const std::uint64_t local = u32(b, at + 42);
        if (m.packed == 0xFFFFFFFF || m.unpacked == 0xFFFFFFFF || local == 0xFFFFFFFF) return std::nullopt;
        if ((flags & 0x1) != 0) return std::nullopt;   // encrypted
        // Method 0 is stored, so both sizes must agree; 8 is deflate, and other methods are
        // refused. The extra 64 leaves slack for tiny members: 10 packed bytes may declare up to
        // 10,384.
        if (m.method == 0 ? m.unpacked != m.packed : m.method != 8 || m.unpacked > m.packed * deflatemaximum + 64)
            return std::nullopt;
        const std::uint64_t next = at + 46 + namelength + extra + comment;
        if (next > offset + size) return std::nullopt;
        m.name = b.substr(at + 46, namelength);
        const auto start = datastart(b, local, flags, m.packed, m.unpacked);
        // Member data must end before the directory starts.
        if (!start || *start + m.packed > offset) return std::nullopt;
        m.datastart = *start;
        unpacked += m.unpacked;
        if (unpacked > unpackedceiling(b.size())) return std::nullopt;
        members.push_back(m);
        at = next;
    }

    const auto named = [&members](std::string_view name) {
        return std::find_if(members.begin(), members.end(), [name](const Member& m) { return m.name == name; });
    };
    Archive archive;
    archive.unpacked = unpacked;
    // The mimetype member must be stored, because its text is compared straight from the file's
    // bytes.
    if (const auto mimetype = named("mimetype"); mimetype != members.end() && mimetype->method == 0) {
        const std::string_view text = b.substr(mimetype->datastart, mimetype->packed);
        if (text == odsmimetype && named("content.xml") != members.end()) {
            archive.format = ArchiveFormat::ods;
            return archive;
        }
    }
    if (named("[Content_Types].xml") != members.end() && named("xl/workbook.xml") != members.end()) {
        archive.format = ArchiveFormat::xlsx;
        return archive;
    }
    return std::nullopt;
}

// Only the first 65,536 bytes are searched, and the name must lie wholly within them. It is a
// plain byte search, so a UTF-16 text does not match.
bool isxmlspreadsheet(std::string_view bytes)
{
    return bytes.substr(0, 64 << 10).find("urn:schemas-microsoft-com:office:spreadsheet") != std::string_view::npos;
}

// Positions out of range are dropped silently. Putting an empty text erases the cell, so no empty
// text is ever stored here, which decode demands of its input; erasing does not lower lastcolumn.
void Sheet::put(int row, int column, Cell cell)
{
    if (row < 0 || column < 0 || column >= maxcolumns) return;
    if (!cell.number && cell.text.empty()) {
        cells.erase(cellkey(row, column));
        return;
    }
    cells[cellkey(row, column)] = std::move(cell);
    lastcolumn = std::max(lastcolumn, column);
}

// The budget belongs to the caller and shrinks by one for each cell filled, so it can span several
// sheets. On false the sheet stays partly filled.
bool spreadmerged(Sheet& sheet, const std::vector<MergedRange>& ranges, std::uint64_t& budget)
{
    if (sheet.cells.empty()) return true;
    // The row sits above the low 20 bits of the key, so the last key in order holds the highest
    // row.
    const int lastrow = static_cast<int>(sheet.cells.rbegin()->first >> 20);
    const int lastcolumn = sheet.lastcolumn;
    for (const MergedRange& range : ranges) {
        if (range.firstrow < 0 || range.firstcolumn < 0) continue;
        const auto first = sheet.cells.find(cellkey(range.firstrow, range.firstcolumn));
        if (first == sheet.cells.end()) continue;
        const Cell value = first->second;
        // Clamped to the area in use before spreading began: a range down to row 1,000,000 in a
        // sheet whose last row is 9 stops at 9.
        const int rows = std::min(range.lastrow, lastrow), columns = std::min(range.lastcolumn, lastcolumn);
        for (int row = range.firstrow; row <= rows; ++row)
            for (int column = range.firstcolumn; column <= columns; ++column) {
                if (row == range.firstrow && column == range.firstcolumn) continue;
                if (budget == 0) return false;
                --budget;
                sheet.put(row, column, value);
            }
    }
    return true;
}

// The wire form: "KXB1", then per sheet its name, its last column and its cells, each field
// little-endian; the count of sheets leads, the count of cells leads each sheet's cells.
namespace {

constexpr std::string_view magic = "KXB1";

// Shifting makes the order independent of the machine: 258 is written as 02 01 00 00.
void putu32(std::string& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

void puttext(std::string& out, const std::string& text)
{
    putu32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// A failed read is remembered: later reads give zero or empty text and the position stays put.
// Callers can therefore read several fields and ask ok() once, before using any of them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_b(bytes) {}
    bool ok() const { return m_ok; }
    bool atend() const { return m_at == m_b.size(); }
    std::size_t left() const { return m_b.size() - m_at; }

    std::uint32_t u32()
    {
        if (!take(4)) return 0;
        // The qualifier is needed because the member u32 hides the free function. take has already
        // moved on, hence the step back by 4.
        return workbook::u32(m_b, m_at - 4);
    }
    std::string text()
    {
        const std::uint32_t n = u32();
        if (!take(n)) return {};
        return std::string(m_b.substr(m_at - n, n));
    }
    double number()
    {
        double v = 0;
        if (!take(sizeof v)) return 0;
        std::memcpy(&v, m_b.data() + m_at - sizeof v, sizeof v);
        return v;
    }
    std::uint8_t byte()
    {
        if (!take(1)) return 0;
        return static_cast<std::uint8_t>(m_b[m_at - 1]);
    }

private:
    bool take(std::size_t n)
    {
        if (!m_ok || n > left()) {
            m_ok = false;
            return false;
        }
        m_at += n;
        return true;
    }
    std::string_view m_b;
    std::size_t m_at = 0;
    bool m_ok = true;
};

}  // namespace

std::string encode(const Book& book)
{
    std::string out(magic);
    putu32(out, static_cast<std::uint32_t>(book.sheets.size()));
    for (const Sheet& sheet : book.sheets) {
        puttext(out, sheet.name);
        // Sent as a count of columns, so a lastcolumn of -1 travels as 0; decode subtracts the one
        // again.
        putu32(out, static_cast<std::uint32_t>(sheet.lastcolumn + 1));
        putu32(out, static_cast<std::uint32_t>(sheet.cells.size()));
        for (const auto& [key, cell] : sheet.cells) {
            putu32(out, static_cast<std::uint32_t>(key >> 20));
            putu32(out, static_cast<std::uint32_t>(key & (maxcolumns - 1)));
            out += static_cast<char>(cell.number ? 1 : 0);
            if (cell.number) {
                char raw[sizeof cell.value];
                std::memcpy(raw, &cell.value, sizeof raw);
                out.append(raw, sizeof raw);
            } else {
                puttext(out, cell.text);
            }
        }
    }
    return out;
}

std::optional<Book> decode(std::string_view bytes)
{
    if (!bytes.starts_with(magic)) return std::nullopt;
    Reader in(bytes.substr(magic.size()));
    Book book;
    const std::uint32_t sheets = in.u32();
    // Every sheet takes at least 12 bytes, every cell at least 13: counts beyond what the
    // bytes can hold are refused before anything is reserved.
    if (!in.ok() || sheets > in.left() / 12) return std::nullopt;
    book.sheets.reserve(sheets);
    for (std::uint32_t s = 0; s < sheets; ++s) {
        Sheet sheet;
        sheet.name = in.text();
        const std::uint32_t lastcolumn = in.u32();
        const std::uint32_t cells = in.u32();
        if (!in.ok() || lastcolumn > static_cast<std::uint32_t>(maxcolumns) || cells > in.left() / 13) return std::nullopt;
        sheet.lastcolumn = static_cast<int>(lastcolumn) - 1;
        CellKey previous = 0;
        for (std::uint32_t c = 0; c < cells; ++c) {
            const std::uint32_t row = in.u32(), column = in.u32();
            Cell cell;
            const std::uint8_t kind = in.byte();
            cell.number = kind == 1;
            if (cell.number)
                cell.value = in.number();
            else
                cell.text = in.text();
            // Cells come in key order, each once, none beyond the last column, none empty, each
            // a number (1) or a text (0).
            if (!in.ok() || kind > 1 || row >= (1u << 31) || column >= lastcolumn) return std::nullopt;
            const CellKey key = cellkey(static_cast<int>(row), static_cast<int>(column));
            // Keys must rise strictly, which also rules out duplicates. The first cell is exempt
            // because its key may be 0, the starting value of `previous`.
            if ((c > 0 && key <= previous) || (!cell.number && cell.text.empty())) return std::nullopt;
            previous = key;
            // Bypasses put, so the checks above have to uphold its rules; the rising keys make the
            // end the right hint.
            sheet.cells.emplace_hint(sheet.cells.end(), key, std::move(cell));
        }
        book.sheets.push_back(std::move(sheet));
    }
    // Bytes left over after the last sheet refuse the whole input.
    if (!in.atend()) return std::nullopt;
    return book;
}

}  // namespace workbook
