// toolkit/outputformats.h: the text of every output format and the file an output goes to.
// The output dialog (toolkit/outputform.h) collects what its caller writes through
// `OutputText`, in the form of the format the user chose, and hands the finished lines to a
// destination. Everything here is window-free, so each format is tested byte for byte.
//
// Texts from the project (names, units, comments) reach these formats unchecked, so every
// format escapes them: a name cannot open a tag in HTML, start a command or comment in TeX,
// or become code in Matlab, and no text can break a line or cell into two.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AtomicFileWriter;
class GridData;

// 0 text (lines, memos, grids), 1 picture.
enum class OutputStyle : std::uint8_t { text = 0, picture = 1 };

// Indices of the format list: text style 0..3, picture style 0..1.
namespace outputformat {
inline constexpr int tabdelimited = 0;
inline constexpr int matlab = 1;
inline constexpr int tex = 2;
inline constexpr int html = 3;
inline constexpr int bitmap = 0;
inline constexpr int jpeg = 1;
}  // namespace outputformat

// The entries of the format list of a style, in index order.
const std::vector<std::string>& outputformatnames(OutputStyle style);
// ".txt", ".m", ".tex", ".html"; ".bmp", ".jpg". An index outside the list raises
// ERangeError.
std::string outputextension(OutputStyle style, int format);
// "output" + the extension.
std::string defaultoutputname(OutputStyle style, int format);
// The save dialog's filter for the format, followed by all files.
std::string outputfilter(OutputStyle style, int format);
// `name` with its extension (from the last dot of the file part) replaced by `extension`,
// which includes the dot; a name without extension gets it appended.
std::string replaceextension(const std::string& name, const std::string& extension);

// --- texts inside the formats

// A number as tables show it: optional sign, digits with at most one `separator`, optional
// exponent; nothing else, not even blanks. Empty for any other text or a value outside the
// range of a double.
std::optional<double> cellnumber(std::string_view text, char separator);

// & < > " ' as character references; the control characters XML allows in no document left out.
std::string htmlescape(std::string_view text);
// Every character TeX treats specially is made to print as itself, in text and in math
// mode alike (a grid is a math-mode array).
std::string texescape(std::string_view text);
// A grid cell as a Matlab matrix element: a number bare (its decimal separator turned into
// "."), INF and NAN as Inf and NaN, anything else as a quoted character array.
std::string matlabcell(std::string_view text, char separator);
// "%" + text, as one comment line that cannot open a block comment.
std::string matlabcomment(std::string_view text);
// Line breaks and tabs become blanks: a cell keeps its place in the table.
std::string singlelinecell(std::string_view text);

// The lines of one text output in one format, as the caller writes lines, memos and grids.
class OutputText {
public:
    // `separator` is the decimal separator of the number texts in the grids, turned into
    // "." in Matlab output.
    OutputText(int format, bool transpose, char separator);

    // A line break inside the text becomes a blank (its tabs stay: a line may hold fields).
    void writeline(const std::string& text);
    // Each line as writeline writes it; nothing for an empty memo.
    void writememo(const std::vector<std::string>& memo);
    // Every cell, fixed rows and columns included, as one table; transposed, the grid's
    // columns are the table's rows.
    void writegrid(const GridData& grid);
    void enditem();

    const std::vector<std::string>& lines() const { return m_lines; }
    int format() const { return m_format; }
    // By line: the tab fields that a spreadsheet keeps as text whatever they hold, the headings,
    // labels and names of a tab-delimited grid (a process named "0012" is no number 12). A line
    // beyond the end, or a field beyond its line's entry, is a number where it reads as one.
    const std::vector<std::vector<bool>>& textfields() const { return m_textfields; }

private:
    void matlabtable(const std::vector<std::vector<std::string>>& rows);

    int m_format;
    bool m_transpose;
    char m_separator;
    std::vector<std::string> m_lines;
    std::vector<std::vector<bool>> m_textfields;
};

// A text that reads as a number but is none the program writes: one with a plus sign, or with a
// zero before another digit at the start ("0012", "-007"), as codes and names have them. A
// spreadsheet keeps it as text, which it would otherwise shorten.
bool namelikenumber(std::string_view text);

// The cells of a grid (by column, then row) that hold text whatever they read: those of the fixed
// rows and columns, of the name columns its builder marked (GridData::namecols), and every cell
// of a column of labels, units or text. The other columns hold numbers (or "undefined", "-" in
// their place).
std::vector<std::vector<bool>> gridtextcells(const GridData& grid);

// Every line followed by a line feed: the bytes of a file or the clipboard text.
std::string joinoutputlines(const std::vector<std::string>& lines);

// The file destination. Opening it checks that the folder takes a new file; deliver()
// writes everything or nothing: the lines go to a temporary file beside the target, after a
// copy of the old content when appending, and only a complete file replaces the target.
class OutputFile {
public:
    // Raises EFileError when no file can be made in the target's folder.
    OutputFile(std::string filename, bool append);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Raises EFileError when the old content cannot be read or the new file not written;
    // the target is then as it was. Delivers once; later calls raise EFileError.
    void deliver(const std::vector<std::string>& lines);

    const std::string& filename() const { return m_filename; }
    bool append() const { return m_append; }

private:
    std::string m_filename;
    bool m_append;
    std::unique_ptr<AtomicFileWriter> m_writer;
};

// The cells a spreadsheet row gets from one output line: its tab fields, where a trailing
// tab adds no cell and an empty line gives one empty cell.
std::vector<std::string> spreadsheetfields(const std::string& line);
