/*
 * Turns lines and grids into tab-delimited text, Matlab, TeX or HTML, and writes the result to a
 * file. OutputText converts each line or cell as it arrives and gathers finished lines in m_lines;
 * for tab-delimited grids it also keeps flags in m_textfields that tell text cells from numbers,
 * matched to the lines by index. OutputFile writes the gathered lines once and then counts as
 * closed. The format number is the index into the tables at the top, which supply names,
 * extensions and dialog filters.
 */
#include "toolkit/outputformats.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/fileio.h"
#include "toolkit/griddata.h"
#include "toolkit/xml.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <utility>

namespace {
// One row per format: the name for the list, the extension with its dot, and the filter for the
// file dialog.
struct FormatEntry {
    const char* name;
    const char* extension;
    const char* filter;
};

// The position of a row is its format number, so the order must agree with the outputformat
// constants. A new row also has to be added by hand in outputformatnames, and needs a case in the
// switches of OutputText and a wider range check in its constructor.
const FormatEntry textformats[] = {
    {"Tab-delimited ASCII", ".txt", "Tab-delimited ASCII files (*.txt)"},
    {"Matlab", ".m", "Matlab files (*.m)"},
    {"TeX", ".tex", "TeX files (*.tex)"},
    {"HTML", ".html", "HTML files (*.html)"},
};
const FormatEntry pictureformats[] = {
    {"Bitmap", ".bmp", "Bitmap files (*.bmp)"},
    {"JPEG", ".jpg", "JPEG files (*.jpg)"},
};

// A negative or too large index, such as the -1 of a combo box without a selection, raises
// ERangeError instead of reading outside the table.
const FormatEntry& entry(OutputStyle style, int format)
{
    if (style == OutputStyle::text) {
        if (format < 0 || format >= static_cast<int>(std::size(textformats))) throw ERangeError();
        return textformats[format];
    }
    if (format < 0 || format >= static_cast<int>(std::size(pictureformats))) throw ERangeError();
    return pictureformats[format];
}

// Matlab opens a block comment with a line that holds "%{" and nothing else but blanks.
bool blockcommentbrace(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(" \t");
    // One non-blank character is left when first and last meet: " { " matches, "{x" does not.
    return first == last && (text[first] == '{' || text[first] == '}');
}

std::string upper(std::string_view text)
{
    std::string result(text);
    // The cast to unsigned char is required, because toupper is undefined for the negative values
    // a plain char can have.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string joined(const std::vector<std::string>& cells, std::string_view separator)
{
    std::string line;
    for (std::size_t j = 0; j < cells.size(); ++j) {
        if (j > 0) line += separator;
        line += cells[j];
    }
    return line;
}

// A line of Matlab longer than this is continued with " ..." on the next line.
constexpr std::size_t matlablinelimit = 900;
}  // namespace

const std::vector<std::string>& outputformatnames(OutputStyle style)
{
    static const std::vector<std::string> text = {textformats[0].name, textformats[1].name,
                                                  textformats[2].name, textformats[3].name};
    static const std::vector<std::string> picture = {pictureformats[0].name,
                                                     pictureformats[1].name};
    return style == OutputStyle::text ? text : picture;
}

std::string outputextension(OutputStyle style, int format) { return entry(style, format).extension; }

std::string defaultoutputname(OutputStyle style, int format)
{
    return "output" + outputextension(style, format);
}

std::string outputfilter(OutputStyle style, int format)
{
    return std::string(entry(style, format).filter) + ";;All files (*)";
}

std::string replaceextension(const std::string& name, const std::string& extension)
{
    // The last extension is replaced, or one is added: "a.b.txt" with ".tex" gives "a.b.tex", and
    // "run" gives "run.tex".
    return std::filesystem::path(name).replace_extension(extension).string();
}

// Checks the form by hand first, since from_chars alone would also take words such as "inf" and
// "nan". The whole text must be a number, without blanks around it. With ',' as separator "1,5"
// gives 1.5, while "1.5" gives nothing because the point ends the digits too early.
std::optional<double> cellnumber(std::string_view text, char separator)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    int digitcount = 0;
    bool seenseparator = false;
    for (; i < n; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            ++digitcount;
        else if (text[i] == separator && !seenseparator)
            seenseparator = true;
        else
            break;
    }
    // At least one digit is needed, so an empty cell, "-" or a lone separator is no number.
    if (digitcount == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t expdigits = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // An exponent mark must be followed by digits: "1e5" passes, "1e" and "1e+" do not.
        if (i == expdigits) return std::nullopt;
    }
    if (i != n) return std::nullopt;

    // from_chars accepts no leading plus, so it is cut off. text[0] exists because a digit has
    // been found.
    std::string plain(text.substr(text[0] == '+' ? 1 : 0));
    for (char& c : plain)
        if (c == separator) c = '.';
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value outside the range of double, such as 1e999, sets error and so counts as text.
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

std::string htmlescape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    // One pass over the input keeps the "&" of an inserted entity from being escaped again: "a<b"
    // becomes "a&lt;b".
    for (char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        default: result += c;
        }
    }
    // A control character pasted into a name makes the page faulty HTML, as it makes a document
    // faulty XML.
    Txml::drop_disallowed_characters(result);
    return result;
}

std::string texescape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    // The replacements go to result and are not scanned again, so their own backslashes and braces
    // stay as they are. "50%" becomes "50\%".
    for (char c : text) {
        switch (c) {
        case '%': case '&': case '_': case '#': case '$': case '{': case '}':
            result += '\\';
            result += c;
            break;
        // \ensuremath and \mbox work in text and in math mode alike.
        case '\\': result += "\\ensuremath{\\backslash}"; break;
        case '<': result += "\\ensuremath{<}"; break;
        case '>': result += "\\ensuremath{>}"; break;
        case '~': result += "\\mbox{\\textasciitilde}"; break;
        case '^': result += "\\mbox{\\textasciicircum}"; break;
        // An empty line inside a cell would end the array's paragraph.
        case '\r': case '\n': result += ' '; break;
        default: result += c;
        }
    }
    return result;
}

// Tabs separate fields and line breaks separate records, so one inside a cell would shift the
// cells after it. Each becomes one blank.
std::string singlelinecell(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return result;
}

std::string matlabcell(std::string_view text, char separator)
{
    // A number keeps its digits as written, with just the separator changed, so nothing is lost by
    // rounding: "1,50" becomes "1.50".
    if (cellnumber(text, separator)) {
        std::string number(text);
        for (char& c : number)
            if (c == separator) c = '.';
        return number;
    }
    const std::string word = upper(text);
    if (word == "INF" || word == "+INF") return "Inf";
    if (word == "-INF") return "-Inf";
    if (word == "NAN") return "NaN";
    // Anything else bare would be a variable or a function call when the file runs.
    std::string quoted = "'";
    for (char c : singlelinecell(text)) {
        quoted += c;
        // A quote inside a Matlab string is written twice: it's becomes 'it''s'.
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

std::string matlabcomment(std::string_view text)
{
    std::string line(text);
    // A line break would end the comment and run the rest as code.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    // The blank keeps a line holding just a brace from acting as a block comment mark: "{" gives
    // "% {", while "note" gives "%note".
    return (blockcommentbrace(line) ? "% " : "%") + line;
}

OutputText::OutputText(int format, bool transpose, char separator)
    : m_format(format), m_transpose(transpose), m_separator(separator)
{
    // The switches in this class have no default case, so an unknown format is refused here,
    // before it could silently produce nothing.
    if (format < outputformat::tabdelimited || format > outputformat::html) throw ERangeError();
}

void OutputText::writeline(const std::string& text)
{
    // One line stays one line in every format: a break inside it would make two records of
    // one in a tab-delimited file or on the clipboard.
    std::string line = text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    switch (m_format) {
    case outputformat::tabdelimited: m_lines.push_back(std::move(line)); break;
    case outputformat::matlab: m_lines.push_back(matlabcomment(line)); break;
    // The carriage return is added after texescape, which would have turned it into a blank.
    case outputformat::tex: m_lines.push_back(texescape(line) + '\r'); break;
    case outputformat::html: m_lines.push_back(htmlescape(line) + "<br>"); break;
    }
}

void OutputText::writememo(const std::vector<std::string>& memo)
{
    for (const std::string& line : memo) writeline(line);
}

// Ends an item with an empty line, or with a line break element in HTML, where an empty line would
// not show.
void OutputText::enditem() { m_lines.emplace_back(m_format == outputformat::html ? "<br>" : ""); }

// Tells whether a text that may read as a number has a form that a number would lose: a plus sign
// or leading zeros. "+5", "007" and "-012" give true; "0", "0.5" and "-3" give false.
bool namelikenumber(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '+') return true;
    return i + 1 < text.size() && text[i] == '0' && std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
}

// The result is indexed by column first, then row. Fixed columns and name columns are text
// throughout, as are columns whose kind is not number; in a number column just the fixed rows are.
// With one fixed row, a number column of three rows gives true, false, false.
std::vector<std::vector<bool>> gridtextcells(const GridData& grid)
{
    const int rows = grid.RowCount();
    std::vector<std::vector<bool>> text(static_cast<std::size_t>(grid.ColCount()));
    for (int c = 0; c < grid.ColCount(); ++c) {
        // A column of names all of which read as numbers is still one of names.
        const bool whole = c < grid.FixedCols || c < grid.namecols ||
                           columnkind(rows, grid.FixedRows, [&](int r) { return grid.Cells(c, r); }) != ColumnKind::number;
        auto& column = text[static_cast<std::size_t>(c)];
        for (int r = 0; r < rows; ++r) column.push_back(whole || r < grid.FixedRows);
    }
    return text;
}

void OutputText::writegrid(const GridData& grid)
{
    int rowcount = m_transpose ? grid.ColCount() : grid.RowCount();
    const int cellcount = m_transpose ? grid.RowCount() : grid.ColCount();
    // Rows without cells are dropped, so a grid without columns, or a transposed one without rows,
    // gives an empty table.
    if (cellcount == 0) rowcount = 0;

    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(rowcount));
    for (int r = 0; r < rowcount; ++r) {
        auto& cells = rows[static_cast<std::size_t>(r)];
        cells.reserve(static_cast<std::size_t>(cellcount));
        for (int j = 0; j < cellcount; ++j) {
            // Cells takes the column first. When transposed, output row r is grid column r, hence
            // the swapped arguments.
            const std::string& cell = m_transpose ? grid.Cells(r, j) : grid.Cells(j, r);
            switch (m_format) {
            case outputformat::tabdelimited: cells.push_back(singlelinecell(cell)); break;
            case outputformat::matlab: cells.push_back(matlabcell(cell, m_separator)); break;
            case outputformat::tex: cells.push_back(texescape(cell)); break;
            case outputformat::html: cells.push_back(htmlescape(singlelinecell(cell))); break;
            }
        }
    }

    switch (m_format) {
    case outputformat::tabdelimited: {
        const std::vector<std::vector<bool>> text = gridtextcells(grid);
        // Lines written earlier by writeline or enditem have no flags, so empty entries fill the
        // gap and the flags of a row get the same index as its line. After two heading lines, a
        // grid of three rows uses entries 2 to 4. This has to happen before the rows are added to
        // m_lines.
        m_textfields.resize(m_lines.size());
        for (int r = 0; r < rowcount; ++r) {
            std::vector<bool>& fields = m_textfields.emplace_back();
            for (int j = 0; j < cellcount; ++j)
                fields.push_back(m_transpose ? text[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)]
                                             : text[static_cast<std::size_t>(j)][static_cast<std::size_t>(r)]);
            m_lines.push_back(joined(rows[static_cast<std::size_t>(r)], "\t"));
        }
        break;
    }
    case outputformat::matlab: matlabtable(rows); break;
    case outputformat::tex:
        // One centred column per cell: three cells give {ccc}.
        m_lines.push_back("\\begin{array}{" + std::string(static_cast<std::size_t>(cellcount), 'c') + "}");
        // The row separator stands between rows, so the last row goes without it.
        for (std::size_t r = 0; r < rows.size(); ++r)
            m_lines.push_back("  " + joined(rows[r], " & ") + (r + 1 < rows.size() ? " \\\\" : ""));
        m_lines.emplace_back("\\end{array}");
        break;
    case outputformat::html:
        m_lines.emplace_back("<table>");
        for (const auto& cells : rows) {
            std::string line = "  <tr>";
            for (const std::string& cell : cells) line += "<td> " + cell + " </td>";
            m_lines.push_back(line + "</tr>");
        }
        m_lines.emplace_back("</table>");
        break;
    }
}

// Writes the rows as one matrix: two rows of two give "[ 1 2;" and "  3 4]". A transposed table
// becomes an assignment to X that ends in "];".
void OutputText::matlabtable(const std::vector<std::vector<std::string>>& rows)
{
    const std::string opening = m_transpose ? "X = [ " : "[ ";
    const std::string closing = m_transpose ? "];" : "]";
    if (rows.empty()) {
        m_lines.push_back(opening + closing);
        return;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line = r == 0 ? opening : "  ";
        const auto& cells = rows[r];
        for (std::size_t j = 0; j < cells.size(); ++j) {
            line += cells[j];
            if (j + 1 == cells.size()) break;
            line += ' ';
            // The length is tested after a whole cell is added, so a line may pass the limit by
            // the length of a cell, but a number or quoted text is not split.
            if (line.size() > matlablinelimit) {
                m_lines.push_back(line + " ...");
                line.clear();
            }
        }
        m_lines.push_back(line + (r + 1 < rows.size() ? ";" : closing));
    }
}

// The last line gets its line end too, which lets text appended later start on a line of its own.
std::string joinoutputlines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// The writer is made from m_filename because the parameter has been moved from by then; this needs
// m_filename to be declared before m_writer in the class.
OutputFile::OutputFile(std::string filename, bool append)
    : m_filename(std::move(filename)), m_append(append),
      m_writer(std::make_unique<AtomicFileWriter>(m_filename))
{
}

// Defined where AtomicFileWriter is a complete type, which unique_ptr needs in order to delete it.
OutputFile::~OutputFile() = default;

void OutputFile::deliver(const std::vector<std::string>& lines)
{
    // A delivery that succeeds resets the writer, so a second call ends here with an error.
    if (!m_writer) throw EFileError("File not open");
    // Appending writes the old content again, followed by the new lines, and commits both
    // together. If the file has gone since the dialog was accepted, the output starts from
    // nothing.
    if (m_append && std::filesystem::exists(m_filename)) {
        std::string bytes;
        try {
            bytes = readwholefile(m_filename);
        } catch (const EFileReadError&) {
            throw EFileError("Could not read the old content of " + m_filename);
        }
        // An old last line without its line end would swallow the first new line.
        if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
        m_writer->write(bytes);
    }
    m_writer->write(joinoutputlines(lines));
    m_writer->commit();
    m_writer.reset();
}

// Splits at tabs and keeps empty fields in between: "a", two tabs and "b" give three fields. An
// empty line gives one empty field, so the result is not empty.
std::vector<std::string> spreadsheetfields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // One tab at the end closes the last field rather than opening another: "a", tab, "b", tab
    // gives two fields. Just one such field is dropped, so with two tabs at the end an empty field
    // remains.
    if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
    return fields;
}
