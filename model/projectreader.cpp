#include "model/projectreader.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/detail/entrymoves.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectformat.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "toolkit/fileio.h"
#include "toolkit/fileroutines.h"
#include "toolkit/numtext.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Faults. Reading stops at the first one; each carries what the user is told.

// The first line is no project file of a version we know: the open project stays untouched.
struct HeaderFault {
    std::string message;
};
// A section header differs: "invalid separator: " + the line (or where it is, when the line
// may hold the lock's password).
struct SeparatorFault {
    std::string line;
};
// Anything else: "Can not open file", with the line that failed and why.
struct ReadFault {
    std::string detail;
    bool unreadable = true;   // false: the line was read, but its value does not fit the file
};

// What a fault shows of a line: enough to find it, never a whole megabyte of garbage.
std::string shownline(std::string_view line)
{
    constexpr std::size_t longest = 60;
    if (line.size() <= longest) return file_text_to_utf8(line);
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return file_text_to_utf8(line.substr(0, cut)) + "...";
}

std::string_view trimmedblanks(std::string_view text) { return without_file_blanks(text); }

std::optional<std::int32_t> parseinteger(std::string_view text) { return parse_plain_integer(text); }

bool equalsupper(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
    }
    return true;
}

// A number as the writer puts it: "." as separator, or the words it uses for values that are
// not finite.
std::optional<float> parsenumber(std::string_view text)
{
    // The forms the writer puts take the quick way; every other text, and a value whose
    // rounding needs it, takes parse_num's.
    if (const std::optional<float> value = parse_plain_number(text)) return value;
    if (const std::optional<float> value = parse_num(text, '.')) return value;
    std::string_view word = trimmedblanks(text);
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    if (equalsupper(word, "INF")) return negative ? -HUGE_VALF : HUGE_VALF;
    if (equalsupper(word, "NAN")) return std::nanf("");
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The file's lines, one value each, read strictly in order: a missing line, a value of the
// wrong sort or an index outside its list is a fault naming the line, never a silent 0.
//
// The lines come from bytes in memory or straight from the file through a window that moves on
// as they are taken, so that reading a file of gigabytes holds one window (widened only for a
// line longer than it), not the file.

class FileLines {
public:
    // Bytes in memory.
    explicit FileLines(std::string_view bytes) : m_bytes(bytes), m_total(bytes.size()) { skipbyteordermark(); }

    // A file of `size` bytes, open for reading; the lines keep it open until they go.
    FileLines(std::FILE* file, std::uint64_t size) : m_file(file, &std::fclose), m_total(size)
    {
        m_window.resize(windowbytes);
        refill();
        skipbyteordermark();
    }

    bool atend() const { return m_base + m_pos >= m_total; }
    std::uint32_t line() const { return m_line; }

    // The next line, valid until the next call that reads.
    std::string_view next()
    {
        if (atend()) throw ReadFault{"The file ends after line " + std::to_string(m_line) + "."};
        const void* stop = std::memchr(m_bytes.data() + m_pos, '\n', m_bytes.size() - m_pos);
        if (!stop && m_file) {
            havewholeline();
            stop = std::memchr(m_bytes.data() + m_pos, '\n', m_bytes.size() - m_pos);
        }
        ++m_line;
        m_linestart = m_pos;
        // As cut_line cuts: at the line feed, without a carriage return before it.
        std::size_t end = stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - m_bytes.data()) : m_bytes.size();
        m_pos = stop ? end + 1 : end;
        if (end > m_linestart && m_bytes[end - 1] == '\r') --end;
        return m_bytes.substr(m_linestart, end - m_linestart);
    }

    std::string text() { return file_text_to_utf8(next()); }

    // Takes as many copies of `block` (whole lines, each ended by its line end) as follow, up
    // to `most`, and gives their number; the lines are counted as read.
    std::uint32_t skiprun(std::string_view block, std::uint32_t linesper, std::uint32_t most)
    {
        std::uint32_t taken = 0;
        while (taken < most && !atend()) {
            if (m_bytes.size() - m_pos < block.size()) {
                moveto(m_pos, block.size());
                if (m_bytes.size() - m_pos < block.size()) break;
            }
            // Compare as many copies as the window holds in one go.
            const std::size_t fit = std::min<std::size_t>((m_bytes.size() - m_pos) / block.size(), most - taken);
            std::size_t k = 0;
            for (; k < fit && m_bytes.compare(m_pos + k * block.size(), block.size(), block) == 0; ++k) {
            }
            if (k > 0) {
                m_linestart = m_pos + (k - 1) * block.size();
                m_pos += k * block.size();
                m_line += static_cast<std::uint32_t>(k) * linesper;
                taken += static_cast<std::uint32_t>(k);
            }
            if (k < fit) break;
        }
        return taken;
    }

    // While set, faults tell where a value is but never what it holds: the header keeps the
    // lock's password, and in a file whose lines are out of step it may stand on any line of
    // the header or on the section line after it.
    void hidevalues(bool hide) { m_hidden = hide; }
    bool hidingvalues() const { return m_hidden; }
    // A line or field as a fault shows it.
    std::string quoted(std::string_view value) const
    {
        return m_hidden ? std::string("the value") : "\"" + shownline(value) + "\"";
    }

    std::int32_t integer()
    {
        if (const std::optional<std::int32_t> value = plaininteger()) return *value;
        const std::string_view line = next();
        if (const std::optional<std::int32_t> value = parseinteger(line)) return *value;
        fault(quoted(line) + " is not a whole number");
    }

    float number()
    {
        const std::string_view line = next();
        if (float value = 0; parse_plain_number(line, value)) return value;
        if (const std::optional<float> value = parsenumber(line)) return *value;
        fault(quoted(line) + " is not a number");
    }

    // 1 is true, any other whole number false.
    bool flag() { return integer() == 1; }

    bool boolean()
    {
        const std::string_view line = trimmedblanks(next());
        if (equalsupper(line, "TRUE")) return true;
        if (equalsupper(line, "FALSE")) return false;
        fault(quoted(line) + " is not TRUE or FALSE");
    }

    // A whole number in first..last; the list it indexes is named in the fault.
    std::int32_t index(std::int32_t first, std::int32_t last, const char* what)
    {
        return checkindex(integer(), first, last, what);
    }

    std::int32_t checkindex(std::int32_t value, std::int32_t first, std::int32_t last, const char* what)
    {
        if (value < first || value > last)
            fault((m_hidden ? "the " + std::string(what) : std::string(what) + " " + std::to_string(value)) +
                      " is outside " + std::to_string(first) + ".." + std::to_string(last),
                  false);
        return value;
    }

    // A count of items or entries: not negative, and no more than the lines left, since each
    // of them takes at least `linesper` lines. Checked before anything is sized by it.
    std::int32_t count(std::int64_t linesper = 1)
    {
        const std::int32_t n = integer();
        if (n < 0) fault("the count " + std::to_string(n) + " is negative", false);
        // Each line takes at least two bytes (a value and its line end), the last one at least one.
        if (static_cast<std::int64_t>(n) * linesper > static_cast<std::int64_t>(left()) / 2 + 1)
            fault("the count " + std::to_string(n) + " is larger than the rest of the file can hold", false);
        return n;
    }

    // Whether the rest of the file can hold n records of `linesper` lines.
    bool canhold(std::int64_t n, std::int64_t linesper) const
    {
        return n * linesper <= static_cast<std::int64_t>(left()) / 2 + 1;
    }

    // A product of counts that the rest of the file must hold line by line (the dense blocks).
    void requirelines(std::int64_t a, std::int64_t b, std::int64_t linesper, const char* what)
    {
        const std::int64_t lines = static_cast<std::int64_t>(left()) / 2 + 1;
        if (a > 0 && b > 0 && (a > lines / b || a * b > lines / linesper))
            fault(std::string("the file is too short for the ") + what, false);
    }

    // Moves to the line after the first one that equals `key`, searching from the line read
    // last (which may be the key itself); at the end when there is none. Earlier lines are not
    // searched, so a text field before the failure is never taken for the key.
    void skippast(std::string_view key)
    {
        m_pos = m_linestart;
        --m_line;
        while (!atend()) {
            havewholeline();
            ++m_line;
            m_linestart = m_pos;
            if (cut_line(m_bytes, m_pos) == key) return;
        }
    }

    [[noreturn]] void fault(const std::string& what, bool unreadable = true) const
    {
        throw ReadFault{"Line " + std::to_string(m_line) + ": " + what + ".", unreadable};
    }

private:
    static constexpr std::size_t windowbytes = std::size_t{1} << 20;

    // A whole-number line as the writer puts it (an optional "-", one to ten digits, the line
    // end), read in the one pass that finds its end; nearly every line of the data matrices is
    // one. Nothing for any other line and for one that may run past the window: those take
    // next() and the general parse, which give the same value for this form.
    std::optional<std::int32_t> plaininteger()
    {
        constexpr std::size_t longest = 14;   // "-2147483648", CR LF and one more
        if (m_bytes.size() - m_pos < longest) return std::nullopt;
        const char* const begin = m_bytes.data() + m_pos;
        const bool negative = begin[0] == '-';
        const char* const digits = begin + (negative ? 1 : 0);
        const char* p = digits;
        std::uint64_t value = 0;
        for (unsigned d; p - digits < 10 && (d = static_cast<unsigned>(*p) - '0') < 10; ++p) value = value * 10 + d;
        if (p == digits) return std::nullopt;
        std::size_t end = 0;
        if (p[0] == '\n') end = 1;
        else if (p[0] == '\r' && p[1] == '\n') end = 2;
        else return std::nullopt;
        constexpr std::uint64_t limit = std::uint64_t{1} << 31;   // |INT32_MIN|
        if (value > limit || (value == limit && !negative)) return std::nullopt;
        ++m_line;
        m_linestart = m_pos;
        m_pos = static_cast<std::size_t>(p - m_bytes.data()) + end;
        return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
    }

    std::uint64_t left() const { return m_total - (m_base + m_pos); }

    void skipbyteordermark()
    {
        if (m_bytes.starts_with("\xEF\xBB\xBF")) m_pos = m_linestart = 3;
    }

    // The line at m_pos lies whole in the window (or ends the file).
    void havewholeline()
    {
        if (!m_file || m_bytes.find('\n', m_pos) != std::string_view::npos) return;
        while (m_base + m_bytes.size() < m_total) {
            const std::size_t searched = m_bytes.size() - m_pos;
            moveto(m_pos, searched + 1);
            if (m_bytes.find('\n', m_pos + searched) != std::string_view::npos) return;
        }
    }

    // Keeps the window from `from` on and reads on until it holds at least `want` bytes from
    // there (or the file ends); the window widens for a line longer than it.
    void moveto(std::size_t from, std::size_t want)
    {
        if (!m_file) return;
        const std::size_t keep = m_bytes.size() - from;
        std::memmove(m_window.data(), m_window.data() + from, keep);
        m_base += from;
        m_pos -= from;
        m_linestart = m_linestart >= from ? m_linestart - from : 0;
        if (m_window.size() < want) m_window.resize(std::max(want, 2 * m_window.size()));
        m_bytes = std::string_view(m_window.data(), keep);
        while (m_bytes.size() < want && m_base + m_bytes.size() < m_total) {
            if (m_bytes.size() == m_window.size()) m_window.resize(2 * m_window.size());
            const std::size_t got = std::fread(m_window.data() + m_bytes.size(), 1, m_window.size() - m_bytes.size(), m_file.get());
            if (got == 0) throw ReadFault{"The file cannot be read after line " + std::to_string(m_line) + "."};
            m_bytes = std::string_view(m_window.data(), m_bytes.size() + got);
        }
    }

    void refill() { moveto(m_pos, m_window.size()); }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file{nullptr, &std::fclose};
    std::vector<char> m_window;    // a file's bytes from m_base on
    std::string_view m_bytes;      // what the window holds (or the bytes in memory)
    std::uint64_t m_base = 0;      // the file position of m_bytes[0]
    std::uint64_t m_total = 0;     // the file's size
    std::size_t m_pos = 0;
    std::size_t m_linestart = 0;   // where the line read last begins
    std::uint32_t m_line = 0;
    bool m_hidden = false;
};

// The tab-separated fields of one joined line.
class JoinedLine {
public:
    JoinedLine(FileLines& lines) : m_lines(lines), m_rest(lines.next()) {}

    std::string_view field()
    {
        if (m_done) m_lines.fault("a field is missing on a line of several fields");
        const std::size_t tab = m_rest.find('\t');
        std::string_view field = m_rest.substr(0, tab);
        if (tab == std::string_view::npos)
            m_done = true;
        else
            m_rest.remove_prefix(tab + 1);
        return field;
    }

    std::int32_t integer()
    {
        const std::string_view text = field();
        if (const std::optional<std::int32_t> value = parseinteger(text)) return *value;
        m_lines.fault(m_lines.quoted(text) + " is not a whole number");
    }

    float number()
    {
        const std::string_view text = field();
        if (const std::optional<float> value = parsenumber(text)) return *value;
        m_lines.fault(m_lines.quoted(text) + " is not a number");
    }

    bool flag() { return integer() == 1; }

private:
    FileLines& m_lines;
    std::string_view m_rest;
    bool m_done = false;
};


// ---------------------------------------------------------------------------------------------
// What the file holds, read completely and checked before the project is touched. Indices are
// the file's own (1-based, in file order); the apply step translates them.

using C = Tprojectcount;

struct FileEntry {
    std::int32_t row = 0;
    std::int32_t column = 0;
    float value = 0;
    std::uint32_t distr = 0;
    float unc = 0;
};

// The entries of one matrix. Files of version 2.2 keep kinds and uncertainties apart.
struct FileEntries {
    std::vector<FileEntry> entries;
    std::vector<FileEntry> kinds;           // 2.2: non-zero kinds in `distr`
    std::vector<FileEntry> uncertainties;   // 2.2: uncertainties in `unc`
};

struct FileFactor {
    std::int32_t row = 0;
    std::int32_t process = 0;
    std::int32_t slot = 0;
    float factor = 0;
};

struct FileDescription {
    std::int32_t process = 0;
    std::string text;
};

// An (economic flow, process) allocation triple that differs from a pair without details.
struct FileDetail {
    std::int32_t flow = 0;
    std::int32_t process = 0;
    std::int32_t equivalent = 0;
    bool truncate = false;
    float exchange = 1;
};

struct FileAmount {
    std::int32_t item = 0;
    float amount = 0;
};

struct FileAlternative {
    Talternative record;
    std::vector<FileAmount> flows;
    std::vector<FileAmount> industries;
};

struct FileTotal {
    Ttotal record;
    std::vector<FileEntry> entries;   // row: environmental flow
};

struct FamilyBlock {
    bool selected = false;
    float total = 0;
    std::uint32_t totaldistr = 0;
    float totalunc = 0;
    float weight = 0;
    std::uint32_t weightdistr = 0;
    float weightunc = 0;
};

struct FileContents {
    Tprojectlayout layout;
    std::array<std::int32_t, projectcountlinecount> counts{};
    std::string description, author, date;
    std::vector<std::string> units, klasses, stages, compartments, regions;
    std::vector<Tattribute> attributes;
    bool editalternatives = true, editprocesses = true, editcategories = true, editfamilies = true,
         edittotals = true;
    std::string password;

    std::vector<Teconomicflow> economicflows;
    std::vector<std::int32_t> economicnumbers;   // data-set numbers
    std::vector<float> economicattributes;       // flow k, attribute a at (k - 1) * attributes + a - 1
    // From 2.6: the allocation triples that hold something (the file has one for every flow
    // and process, nearly all of them plain).
    std::vector<FileDetail> details;
    std::int32_t surplusdetails = 0;
    std::int32_t substitutiondetails = 0;
    std::vector<Tenvironmentalflow> environmentalflows;
    std::vector<std::int32_t> environmentalnumbers;
    std::vector<float> environmentalattributes;
    std::vector<Tprocess> processes;
    std::vector<std::int32_t> processnumbers;
    std::vector<Tindustry> industries;
    std::vector<Tcategory> categories;
    std::vector<FamilyBlock> familyblocks;   // category c, family f at (c - 1) * families + f - 1
    std::vector<FileTotal> totals;
    std::vector<Tfamily> families;

    FileEntries technology, industrytable, industryinputs, interindustry;
    FileEntries intervention, industryintervention, characterisation;
    std::vector<FileFactor> tall1, tall2, hall1, hall2, iall1, iall2;
    std::vector<FileDescription> descr1, descr2;

    std::vector<FileAlternative> alternatives;
    std::string defaultauthor;
    std::string costunit;
    bool financialeconomicflows = false, financialenvironmentalflows = false, financialalternatives = false;
    std::int32_t solutionmethod = 1;
    bool blockA11 = true, blockA12 = false, blockA21 = false, blockA22 = false;
    std::int32_t inversionmethod = 1, pseudoinversionmethod = 1, inversionprecision = 0;
    std::int32_t rescaling = 1;
    bool completeness = false;
    std::int32_t skipempty = 0;
    bool automaticcutoff = true;
    std::int32_t currentfamily = 1;

    // The additional information of the current version (values the older lines lack).
    std::vector<float> environmentalprices;
    std::vector<float> industryprices;
    std::vector<std::string> alternativecodes;
    std::vector<bool> activealternatives;
    std::optional<bool> editindustries;

    std::int32_t count(C c) const { return counts[static_cast<std::size_t>(c) - 1]; }
};

// ---------------------------------------------------------------------------------------------
// Reading the file into FileContents, in file order.

class FileParser {
public:
    FileParser(FileLines lines, std::function<void(const char*)> stage, std::function<void(const std::string&)> warning)
        : m_lines(std::move(lines)), m_stage(std::move(stage)), m_warning(std::move(warning))
    {
    }

    // Reads the first line only: HeaderFault when it is no project file we can read.
    void readfirstline();
    FileContents readrest();

private:
    const Tprojectlayout& layout() const { return m_file.layout; }
    std::int32_t count(C c) const { return m_file.count(c); }
    std::string text()
    {
        // A text of plain ASCII is valid UTF-8 and holds no encoded line break: taken as it is.
        const std::string_view line = m_lines.next();
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return std::string(line);
        return decodefiletext(file_text_to_utf8(line));
    }

    void section(std::string_view header);
    void readcounts();
    void readheader();
    void readnames(std::vector<std::string>& names, C c, bool present);
    void readeconomicflows();
    void readenvironmentalflows();
    void readprocesses();
    void readindustries();
    void readcategories();
    void readtotals();
    void readfamilies();
    void readtechnology();
    void readintervention();
    void readtallocation();
    void readiallocation(bool headerread);
    void readcharacterisation(bool headerread);
    void readprojectinformation();
    void readadditionalinformation();

    FamilyBlock readfamilyblock();
    std::uint32_t readkind() { return static_cast<std::uint32_t>(m_lines.index(0, 4, "distribution kind")); }
    // Entries of the 2.3 kind: row, column, value, and with kinds the kind and, when it is not
    // 0, the uncertainty.
    void readentries(std::vector<FileEntry>& into, C n, std::int32_t rows, const char* rowname,
                     std::int32_t columns, const char* columnname, bool withkinds);
    // The 2.2 layout after the entries: one kind per (outer, inner) pair, then uncertainties.
    void readdensekinds(FileEntries& into, std::int32_t outer, std::int32_t inner, C uncertainties,
                        bool outerisrow);
    void readfactors(std::vector<FileFactor>& into, C n, std::int32_t rows, const char* rowname);
    void readdescriptions(std::vector<FileDescription>& into, C n);
    // An item number in a record: 0 (none) or an item of the list.
    std::int32_t readreference(C list, const char* what) { return m_lines.index(0, count(list), what); }
    std::int32_t checkreference(std::int32_t value, C list, const char* what)
    {
        return m_lines.checkindex(value, 0, count(list), what);
    }

    FileLines m_lines;
    std::function<void(const char*)> m_stage;
    std::function<void(const std::string&)> m_warning;
    FileContents m_file;
};

void FileParser::readfirstline()
{
    const std::string first = m_lines.atend() ? std::string() : m_lines.text();
    if (!first.starts_with(projectfilesignature))
        throw HeaderFault{"Unrecognized project file; first record = " + first};
    const std::string versiontext = first.substr(projectfilesignature.size());
    const std::optional<Tprojectversion> version = parseprojectversion(versiontext);
    if (!version)
        throw HeaderFault{"Project is saved with a different version (" + versiontext + ") than you have (" +
                          prog.version + "). Please visit our website for update information."};
    m_file.layout = Tprojectlayout(*version);
}

FileContents FileParser::readrest()
{
    m_stage("Status: reading sizes");
    readcounts();
    readheader();
    m_stage("Status: claiming memory");
    m_stage("Status: reading economic flows");
    readeconomicflows();
    m_stage("Status: reading environmental flows");
    readenvironmentalflows();
    m_stage("Status: reading processes");
    readprocesses();
    m_stage("Status: reading industries");
    if (layout().industries) readindustries();
    m_stage("Status: reading categories");
    readcategories();
    if (layout().totals) readtotals();
    readfamilies();
    m_stage("Status: reading technology matrix");
    readtechnology();
    m_stage("Status: reading intervention matrix");
    readintervention();
    m_stage("Status: reading tallocation matrix");
    readtallocation();
    return std::move(m_file);
}

void FileParser::section(std::string_view header)
{
    if (!layout().sectionheaders) return;
    const std::string_view line = m_lines.next();
    if (line == header) return;
    if (m_lines.hidingvalues()) throw SeparatorFault{"(line " + std::to_string(m_lines.line()) + ")"};
    throw SeparatorFault{file_text_to_utf8(line)};
}

void FileParser::readcounts()
{
    for (const Tcountline& line : projectcountlines)
        m_file.counts[static_cast<std::size_t>(line.count) - 1] =
            layout().has(line.count) ? m_lines.count() : line.absentvalue;
    // The lists with the item "-" always hold it, so a file has at least one of each.
    for (C c : {C::units, C::klasses, C::stages, C::compartments, C::regions})
        if (count(c) < 1)
            m_lines.fault("count line " + std::to_string(static_cast<int>(c)) + " is below 1", false);
    if (!layout().alternativelist && count(C::alternatives) != 1)
        m_lines.fault("a file of this version has one alternative", false);
    m_lines.hidevalues(layout().protection);
}

// A list the version lacks has its one item "-" and no names in the file.
void FileParser::readnames(std::vector<std::string>& names, C c, bool present)
{
    if (!present) return;
    for (std::int32_t k = 1; k <= count(c); ++k) names.push_back(text());
}

void FileParser::readheader()
{
    m_file.description = text();
    m_file.author = text();
    m_file.date = text();
    readnames(m_file.units, C::units, true);
    readnames(m_file.klasses, C::klasses, layout().klasses);
    readnames(m_file.stages, C::stages, layout().stages);
    readnames(m_file.compartments, C::compartments, layout().compartments);
    readnames(m_file.regions, C::regions, layout().regions);
    for (std::int32_t k = 1; k <= count(C::attributes); ++k) {
        Tattribute attribute;
        attribute.name = text();
        attribute.unit = readreference(C::units, "unit");
        m_file.attributes.push_back(std::move(attribute));
    }
    if (layout().protection) {
        m_file.editalternatives = m_lines.flag();
        m_file.editprocesses = m_lines.flag();
        m_file.editcategories = m_lines.flag();
        m_file.editfamilies = m_lines.flag();
        m_file.edittotals = m_lines.flag();
        m_file.password = text();
    }
}

// The allocation triples of a pair without details: not truncated, no equivalent flow, and the
// rate 1 or the 0 that stands for it, with either line end.
constexpr std::string_view plaintriples[] = {"0\r\n0\r\n1\r\n", "0\r\n0\r\n0\r\n", "0\n0\n1\n", "0\n0\n0\n"};

void FileParser::readeconomicflows()
{
    section(projectsection::economicflows);
    m_lines.hidevalues(false);
    const std::int32_t processcount = count(C::processes);
    const std::int32_t flowcount = count(C::economicflows);
    if (layout().processallocation) m_lines.requirelines(flowcount, processcount, 3, "allocation details");
    for (std::int32_t k = 1; k <= flowcount; ++k) {
        Teconomicflow flow;
        flow.name = text();
        if (layout().codes) flow.code = text();
        m_file.economicnumbers.push_back(layout().datasetnumbers ? m_lines.integer() : 0);
        if (layout().klasses) flow.klass = readreference(C::klasses, "class");
        if (layout().economicflowregion) flow.region = readreference(C::regions, "region");
        if (layout().economicflowprice) flow.price = m_lines.number();
        if (layout().infrastructure) flow.infra = m_lines.boolean() ? 1 : 0;
        for (std::int32_t a = 1; a <= count(C::attributes); ++a) m_file.economicattributes.push_back(m_lines.number());
        flow.unit = readreference(C::units, "unit");
        flow.kind = modelkind(m_lines.integer());
        flow.cutoff = modelcutoff(m_lines.integer());
        if (layout().processallocation) {
            for (std::int32_t p = 1; p <= processcount;) {
                // Runs of pairs without details, three lines each as the writer puts them, are
                // taken whole, without a parse per line: nearly every pair of a large file.
                std::uint32_t run = 0;
                for (const std::string_view block : plaintriples)
                    if ((run = m_lines.skiprun(block, 3, static_cast<std::uint32_t>(processcount - p + 1))) > 0) break;
                if (run > 0) {
                    p += static_cast<std::int32_t>(run);
                    continue;
                }
                FileDetail detail{k, p++, 0, false, 1};
                detail.truncate = m_lines.flag();
                detail.equivalent = m_lines.index(0, flowcount, "equivalent flow");
                detail.exchange = m_lines.number();
                // A rate counts where an equivalent flow is set, 0 included; elsewhere a 0,
                // which older files hold for every plain pair, is the rate 1 of no details.
                if (detail.exchange == 0 && detail.equivalent == 0) detail.exchange = 1;
                if (detail.truncate || detail.equivalent != 0 || detail.exchange != 1) m_file.details.push_back(detail);
            }
        } else {
            // A former per-flow allocation: counted for the user, carries nothing of today's.
            if (m_lines.flag()) ++m_file.surplusdetails;
            if (m_lines.integer() != 0) ++m_file.substitutiondetails;
            m_lines.number();
        }
        m_file.economicflows.push_back(std::move(flow));
    }
}

void FileParser::readenvironmentalflows()
{
    section(projectsection::environmentalflows);
    for (std::int32_t k = 1; k <= count(C::environmentalflows); ++k) {
        Tenvironmentalflow flow;
        flow.name = text();
        if (layout().codes) flow.code = text();
        m_file.environmentalnumbers.push_back(layout().datasetnumbers ? m_lines.integer() : 0);
        flow.unit = readreference(C::units, "unit");
        if (layout().compartments) flow.compartment = readreference(C::compartments, "compartment");
        if (layout().itemregions) flow.region = readreference(C::regions, "region");
        for (std::int32_t a = 1; a <= count(C::attributes); ++a)
            m_file.environmentalattributes.push_back(m_lines.number());
        m_file.environmentalflows.push_back(std::move(flow));
    }
}

void FileParser::readprocesses()
{
    section(projectsection::processes);
    for (std::int32_t k = 1; k <= count(C::processes); ++k) {
        Tprocess process;
        process.name = text();
        if (layout().codes) process.code = text();
        m_file.processnumbers.push_back(layout().datasetnumbers ? m_lines.integer() : 0);
        process.description = text();
        process.author = text();
        process.date = text();
        if (layout().joinedlines) {
            JoinedLine line(m_lines);
            process.unit = line.integer();
            process.locked = line.flag() ? 1 : 0;
        } else {
            process.unit = m_lines.integer();
        }
        if (layout().stages) process.stage = readreference(C::stages, "stage");
        if (layout().regions) process.region = readreference(C::regions, "region");
        std::int32_t method = 0;
        if (layout().joinedlines) {
            JoinedLine line(m_lines);
            method = line.integer();
            // Bases are written as the basis minus 1: -1 none .. 5 attribute.
            process.basis1 = modelbasis(m_lines.checkindex(line.integer(), -1, 5, "partitioning basis"));
            process.basis2 = modelbasis(m_lines.checkindex(line.integer(), -1, 5, "partitioning basis"));
            // A version without attributes still writes the number; it names nothing there.
            const auto attribute = [&]() {
                const std::int32_t a = line.integer();
                return layout().attributes ? checkreference(a, C::attributes, "attribute") : 0;
            };
            if (process.basis1 == attributebasis) process.attribute1 = attribute();
            if (process.basis2 == attributebasis) process.attribute2 = attribute();
        } else {
            method = m_lines.integer();
            process.basis1 = process.basis2 = flexiblebasis;
        }
        // A method outside 1..5 leaves the process's own.
        if (method >= 1 && method <= 5) process.allocationmethod = static_cast<std::uint8_t>(method);
        m_file.processes.push_back(std::move(process));
    }
}

void FileParser::readindustries()
{
    section(projectsection::industries);
    for (std::int32_t k = 1; k <= count(C::industries); ++k) {
        Tindustry industry;
        industry.name = text();
        industry.code = text();
        industry.description = text();
        industry.author = text();
        industry.date = text();
        JoinedLine line(m_lines);
        industry.unit = checkreference(line.integer(), C::units, "unit");
        industry.locked = line.flag() ? 1 : 0;
        industry.stage = readreference(C::stages, "stage");
        industry.region = readreference(C::regions, "region");
        m_file.industries.push_back(std::move(industry));
    }
}

FamilyBlock FileParser::readfamilyblock()
{
    FamilyBlock block;
    block.selected = m_lines.flag();
    block.total = m_lines.number();
    if (layout().familyuncertainty) {
        block.totaldistr = readkind();
        block.totalunc = m_lines.number();
    }
    block.weight = m_lines.number();
    if (layout().familyuncertainty) {
        block.weightdistr = readkind();
        block.weightunc = m_lines.number();
    }
    return block;
}

void FileParser::readcategories()
{
    section(projectsection::categories);
    const std::int32_t blocks = layout().families ? count(C::families) : 1;
    m_lines.requirelines(count(C::categories), blocks, 3, "family blocks");
    for (std::int32_t k = 1; k <= count(C::categories); ++k) {
        Tcategory category;
        category.name = text();
        if (layout().codes) category.code = text();
        if (layout().datasetnumbers) category.number = m_lines.integer();
        category.description = text();
        category.author = text();
        category.date = text();
        if (layout().joinedlines) {
            JoinedLine line(m_lines);
            category.unit = checkreference(line.integer(), C::units, "unit");
            category.locked = line.flag() ? 1 : 0;
        } else {
            category.unit = readreference(C::units, "unit");
        }
        if (layout().itemregions) category.region = readreference(C::regions, "region");
        for (std::int32_t f = 1; f <= blocks; ++f) m_file.familyblocks.push_back(readfamilyblock());
        m_file.categories.push_back(std::move(category));
    }
}

void FileParser::readtotals()
{
    for (std::int32_t t = 1; t <= count(C::totals); ++t) {
        FileTotal total;
        total.record.name = text();
        total.record.description = text();
        total.record.author = text();
        total.record.date = text();
        if (layout().joinedlines) {
            JoinedLine line(m_lines);
            total.record.region = checkreference(line.integer(), C::regions, "region");
            total.record.locked = line.flag() ? 1 : 0;
        } else if (layout().itemregions) {
            total.record.region = readreference(C::regions, "region");
        }
        const std::int32_t n = m_lines.count(4);
        for (std::int32_t k = 1; k <= n; ++k) {
            FileEntry entry;
            entry.row = m_lines.index(1, count(C::environmentalflows), "environmental flow");
            entry.column = t;
            entry.value = m_lines.number();
            entry.distr = readkind();
            entry.unc = m_lines.number();
            total.entries.push_back(entry);
        }
        m_file.totals.push_back(std::move(total));
    }
}

void FileParser::readfamilies()
{
    if (!layout().families) {
        // The one family of an old file: empty texts, no flags, unit 1.
        m_file.families.emplace_back();
        return;
    }
    for (std::int32_t k = 1; k <= count(C::families); ++k) {
        Tfamily family;
        family.name = text();
        family.description = text();
        family.author = text();
        family.date = text();
        if (layout().familyflags) {
            family.withoutnormalisation = m_lines.flag() ? 1 : 0;
            family.equalweights = m_lines.flag() ? 1 : 0;
        }
        if (layout().totals) family.totalset = readreference(C::totals, "total set");
        if (layout().joinedlines) {
            JoinedLine line(m_lines);
            family.unit = checkreference(line.integer(), C::units, "unit");
            family.locked = line.flag() ? 1 : 0;
        } else if (layout().familyunit) {
            family.unit = readreference(C::units, "unit");
        }
        if (layout().familyunit) family.noyear = m_lines.flag() ? 1 : 0;
        m_file.families.push_back(std::move(family));
    }
}

void FileParser::readentries(std::vector<FileEntry>& into, C n, std::int32_t rows, const char* rowname,
                             std::int32_t columns, const char* columnname, bool withkinds)
{
    // Room for them all at once, unless the rest of the file cannot hold them (three lines of
    // at least two bytes each): such a count fails at the end of the file, not in memory.
    if (m_lines.canhold(count(n), 3)) into.reserve(into.size() + static_cast<std::size_t>(count(n)));
    for (std::int32_t k = 1, last = count(n); k <= last; ++k) {
        FileEntry entry;
        entry.row = m_lines.index(1, rows, rowname);
        entry.column = m_lines.index(1, columns, columnname);
        entry.value = m_lines.number();
        if (withkinds) {
            entry.distr = readkind();
            if (entry.distr != 0) entry.unc = m_lines.number();
        }
        into.push_back(entry);
    }
}

void FileParser::readdensekinds(FileEntries& into, std::int32_t outer, std::int32_t inner, C uncertainties,
                                bool outerisrow)
{
    if (!layout().densekindlayout) return;
    m_lines.requirelines(outer, inner, 1, "block of distribution kinds");
    for (std::int32_t o = 1; o <= outer; ++o)
        for (std::int32_t i = 1; i <= inner; ++i) {
            const std::uint32_t kind = readkind();
            if (kind == 0) continue;
            FileEntry entry;
            entry.row = outerisrow ? o : i;
            entry.column = outerisrow ? i : o;
            entry.distr = kind;
            into.kinds.push_back(entry);
        }
    const std::int32_t rows = outerisrow ? outer : inner;
    const std::int32_t columns = outerisrow ? inner : outer;
    for (std::int32_t k = 1; k <= count(uncertainties); ++k) {
        FileEntry entry;
        entry.row = m_lines.index(1, rows, "row");
        entry.column = m_lines.index(1, columns, "column");
        entry.unc = m_lines.number();
        into.uncertainties.push_back(entry);
    }
}

void FileParser::readtechnology()
{
    section(projectsection::technologymatrix);
    const std::int32_t flows = count(C::economicflows);
    const std::int32_t processes = count(C::processes);
    const std::int32_t industries = count(C::industries);
    readentries(m_file.technology.entries, C::technologyentries, flows, "economic flow", processes, "process",
                layout().entrykinds);
    // Kinds per process, all flows of process 1 first.
    readdensekinds(m_file.technology, processes, flows, C::technologyuncertainties, false);
    if (!layout().industries) return;
    readentries(m_file.industrytable.entries, C::industrytableentries, flows, "economic flow", industries,
                "industry", true);
    readentries(m_file.industryinputs.entries, C::industryinputentries, industries, "industry", processes,
                "process", true);
    readentries(m_file.interindustry.entries, C::interindustryentries, industries, "industry", industries,
                "industry", true);
}

void FileParser::readintervention()
{
    section(projectsection::interventionmatrix);
    const std::int32_t flows = count(C::environmentalflows);
    readentries(m_file.intervention.entries, C::interventionentries, flows, "environmental flow",
                count(C::processes), "process", layout().entrykinds);
    readdensekinds(m_file.intervention, count(C::processes), flows, C::interventionuncertainties, false);
    if (layout().industries)
        readentries(m_file.industryintervention.entries, C::industryinterventionentries, flows, "environmental flow",
                    count(C::industries), "industry", true);
}

void FileParser::readfactors(std::vector<FileFactor>& into, C n, std::int32_t rows, const char* rowname)
{
    for (std::int32_t k = 1; k <= count(n); ++k) {
        FileFactor factor;
        factor.row = m_lines.index(1, rows, rowname);
        factor.process = m_lines.index(1, count(C::processes), "process");
        factor.slot = m_lines.index(1, static_cast<std::int32_t>(outputslots), "output slot");
        factor.factor = m_lines.number();
        into.push_back(factor);
    }
}

void FileParser::readdescriptions(std::vector<FileDescription>& into, C n)
{
    for (std::int32_t k = 1; k <= count(n); ++k) {
        FileDescription description;
        description.process = m_lines.index(1, count(C::processes), "process");
        description.text = text();
        into.push_back(std::move(description));
    }
}

void FileParser::readtallocation()
{
    section(projectsection::tallocationmatrix);
    const std::int32_t flows = count(C::economicflows);
    bool recovered = false;
    try {
        readfactors(m_file.tall1, C::economicpartitioning1, flows, "economic flow");
    } catch (const ReadFault& fault) {
        if (!fault.unreadable) throw;
        // An unreadable factor costs the rest of this section, not the project.
        m_lines.skippast(projectsection::iallocationmatrix);
        m_warning("Missing information in [tallocation matrix] section");
        recovered = true;
    }
    if (!recovered) {
        if (layout().secondpartitioning) readfactors(m_file.tall2, C::economicpartitioning2, flows, "economic flow");
        if (layout().industries) {
            readfactors(m_file.hall1, C::industrypartitioning1, count(C::industries), "industry");
            readfactors(m_file.hall2, C::industrypartitioning2, count(C::industries), "industry");
        }
    }
    m_stage("Status: reading iallocation matrix");
    readiallocation(recovered);
}

void FileParser::readiallocation(bool headerread)
{
    if (!headerread) section(projectsection::iallocationmatrix);
    const std::int32_t flows = count(C::environmentalflows);
    bool recovered = false;
    try {
        readfactors(m_file.iall1, C::environmentalpartitioning1, flows, "environmental flow");
    } catch (const ReadFault& fault) {
        if (!fault.unreadable) throw;
        m_lines.skippast(projectsection::characterisationmatrix);
        m_warning("Missing information in [iallocation matrix] section");
        recovered = true;
    }
    if (!recovered && layout().secondpartitioning) {
        readfactors(m_file.iall2, C::environmentalpartitioning2, flows, "environmental flow");
        readdescriptions(m_file.descr1, C::descriptions1);
        readdescriptions(m_file.descr2, C::descriptions2);
    }
    m_stage("Status: reading characterisation matrix");
    readcharacterisation(recovered);
}

void FileParser::readcharacterisation(bool headerread)
{
    if (!headerread) section(projectsection::characterisationmatrix);
    const std::int32_t flows = count(C::environmentalflows);
    readentries(m_file.characterisation.entries, C::characterisationentries, count(C::categories), "category", flows,
                "environmental flow", layout().entrykinds);
    readdensekinds(m_file.characterisation, count(C::categories), flows, C::characterisationuncertainties, true);
    m_stage("Status: reading project information");
    readprojectinformation();
    readadditionalinformation();
}

void FileParser::readprojectinformation()
{
    section(projectsection::projectinformation);
    const std::int32_t flows = count(C::economicflows);
    for (std::int32_t k = 1; k <= count(C::alternatives); ++k) {
        FileAlternative alternative;
        Talternative& record = alternative.record;
        record.name = text();
        record.description = text();
        record.author = text();
        record.date = text();
        if (layout().joinedlines) {
            JoinedLine line(m_lines);
            record.cost = line.number();
            record.locked = line.flag() ? 1 : 0;
        } else if (layout().costs) {
            record.cost = m_lines.number();
        }
        if (layout().alternativeentries) {
            const std::int32_t n = m_lines.count(2);
            for (std::int32_t e = 1; e <= n; ++e) {
                FileAmount amount;
                amount.item = m_lines.index(1, flows, "economic flow");
                amount.amount = m_lines.number();
                alternative.flows.push_back(amount);
            }
        } else {
            for (std::int32_t e = 1; e <= flows; ++e) {
                const float amount = m_lines.number();
                if (amount != 0) alternative.flows.push_back({e, amount});
            }
        }
        if (layout().industries) {
            const std::int32_t n = m_lines.count(2);
            for (std::int32_t e = 1; e <= n; ++e) {
                FileAmount amount;
                amount.item = m_lines.index(1, count(C::industries), "industry");
                amount.amount = m_lines.number();
                alternative.industries.push_back(amount);
            }
        }
        m_file.alternatives.push_back(std::move(alternative));
    }
    m_file.defaultauthor = text();
    if (layout().costs) m_file.costunit = text();
    if (layout().financialflags) {
        m_file.financialeconomicflows = m_lines.flag();
        m_file.financialenvironmentalflows = m_lines.flag();
        m_file.financialalternatives = m_lines.flag();
    } else {
        m_file.financialeconomicflows = m_file.financialenvironmentalflows = m_file.financialalternatives =
            !m_file.costunit.empty();
    }
    m_file.solutionmethod = modelsolutionmethod(m_lines.integer());
    if (layout().blockflags) {
        m_file.blockA11 = m_lines.flag();
        m_file.blockA12 = m_lines.flag();
        m_file.blockA21 = m_lines.flag();
        m_file.blockA22 = m_lines.flag();
    }
    if (layout().inversionoptions) {
        m_file.inversionmethod = m_lines.integer();
        m_file.pseudoinversionmethod = m_lines.integer();
        m_file.inversionprecision = m_lines.integer();
    }
    if (layout().rescaling) m_file.rescaling = filerescaling(m_lines.integer());
    if (layout().completeness) {
        m_file.completeness = m_lines.flag();
        m_file.skipempty = m_lines.integer();
    }
    m_file.automaticcutoff = m_lines.flag();
    // Settings of the program that old files carried: no longer the project's.
    if (layout().includelabelsline) m_lines.integer();
    if (layout().detailslines) {
        m_lines.integer();
        m_lines.integer();
    }
    if (layout().montecarloline) m_lines.integer();
    m_file.currentfamily = layout().families ? readreference(C::families, "current family") : 1;
}

// After the project information of the current version: blocks of a key, a count and one value
// per item. A key we do not know is skipped by its count; the count of a known key must match
// its list.
void FileParser::readadditionalinformation()
{
    if (!layout().additionalinformation || m_lines.atend()) return;
    const std::string_view header = m_lines.next();
    if (header != projectsection::additionalinformation) {
        if (trimmedblanks(header).empty() && m_lines.atend()) return;   // a closing empty line
        throw SeparatorFault{file_text_to_utf8(header)};
    }
    while (!m_lines.atend()) {
        const std::string key = m_lines.text();
        const auto values = [&](C list) {
            const std::int32_t n = m_lines.count();
            if (n != count(list)) m_lines.fault("the block \"" + key + "\" does not have one value per item", false);
            return n;
        };
        if (key == additionalblock::environmentalflowprices) {
            for (std::int32_t n = values(C::environmentalflows), k = 1; k <= n; ++k)
                m_file.environmentalprices.push_back(m_lines.number());
        } else if (key == additionalblock::industryprices) {
            for (std::int32_t n = values(C::industries), k = 1; k <= n; ++k)
                m_file.industryprices.push_back(m_lines.number());
        } else if (key == additionalblock::alternativecodes) {
            for (std::int32_t n = values(C::alternatives), k = 1; k <= n; ++k)
                m_file.alternativecodes.push_back(text());
        } else if (key == additionalblock::activealternatives) {
            for (std::int32_t n = values(C::alternatives), k = 1; k <= n; ++k)
                m_file.activealternatives.push_back(m_lines.flag());
        } else if (key == additionalblock::industrypermission) {
            if (m_lines.count() != 1) m_lines.fault("the block \"" + key + "\" has one value", false);
            m_file.editindustries = m_lines.flag();
        } else {
            for (std::int32_t n = m_lines.count(), k = 1; k <= n; ++k) m_lines.next();
        }
    }
}


// ---------------------------------------------------------------------------------------------
// Putting what the file holds into the project. Not appending, the file's item k becomes item k;
// appending, the simple lists and the flows go through index maps and the other items are
// added after the items already there.

template <class List>
std::int32_t roomfor(List& list, std::int32_t n)
{
    if (list.capacity < n) list.setcapacity(n);
    return n;
}

// Appends n items at the end of a list; the first new item is the returned shift + 1.
template <class List>
std::int32_t appenditems(List& list, std::int32_t n)
{
    const std::int32_t shift = list.count;
    roomfor(list, shift + n);
    for (std::int32_t k = 1; k <= n; ++k) list.insertitem(list.count + 1);
    return shift;
}

// ---------------------------------------------------------------------------------------------
// Undoing a failed append: everything it added sits at the ends of the lists, and the only
// changes to items already there are a rename of a resident flow and the values a resident flow
// takes for the file's attributes.

template <class List>
void truncatelist(List& list, std::int32_t count)
{
    while (list.count > count) list.deleteitem(list.count, 0);
}

class AppendUndo {
public:
    AppendUndo()
        : m_alternatives(alternatives->count), m_processes(processes->count), m_industries(industries->count),
          m_categories(categories->count), m_totals(totals->count), m_families(families->count),
          m_economicflows(economicflows->count), m_environmentalflows(environmentalflows->count),
          m_units(units->count), m_stages(stages->count), m_klasses(klasses->count),
          m_compartments(compartments->count), m_regions(regions->count), m_attributes(attributes->count),
          m_modified(status->modified)
    {
        for (std::int32_t k = 1; k <= economicflows->count; ++k) m_economicnames.push_back(economicflows->items[k - 1].name);
        for (std::int32_t k = 1; k <= environmentalflows->count; ++k)
            m_environmentalnames.push_back(environmentalflows->items[k - 1].name);
    }

    // A resident flow takes a value for attribute a (it had 0 there, or no element).
    void attributevalueset(bool economic, std::int32_t flow, std::int32_t a)
    {
        m_attributevalues.push_back({economic, flow, a});
    }

    void undo() const
    {
        // First, since a flow that uses an attribute is deleted with it.
        for (const AttributeValue& v : m_attributevalues) {
            const auto k = static_cast<std::size_t>(v.flow - 1);
            Tnumvector& values =
                v.economic ? economicflows->items[k].attributevalues : environmentalflows->items[k].attributevalues;
            values.setelement(static_cast<std::uint32_t>(v.attribute), 0);
        }
        truncatelist(*alternatives, m_alternatives);
        truncatelist(*processes, m_processes);
        truncatelist(*industries, m_industries);
        truncatelist(*categories, m_categories);
        truncatelist(*families, m_families);
        truncatelist(*totals, m_totals);
        truncatelist(*economicflows, m_economicflows);
        truncatelist(*environmentalflows, m_environmentalflows);
        truncatelist(*attributes, m_attributes);
        truncatelist(*regions, m_regions);
        truncatelist(*compartments, m_compartments);
        truncatelist(*klasses, m_klasses);
        truncatelist(*stages, m_stages);
        truncatelist(*units, m_units);
        for (std::size_t k = 0; k < m_economicnames.size(); ++k) economicflows->items[k].name = m_economicnames[k];
        for (std::size_t k = 0; k < m_environmentalnames.size(); ++k)
            environmentalflows->items[k].name = m_environmentalnames[k];
        status->modified = m_modified;
    }

private:
    struct AttributeValue {
        bool economic;
        std::int32_t flow;
        std::int32_t attribute;
    };
    std::int32_t m_alternatives, m_processes, m_industries, m_categories, m_totals, m_families;
    std::int32_t m_economicflows, m_environmentalflows;
    std::int32_t m_units, m_stages, m_klasses, m_compartments, m_regions, m_attributes;
    bool m_modified;
    std::vector<std::string> m_economicnames, m_environmentalnames;
    std::vector<AttributeValue> m_attributevalues;
};

struct Shifts {
    std::int32_t processes = 0, industries = 0, alternatives = 0, categories = 0, totals = 0, families = 0;
};

// What an append added, for its report.
struct Added {
    std::int32_t alternatives = 0, processes = 0, categories = 0, totals = 0, families = 0;
    std::int32_t economicflows = 0, environmentalflows = 0, units = 0, klasses = 0, compartments = 0, regions = 0,
                 attributes = 0;
    // The entries of flows of the file that landed on one flow of the project and were summed:
    // "[P12] PVC roofing: [E5] Limestone (Limestone, Calcium carbonate)".
    std::vector<std::string> summed;
};

class ProjectApply {
public:
    // `undo`: appending, what takes back a failed append; it is told of every change to a
    // resident item that truncating the lists does not take back.
    ProjectApply(FileContents& file, AppendUndo* undo) : m_file(file), m_append(undo != nullptr), m_undo(undo) {}

    void apply();
    const Added& added() const { return m_added; }
    // Where the file's flows, processes and categories went: file item k is project item
    // taken[k - 1].
    MetaFileItems taken() const;

private:
    std::int32_t count(C c) const { return m_file.count(c); }

    template <class List>
    void mapnames(List& list, const std::vector<std::string>& names, std::vector<std::int32_t>& map);
    void readsimplelists();
    void putflows();
    void putitems();
    void putentries(const FileEntries& from, Tnummatrix& values, Tcountmatrix& distr, Tnummatrix& unc,
                    const std::vector<std::int32_t>* rowmap, std::int32_t rowshift,
                    const std::vector<std::int32_t>* columnmap, std::int32_t columnshift);
    void putdata();
    void putprojectlines();
    // The flows of the project that more than one flow of the file landed on, each with those.
    using Landed = std::map<std::int32_t, std::vector<std::int32_t>>;
    static Landed landedof(const std::vector<std::int32_t>& map);
    void sumlanded(const FileEntries& from, const entrymoves::EntryTable& t, bool economic, char columnkind,
                   std::int32_t columnshift, std::array<const std::vector<FileFactor>*, 2> factors = {},
                   std::array<Tnummatrix3*, 2> stores = {});

    static std::int32_t through(const std::vector<std::int32_t>& map, std::int32_t k) { return map[k]; }

    FileContents& m_file;
    bool m_append;
    AppendUndo* m_undo;
    // Index maps: file item k to project item map[k] (entry 0 maps 0, "none").
    std::vector<std::int32_t> m_units, m_klasses, m_stages, m_compartments, m_regions, m_attributes;
    std::vector<std::int32_t> m_economicflows, m_environmentalflows;
    Landed m_economiclanded, m_environmentallanded;
    Shifts m_shift;
    Added m_added;
};

template <class List>
void ProjectApply::mapnames(List& list, const std::vector<std::string>& names, std::vector<std::int32_t>& map)
{
    map.assign(1, 0);
    if (names.empty()) {
        map.push_back(1);   // the list the version lacks: its one item is "-"
        return;
    }
    if (!m_append) {
        roomfor(list, static_cast<std::int32_t>(names.size()));
        for (std::size_t k = 1; k <= names.size(); ++k) {
            const auto i = static_cast<std::int32_t>(k);
            if (i > list.count) list.insertitem(i);
            list.items[k - 1].name = names[k - 1];
            map.push_back(i);
        }
        return;
    }
    for (const std::string& name : names) map.push_back(list.findoradd(name));
}

void ProjectApply::readsimplelists()
{
    const std::int32_t units0 = units->count, klasses0 = klasses->count, compartments0 = compartments->count,
                       regions0 = regions->count, attributes0 = attributes->count;
    mapnames(*units, m_file.units, m_units);
    mapnames(*klasses, m_file.klasses, m_klasses);
    mapnames(*stages, m_file.stages, m_stages);
    mapnames(*compartments, m_file.compartments, m_compartments);
    mapnames(*regions, m_file.regions, m_regions);
    m_attributes.assign(1, 0);
    for (const Tattribute& attribute : m_file.attributes) {
        if (m_append) {
            // An attribute of the open project keeps its unit; one the file adds takes the
            // file's, which would be lost otherwise.
            const std::int32_t before = attributes->count;
            const std::int32_t a = attributes->findoradd(attribute.name);
            if (a > before) attributes->items[static_cast<std::size_t>(a - 1)].unit = through(m_units, attribute.unit);
            m_attributes.push_back(a);
        } else {
            roomfor(*attributes, attributes->count + 1);
            attributes->insertitem(attributes->count + 1);
            attributes->items[attributes->count - 1] = attribute;
            m_attributes.push_back(attributes->count);
        }
    }
    m_added.units = units->count - units0;
    m_added.klasses = klasses->count - klasses0;
    m_added.compartments = compartments->count - compartments0;
    m_added.regions = regions->count - regions0;
    m_added.attributes = attributes->count - attributes0;
}

// The source id of a data-set number from the file, the only part of it the file holds.
Tsourceid ecospoldnumber(std::int32_t number)
{
    Tsourceid id;
    id.kind = number != 0 ? 1 : 0;
    id.number = number;
    return id;
}

// Element i of a flow's attribute values, the vector made long enough (its other values kept).
void setattributevalue(Tnumvector& values, std::int32_t i, float x)
{
    const auto n = static_cast<std::uint32_t>(i);
    if (n > values.capacity) values.setcapacity(n);
    values.setelement(n, x);
}

void ProjectApply::putflows()
{
    const std::int32_t attributecount = count(C::attributes);
    const std::int32_t economic0 = economicflows->count;
    const std::int32_t environmental0 = environmentalflows->count;
    const auto attributevalue = [&](const std::vector<float>& values, std::int32_t k, std::int32_t a) {
        return values[static_cast<std::size_t>((k - 1) * attributecount + a - 1)];
    };
    m_economicflows.assign(1, 0);
    m_environmentalflows.assign(1, 0);

    if (!m_append) {
        appenditems(*economicflows, count(C::economicflows));
        for (std::int32_t k = 1; k <= count(C::economicflows); ++k) {
            Teconomicflow& from = m_file.economicflows[static_cast<std::size_t>(k - 1)];
            Teconomicflow& flow = economicflows->items[static_cast<std::size_t>(k - 1)];
            flow.name = std::move(from.name);
            flow.code = std::move(from.code);
            flow.kind = from.kind;
            flow.unit = from.unit;
            flow.cutoff = from.cutoff;
            flow.klass = from.klass;
            flow.region = from.region;
            flow.price = from.price;
            flow.infra = from.infra;
            setsourceid(flow, ecospoldnumber(m_file.economicnumbers[static_cast<std::size_t>(k - 1)]));
            for (std::int32_t a = 1; a <= attributecount; ++a)
                if (const float x = attributevalue(m_file.economicattributes, k, a); x != 0)
                    setattributevalue(flow.attributevalues, a, x);
            m_economicflows.push_back(k);
        }
        appenditems(*environmentalflows, count(C::environmentalflows));
        for (std::int32_t k = 1; k <= count(C::environmentalflows); ++k) {
            Tenvironmentalflow& from = m_file.environmentalflows[static_cast<std::size_t>(k - 1)];
            Tenvironmentalflow& flow = environmentalflows->items[static_cast<std::size_t>(k - 1)];
            flow.name = std::move(from.name);
            flow.code = std::move(from.code);
            flow.unit = from.unit;
            flow.compartment = from.compartment;
            flow.region = from.region;
            if (!m_file.environmentalprices.empty())
                flow.price = m_file.environmentalprices[static_cast<std::size_t>(k - 1)];
            setsourceid(flow, ecospoldnumber(m_file.environmentalnumbers[static_cast<std::size_t>(k - 1)]));
            for (std::int32_t a = 1; a <= attributecount; ++a)
                if (const float x = attributevalue(m_file.environmentalattributes, k, a); x != 0)
                    setattributevalue(flow.attributevalues, a, x);
            m_environmentalflows.push_back(k);
        }
        return;
    }

    // Appending: each flow is matched to a resident flow or added. Two flows of the file never
    // become one: a flow added for one of them is not found for another. A value the file gives
    // for an attribute goes to a new flow, and to a resident flow only where it has none, so
    // that no value of the open project is overwritten.
    std::uint8_t choice = importchoice::ask;
    EconomicFlowMatcher economic(*economicflows);
    economic.residentonly();
    for (std::int32_t k = 1; k <= count(C::economicflows); ++k) {
        const Teconomicflow& from = m_file.economicflows[static_cast<std::size_t>(k - 1)];
        Timportedflow imported;
        imported.name = from.name;
        imported.code = from.code;
        imported.kind = from.kind;
        imported.unit = through(m_units, from.unit);
        imported.klass = through(m_klasses, from.klass);
        imported.region = through(m_regions, from.region);
        imported.price = from.price;
        imported.infra = from.infra != 0;
        const std::int32_t e = economic.findoraddimported(imported, choice, false);
        Tnumvector& values = economicflows->items[static_cast<std::size_t>(e - 1)].attributevalues;
        for (std::int32_t a = 1; a <= attributecount; ++a) {
            const std::int32_t target = through(m_attributes, a);
            const float x = attributevalue(m_file.economicattributes, k, a);
            if (x != 0 && (e > economic0 || target > static_cast<std::int32_t>(values.length) ||
                           values.getelement(static_cast<std::uint32_t>(target)) == 0)) {
                if (e <= economic0) m_undo->attributevalueset(true, e, target);
                setattributevalue(values, target, x);
            }
        }
        m_economicflows.push_back(e);
    }
    EnvironmentalFlowMatcher environmental(*environmentalflows);
    environmental.residentonly();
    for (std::int32_t k = 1; k <= count(C::environmentalflows); ++k) {
        const Tenvironmentalflow& from = m_file.environmentalflows[static_cast<std::size_t>(k - 1)];
        Timportedflow imported;
        imported.name = from.name;
        imported.code = from.code;
        imported.unit = through(m_units, from.unit);
        imported.compartment = through(m_compartments, from.compartment);
        imported.region = through(m_regions, from.region);
        const std::int32_t e = environmental.findoraddimported(imported, choice, false);
        if (e > environmental0 && !m_file.environmentalprices.empty())
            environmentalflows->items[static_cast<std::size_t>(e - 1)].price =
                m_file.environmentalprices[static_cast<std::size_t>(k - 1)];
        Tnumvector& values = environmentalflows->items[static_cast<std::size_t>(e - 1)].attributevalues;
        for (std::int32_t a = 1; a <= attributecount; ++a) {
            const std::int32_t target = through(m_attributes, a);
            const float x = attributevalue(m_file.environmentalattributes, k, a);
            if (x != 0 && (e > environmental0 || target > static_cast<std::int32_t>(values.length) ||
                           values.getelement(static_cast<std::uint32_t>(target)) == 0)) {
                if (e <= environmental0) m_undo->attributevalueset(false, e, target);
                setattributevalue(values, target, x);
            }
        }
        m_environmentalflows.push_back(e);
    }
    m_added.economicflows = economicflows->count - economic0;
    m_added.environmentalflows = environmentalflows->count - environmental0;
    m_economiclanded = landedof(m_economicflows);
    m_environmentallanded = landedof(m_environmentalflows);
}

std::string joinednames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

ProjectApply::Landed ProjectApply::landedof(const std::vector<std::int32_t>& map)
{
    Landed all;
    for (std::size_t k = 1; k < map.size(); ++k) all[map[k]].push_back(static_cast<std::int32_t>(k));
    Landed landed;
    for (auto& [flow, from] : all)
        if (from.size() > 1) landed.emplace(flow, std::move(from));
    return landed;
}

// Appending, flows of the file can land on one flow of the project: two that share a code
// (Limestone and Calcium carbonate, one CAS number) where the project holds only one of them, or
// flows the user merged. Where one column of the file has entries of more than one of them,
// putentries kept the later; they are summed instead, with the spread of the sum as a merge adds
// amounts (addedentry: an amount of 0 with a spread counts, notes of both), their partition
// factors weighed by their amounts so that each output carries what it carried, and named.
void ProjectApply::sumlanded(const FileEntries& from, const entrymoves::EntryTable& t, bool economic,
                             char columnkind, std::int32_t columnshift,
                             std::array<const std::vector<FileFactor>*, 2> factors, std::array<Tnummatrix3*, 2> stores)
{
    using namespace entrymoves;
    const Landed& landed = economic ? m_economiclanded : m_environmentallanded;
    if (landed.empty()) return;
    const std::vector<std::int32_t>& map = economic ? m_economicflows : m_environmentalflows;
    // The file's entry of each of those flows per column, the later of a cell given twice.
    std::map<std::pair<std::int32_t, std::int32_t>, Entry> given;   // file column, file flow
    const auto lands = [&](std::int32_t row) { return landed.contains(through(map, row)); };
    for (const FileEntry& e : from.entries)
        if (lands(e.row)) {
            Entry& x = given[{e.column, e.row}];
            x.value = e.value;
            x.distr = e.distr;
            x.unc = e.distr != 0 ? e.unc : 0.0F;
        }
    for (const FileEntry& e : from.kinds)
        if (lands(e.row)) given[{e.column, e.row}].distr = e.distr;
    for (const FileEntry& e : from.uncertainties)
        if (lands(e.row)) given[{e.column, e.row}].unc = e.unc;
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::pair<std::int32_t, Entry>>> cells;
    for (const auto& [at, x] : given) cells[{at.first, through(map, at.second)}].emplace_back(at.second, x);

    // The factors of the file's entries that are summed: file column, file flow, slot.
    std::array<std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, float>, 2> shares;
    for (std::size_t w = 0; w < factors.size(); ++w)
        if (factors[w] != nullptr)
            for (const FileFactor& f : *factors[w])
                if (const auto cell = cells.find({f.process, through(map, f.row)});
                    cell != cells.end() && cell->second.size() > 1)
                    shares[w][{f.process, f.row, f.slot}] = f.factor;

    const auto named = [](const auto& list, std::int32_t k) { return list.getlabel(k) + " " + list.getfullname(k); };
    for (const auto& [at, entries] : cells) {
        if (entries.size() < 2) continue;
        const auto [column, flow] = at;
        const std::int32_t item = columnshift + column;
        Entry sum = entries.front().second;
        for (std::size_t k = 1; k < entries.size(); ++k) sum = addedentry(entries[k].second, sum, 1);
        writeentry(t, flow, item, sum);
        for (std::size_t w = 0; w < stores.size(); ++w) {
            if (stores[w] == nullptr || shares[w].empty()) continue;
            for (std::int32_t slot = 1; slot <= static_cast<std::int32_t>(stores[w]->usedlayers); ++slot) {
                long double carried = 0, amount = 0;
                for (const auto& [row, x] : entries) {
                    const auto f = shares[w].find({column, row, slot});
                    carried += static_cast<long double>(x.value) * (f == shares[w].end() ? 0.0F : f->second);
                    amount += x.value;
                }
                if (amount != 0) writefactor(*stores[w], flow, item, slot, static_cast<float>(carried / amount));
            }
        }
        std::vector<std::string> names;
        for (const auto& [row, x] : entries)
            names.push_back(economic ? m_file.economicflows[static_cast<std::size_t>(row - 1)].name
                                     : m_file.environmentalflows[static_cast<std::size_t>(row - 1)].name);
        const std::string where = columnkind == 'P'   ? named(*processes, item)
                                  : columnkind == 'I' ? named(*industries, item)
                                                      : named(*totals, item);
        m_added.summed.push_back(where + ": " + (economic ? named(*economicflows, flow) : named(*environmentalflows, flow)) +
                                 " (" + joinednames(names) + ")");
    }
}

void ProjectApply::putitems()
{
    m_shift.alternatives = appenditems(*alternatives, count(C::alternatives));
    m_shift.processes = appenditems(*processes, count(C::processes));
    m_shift.industries = appenditems(*industries, count(C::industries));
    m_shift.categories = appenditems(*categories, count(C::categories));
    m_shift.totals = appenditems(*totals, count(C::totals));
    m_shift.families = appenditems(*families, static_cast<std::int32_t>(m_file.families.size()));

    for (std::size_t k = 0; k < m_file.processes.size(); ++k) {
        Tprocess& process = processes->items[static_cast<std::size_t>(m_shift.processes) + k];
        process = std::move(m_file.processes[k]);
        process.stage = through(m_stages, process.stage);
        process.region = through(m_regions, process.region);
        process.attribute1 = through(m_attributes, process.attribute1);
        process.attribute2 = through(m_attributes, process.attribute2);
        setsourceid(process, ecospoldnumber(m_file.processnumbers[k]));
    }
    for (std::size_t k = 0; k < m_file.industries.size(); ++k) {
        Tindustry& industry = industries->items[static_cast<std::size_t>(m_shift.industries) + k];
        industry = std::move(m_file.industries[k]);
        industry.unit = through(m_units, industry.unit);
        industry.stage = through(m_stages, industry.stage);
        industry.region = through(m_regions, industry.region);
        if (!m_file.industryprices.empty()) industry.price = m_file.industryprices[k];
    }
    for (std::size_t k = 0; k < m_file.categories.size(); ++k) {
        Tcategory& category = categories->items[static_cast<std::size_t>(m_shift.categories) + k];
        category = std::move(m_file.categories[k]);
        category.unit = through(m_units, category.unit);
        category.region = through(m_regions, category.region);
    }
    for (std::size_t k = 0; k < m_file.totals.size(); ++k) {
        Ttotal& total = totals->items[static_cast<std::size_t>(m_shift.totals) + k];
        total = std::move(m_file.totals[k].record);
        total.region = through(m_regions, total.region);
    }
    for (std::size_t k = 0; k < m_file.families.size(); ++k) {
        Tfamily& family = families->items[static_cast<std::size_t>(m_shift.families) + k];
        family = std::move(m_file.families[k]);
        family.unit = through(m_units, family.unit);
        if (family.totalset != 0) family.totalset += m_shift.totals;
    }
    for (std::size_t k = 0; k < m_file.alternatives.size(); ++k) {
        Talternative& alternative = alternatives->items[static_cast<std::size_t>(m_shift.alternatives) + k];
        const Talternative& from = m_file.alternatives[k].record;
        alternative.name = from.name;
        alternative.description = from.description;
        alternative.author = from.author;
        alternative.date = from.date;
        alternative.cost = from.cost;
        alternative.locked = from.locked;
        if (!m_file.alternativecodes.empty()) alternative.code = m_file.alternativecodes[k];
        if (!m_file.activealternatives.empty()) alternative.active = m_file.activealternatives[k] ? 1 : 0;
    }
    m_added.alternatives = count(C::alternatives);
    m_added.processes = count(C::processes);
    m_added.categories = count(C::categories);
    m_added.totals = count(C::totals);
    m_added.families = static_cast<std::int32_t>(m_file.families.size());
}

// The entries of a file into matrices that hold none yet, as compressed columns in one pass:
// the matrices those writes one by one would give (a later entry of a cell replaces an earlier
// one, an entry of 0 stores nothing), without an index built entry by entry.
template <class Row, class Column>
void putcolumns(const std::vector<FileEntry>& entries, Tnummatrix& values, Tcountmatrix& distr, Tnummatrix& unc,
                const Row& row, const Column& column)
{
    std::uint32_t rows = std::max({values.usedrows, distr.usedrows, unc.usedrows});
    std::uint32_t columns = std::max({values.usedcolumns, distr.usedcolumns, unc.usedcolumns});
    bool anykind = false;     // without one, the kinds and uncertainties are all 0: nothing to store
    bool ascending = true;    // the rows never go down, as the writer puts them
    std::uint32_t lastrow = 0;
    // A counting sort by column, stable: the entries of one column keep the file's order, so
    // that a later entry of a cell wins. Counted in the pass that checks them.
    std::vector<std::uint32_t> start(std::size_t{columns} + 1, 0);
    for (const FileEntry& entry : entries) {
        const std::uint32_t i = row(entry.row), j = column(entry.column);
        if (i == 0 || j == 0 || (!values.autogrow && (i > values.rows || j > values.columns))) throw ERangeError();
        rows = std::max(rows, i);
        if (j > columns) {
            columns = j;
            start.resize(std::max(std::size_t{columns} + 1, 2 * start.size()), 0);
        }
        ++start[j];
        anykind = anykind || entry.distr != 0;
        ascending = ascending && i >= lastrow;
        lastrow = i;
    }
    start.resize(std::size_t{columns} + 1);
    for (std::uint32_t j = 1; j <= columns; ++j) start[j] += start[j - 1];
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    const std::size_t n = entries.size();
    std::vector<std::uint32_t> rowof(n), kind(anykind ? n : 0);
    std::vector<float> value(n), uncertainty(anykind ? n : 0);
    std::vector<std::uint32_t> at(1, 0);   // the columns' ends once each cell keeps its last entry
    const auto place = [&](std::uint32_t p, std::uint32_t i, float x, std::uint32_t k, float u) {
        rowof[p] = i;
        value[p] = x;
        if (!anykind) return;
        kind[p] = k;
        uncertainty[p] = k != 0 ? u : 0.0F;
    };
    bool twice = true;   // some cell may be given twice
    if (ascending) {
        // Each column then fills with its rows ascending: straight into place, and a cell given
        // twice shows as a row equal to the one before it in its column.
        twice = false;
        for (const FileEntry& entry : entries) {
            const std::uint32_t j = column(entry.column), i = row(entry.row), p = next[j - 1]++;
            twice = twice || (p > start[j - 1] && rowof[p - 1] == i);
            place(p, i, entry.value, entry.distr, entry.unc);
        }
    } else {
        // Each column sorted by row on its own. The entry's fields travel with it: read through
        // a pointer in column order, the entries would be fetched from all over memory.
        struct Cell {
            std::uint32_t i;
            float value;
            std::uint32_t distr;
            float unc;
        };
        std::vector<Cell> sorted(n);
        for (const FileEntry& entry : entries)
            sorted[next[column(entry.column) - 1]++] = {row(entry.row), entry.value, entry.distr, entry.unc};
        for (std::uint32_t j = 1; j <= columns; ++j)
            std::stable_sort(sorted.begin() + start[j - 1], sorted.begin() + start[j],
                             [](const Cell& a, const Cell& b) { return a.i < b.i; });
        for (std::uint32_t p = 0; p < n; ++p) place(p, sorted[p].i, sorted[p].value, sorted[p].distr, sorted[p].unc);
    }
    // The entries of a cell given twice now stand side by side: the later one stays.
    std::size_t kept = n;
    if (twice) {
        kept = 0;
        for (std::uint32_t j = 1; j <= columns; ++j) {
            for (std::uint32_t p = start[j - 1]; p < start[j]; ++p) {
                if (p + 1 < start[j] && rowof[p + 1] == rowof[p]) continue;
                if (kept != p) {
                    rowof[kept] = rowof[p];
                    value[kept] = value[p];
                    if (anykind) {
                        kind[kept] = kind[p];
                        uncertainty[kept] = uncertainty[p];
                    }
                }
                ++kept;
            }
            at.push_back(static_cast<std::uint32_t>(kept));
        }
    } else {
        at = std::move(start);
    }
    rowof.resize(kept);
    value.resize(kept);
    if (!anykind) {
        values.assigncolumns(rows, columns, std::move(at), std::move(rowof), std::move(value));
        // The kinds and uncertainties take the size alone.
        const std::vector<std::uint32_t> none(std::size_t{columns} + 1, 0);
        distr.assigncolumns(rows, columns, none, {}, {});
        unc.assigncolumns(rows, columns, none, {}, {});
        return;
    }
    kind.resize(kept);
    uncertainty.resize(kept);
    values.assigncolumns(rows, columns, at, rowof, std::move(value));
    distr.assigncolumns(rows, columns, at, rowof, std::move(kind));
    unc.assigncolumns(rows, columns, std::move(at), std::move(rowof), std::move(uncertainty));
}

void ProjectApply::putentries(const FileEntries& from, Tnummatrix& values, Tcountmatrix& distr, Tnummatrix& unc,
                              const std::vector<std::int32_t>* rowmap, std::int32_t rowshift,
                              const std::vector<std::int32_t>* columnmap, std::int32_t columnshift)
{
    const auto row = [&](std::int32_t r) {
        return static_cast<std::uint32_t>(rowmap ? through(*rowmap, r) : rowshift + r);
    };
    const auto column = [&](std::int32_t c) {
        return static_cast<std::uint32_t>(columnmap ? through(*columnmap, c) : columnshift + c);
    };
    const bool empty = values.entrycount == 0 && distr.entrycount == 0 && unc.entrycount == 0;
    if (empty && values.storageform != 1 && distr.storageform != 1 && unc.storageform != 1 && from.kinds.empty() &&
        from.uncertainties.empty()) {
        putcolumns(from.entries, values, distr, unc, row, column);
        return;
    }
    for (const FileEntry& entry : from.entries) {
        const std::uint32_t i = row(entry.row), j = column(entry.column);
        values.setelement(i, j, entry.value);
        distr.setelement(i, j, entry.distr);
        unc.setelement(i, j, entry.distr != 0 ? entry.unc : 0.0F);
    }
    for (const FileEntry& entry : from.kinds) distr.setelement(row(entry.row), column(entry.column), entry.distr);
    for (const FileEntry& entry : from.uncertainties)
        unc.setelement(row(entry.row), column(entry.column), entry.unc);
}

void ProjectApply::putdata()
{
    const std::int32_t ps = m_shift.processes, is = m_shift.industries, cs = m_shift.categories;
    // Allocation details of the flows in the file's processes.
    Tallocationfields& allocation = *allocationfields;
    // Pairs without details (and every pair of a file before 2.6) keep none: the rate 1 of the
    // store's default, not a dense table of ones.
    for (const FileDetail& detail : m_file.details) {
        const auto i = static_cast<std::uint32_t>(through(m_economicflows, detail.flow));
        const auto j = static_cast<std::uint32_t>(ps + detail.process);
        allocation.truncate.setelement(i, j, detail.truncate);
        allocation.equivalentflow.setelement(i, j, through(m_economicflows, detail.equivalent));
        allocation.processexchange.setelement(i, j, detail.exchange);
    }

    Tprocessdata& pd = *processdata;
    Tindustrydata& id = *industrydata;
    putentries(m_file.technology, pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, &m_economicflows, 0, nullptr, ps);
    putentries(m_file.industrytable, id.hmatrix, id.hmatrixdistr, id.hmatrixunc, &m_economicflows, 0, nullptr, is);
    putentries(m_file.industryinputs, pd.hmatrix, pd.hmatrixdistr, pd.hmatrixunc, nullptr, is, nullptr, ps);
    putentries(m_file.interindustry, id.tmatrix, id.tmatrixdistr, id.tmatrixunc, nullptr, is, nullptr, is);
    putentries(m_file.intervention, pd.imatrix, pd.imatrixdistr, pd.imatrixunc, &m_environmentalflows, 0, nullptr,
               ps);
    putentries(m_file.industryintervention, id.imatrix, id.imatrixdistr, id.imatrixunc, &m_environmentalflows, 0,
               nullptr, is);
    Tcategorydata& cd = *categorydata;
    putentries(m_file.characterisation, cd.cmatrix, cd.cmatrixdistr, cd.cmatrixunc, nullptr, cs,
               &m_environmentalflows, 0);
    for (const FileTotal& total : m_file.totals) {
        FileEntries entries;
        entries.entries = total.entries;
        putentries(entries, totaldata->totmatrix, totaldata->totmatrixdistr, totaldata->totmatrixunc,
                   &m_environmentalflows, 0, nullptr, m_shift.totals);
        sumlanded(entries, {&totaldata->totmatrix, &totaldata->totmatrixdistr, &totaldata->totmatrixunc}, false, 'T',
                  m_shift.totals);
    }

    // Family blocks: one per file category and file family.
    Tfamilydata& fd = *familydata;
    const auto blocks = static_cast<std::int32_t>(m_file.families.size());
    for (std::int32_t c = 1; c <= count(C::categories); ++c)
        for (std::int32_t f = 1; f <= blocks; ++f) {
            const FamilyBlock& block = m_file.familyblocks[static_cast<std::size_t>((c - 1) * blocks + f - 1)];
            const auto i = static_cast<std::uint32_t>(m_shift.families + f);
            const auto j = static_cast<std::uint32_t>(cs + c);
            fd.categoryselect.setelement(i, j, block.selected);
            fd.totalmatrix.setelement(i, j, block.total);
            fd.totalmatrixdistr.setelement(i, j, block.totaldistr);
            fd.totalmatrixunc.setelement(i, j, block.totalunc);
            fd.weightmatrix.setelement(i, j, block.weight);
            fd.weightmatrixdistr.setelement(i, j, block.weightdistr);
            fd.weightmatrixunc.setelement(i, j, block.weightunc);
        }

    // Partition factors: the stores hold as many output slots as the largest of their present
    // number, the processes' functional flows and the slots the file uses.
    std::int32_t slots = processdata->maxfunctionalflows();
    for (const auto* list : {&m_file.tall1, &m_file.tall2, &m_file.hall1, &m_file.hall2, &m_file.iall1, &m_file.iall2})
        for (const FileFactor& f : *list) slots = std::max(slots, f.slot);
    allocation.ensureoutputslots(slots);
    const auto putfactors = [&](const std::vector<FileFactor>& list, Tnummatrix3& store,
                                const std::vector<std::int32_t>* rowmap, std::int32_t rowshift) {
        for (const FileFactor& f : list)
            store.setelement(static_cast<std::uint32_t>(rowmap ? through(*rowmap, f.row) : rowshift + f.row),
                             static_cast<std::uint32_t>(ps + f.process), static_cast<std::uint32_t>(f.slot), f.factor);
    };
    putfactors(m_file.tall1, allocation.tmatrixall1, &m_economicflows, 0);
    putfactors(m_file.tall2, allocation.tmatrixall2, &m_economicflows, 0);
    putfactors(m_file.hall1, allocation.hmatrixall1, nullptr, is);
    putfactors(m_file.hall2, allocation.hmatrixall2, nullptr, is);
    putfactors(m_file.iall1, allocation.imatrixall1, &m_environmentalflows, 0);
    putfactors(m_file.iall2, allocation.imatrixall2, &m_environmentalflows, 0);

    sumlanded(m_file.technology, {&pd.tmatrix, &pd.tmatrixdistr, &pd.tmatrixunc}, true, 'P', ps,
              {&m_file.tall1, &m_file.tall2}, {&allocation.tmatrixall1, &allocation.tmatrixall2});
    sumlanded(m_file.intervention, {&pd.imatrix, &pd.imatrixdistr, &pd.imatrixunc}, false, 'P', ps,
              {&m_file.iall1, &m_file.iall2}, {&allocation.imatrixall1, &allocation.imatrixall2});
    sumlanded(m_file.industrytable, {&id.hmatrix, &id.hmatrixdistr, &id.hmatrixunc}, true, 'I', is);
    sumlanded(m_file.industryintervention, {&id.imatrix, &id.imatrixdistr, &id.imatrixunc}, false, 'I', is);

    for (const FileDescription& d : m_file.descr1)
        allocation.descr1.setelement(static_cast<std::uint32_t>(ps + d.process), d.text);
    for (const FileDescription& d : m_file.descr2)
        allocation.descr2.setelement(static_cast<std::uint32_t>(ps + d.process), d.text);

    for (std::size_t k = 0; k < m_file.alternatives.size(); ++k) {
        const auto a = static_cast<std::uint32_t>(m_shift.alternatives) + static_cast<std::uint32_t>(k) + 1;
        // Amounts of flows that landed on one flow add up, as the entries of processes do.
        std::map<std::int32_t, std::vector<std::string>> summed;   // flow: the names of the file's flows
        for (const FileAmount& amount : m_file.alternatives[k].flows) {
            const std::int32_t flow = through(m_economicflows, amount.item);
            const auto i = static_cast<std::uint32_t>(flow);
            float value = amount.amount;
            if (m_economiclanded.contains(flow)) {
                std::vector<std::string>& names = summed[flow];
                if (!names.empty()) value += static_cast<float>(alternativedata->fmatrix.getelement(i, a));
                names.push_back(m_file.economicflows[static_cast<std::size_t>(amount.item - 1)].name);
            }
            alternativedata->fmatrix.setelement(i, a, value);
        }
        for (const auto& [flow, names] : summed)
            if (names.size() > 1)
                m_added.summed.push_back(alternatives->getlabel(static_cast<std::int32_t>(a)) + " " +
                                         alternatives->getname(static_cast<std::int32_t>(a)) + ": " +
                                         economicflows->getlabel(flow) + " " + economicflows->getfullname(flow) +
                                         " (" + joinednames(names) + ")");
        for (const FileAmount& amount : m_file.alternatives[k].industries)
            alternativedata->ymatrix.setelement(static_cast<std::uint32_t>(is + amount.item), a, amount.amount);
    }

    // A family whose weights are all zero weighs nothing.
    for (std::int32_t f = 1; f <= families->count; ++f) {
        bool weighs = false;
        if (static_cast<std::uint32_t>(f) <= fd.weightmatrix.usedrows)
            fd.weightmatrix.forEachInRow(static_cast<std::uint32_t>(f),
                                         [&](std::uint32_t, std::uint32_t, long double w) { weighs |= w != 0; });
        if (!weighs) families->items[static_cast<std::size_t>(f - 1)].withoutweighting = 1;
    }
}

void ProjectApply::putprojectlines()
{
    Tprojectdata& pd = *projectdata;
    if (m_append) {
        // A file before 3.2, or one whose cost unit was never set, names no unit to compare:
        // "was" with nothing after it would say nothing either.
        if (!m_file.costunit.empty() && m_file.costunit != pd.costunit)
            showinformation("Cost unit of appended project was " + m_file.costunit);
        return;
    }
    pd.project.description = m_file.description;
    pd.project.author = m_file.author;
    pd.project.date = m_file.date;
    if (m_file.layout.protection) {
        protection.editalternatives = m_file.editalternatives;
        protection.editprocesses = m_file.editprocesses;
        protection.editcategories = m_file.editcategories;
        protection.editfamilies = m_file.editfamilies;
        protection.edittotals = m_file.edittotals;
        protection.password = m_file.password;
    }
    if (m_file.editindustries) protection.editindustries = *m_file.editindustries;
    if (m_file.layout.protection) pd.defaultauthor = m_file.defaultauthor;
    pd.costunit = m_file.costunit;
    pd.financialeconomicflows = m_file.financialeconomicflows;
    pd.financialenvironmentalflows = m_file.financialenvironmentalflows;
    pd.financialalternatives = m_file.financialalternatives;
    pd.solutionmethod = m_file.solutionmethod;
    if (m_file.layout.blockflags) {
        pd.blockA11 = m_file.blockA11;
        pd.blockA12 = m_file.blockA12;
        pd.blockA21 = m_file.blockA21;
        pd.blockA22 = m_file.blockA22;
    }
    if (m_file.layout.inversionoptions) {
        pd.inversionmethod = m_file.inversionmethod;
        pd.pseudoinversionmethod = m_file.pseudoinversionmethod;
        pd.inversionprecision = m_file.inversionprecision;
    }
    if (m_file.layout.rescaling) pd.rescaling = m_file.rescaling;
    if (m_file.layout.completeness) {
        pd.completeness = m_file.completeness;
        pd.skipempty = m_file.skipempty;
    }
    pd.automaticcutoff = m_file.automaticcutoff;
    familydata->currentfamily = m_file.currentfamily;
}

void ProjectApply::apply()
{
    readsimplelists();
    // Appending, the flows come after the items, as their look-ups may add to the project.
    if (m_append) {
        putitems();
        putflows();
    } else {
        putflows();
        putitems();
    }
    putdata();
    putprojectlines();
}

MetaFileItems ProjectApply::taken() const
{
    MetaFileItems items;
    items.economicflows.assign(m_economicflows.begin() + (m_economicflows.empty() ? 0 : 1), m_economicflows.end());
    items.environmentalflows.assign(m_environmentalflows.begin() + (m_environmentalflows.empty() ? 0 : 1),
                                    m_environmentalflows.end());
    for (std::int32_t k = 1; k <= count(C::processes); ++k) items.processes.push_back(m_shift.processes + k);
    for (std::int32_t k = 1; k <= count(C::categories); ++k) items.categories.push_back(m_shift.categories + k);
    return items;
}

// ---------------------------------------------------------------------------------------------
// The meta-information file beside the project file.

// The names of the file's items, by which the meta-information file's items are checked; taken
// before the project takes the file's items.
MetaFileTarget metanames(const FileContents& file)
{
    MetaFileTarget target;
    for (const Teconomicflow& f : file.economicflows) target.economicnames.push_back(f.name);
    for (const Tenvironmentalflow& f : file.environmentalflows) target.environmentalnames.push_back(f.name);
    for (const Tprocess& p : file.processes) target.processnames.push_back(p.name);
    for (const Tcategory& c : file.categories) target.categorynames.push_back(c.name);
    return target;
}

// How many of the file's items carry an EcoSpold data-set number: a project that has them was
// saved by KAVLA with a meta-information file beside it.
std::int64_t datasetnumbers(const FileContents& file)
{
    const auto nonzero = [](const std::vector<std::int32_t>& numbers) {
        return std::count_if(numbers.begin(), numbers.end(), [](std::int32_t n) { return n != 0; });
    };
    return nonzero(file.economicnumbers) + nonzero(file.environmentalnumbers) + nonzero(file.processnumbers) +
           std::count_if(file.categories.begin(), file.categories.end(),
                         [](const Tcategory& c) { return c.number != 0; });
}

// The message of a meta-information file that should be beside the project file and is not.
std::string missingmetainformation(const std::string& side, const std::string& projectfile, std::int64_t numbered,
                                   bool append)
{
    namespace fs = std::filesystem;
    std::string text = "The meta-information file \"" + side + "\" is missing. The project file \"" +
                       fs::path(projectfile).filename().string() + "\" holds " + std::to_string(numbered) +
                       (numbered == 1 ? " item" : " items") +
                       " with an EcoSpold data-set number, and KAVLA saves such a project together with that "
                       "file: ";
    if (append)
        return text + "the appended items come without their meta-information.";
    return text + "the project opens without their meta-information (sources, persons, descriptions, pedigree "
                  "comments).\n\nIf the file was moved, or left behind when the project was copied, put it back "
                  "beside the project file and open the project again. A project last saved by another program has no "
                  "such file.";
}

std::string timetext(const struct timespec& time)
{
    std::tm local{};
    ::localtime_r(&time.tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Whether the meta-information file `side` of these `bytes` is to be read with `projectfile`: it
// was saved with the project file as that is now, or the user says to read it all the same. The
// stamp the file carries tells; a file written before stamps were is taken as saved with the
// project file unless it is the older of the two.
bool savedwithproject(std::string_view bytes, const std::string& side, const std::string& projectfile)
{
    namespace fs = std::filesystem;
    const std::string name = fs::path(side).filename().string();
    const std::string projectname = fs::path(projectfile).filename().string();
    const std::string ask = "\n\nRead it all the same? If not, the project opens without it, and the file stays as it "
                            "is until the project is saved here again.";
    std::optional<bool> saved;
    try {
        saved = savedwithprojectfile(bytes, projectfile);
    } catch (const std::exception&) {
        // The project file was read a moment ago: what cannot be read now is told by the times.
    }
    if (saved)
        return *saved ||
               askconfirmation("The meta-information file \"" + name + "\" was not saved with the project file \"" +
                               projectname +
                               "\" as it is now (the project was saved after it by another program, or the file was "
                               "put there afterwards), and it may no longer fit." +
                               ask);
    struct stat sideinfo {}, projectinfo {};
    const auto older = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
    };
    const timespec& sidetime = sideinfo.st_mtim;
    const timespec& projecttime = projectinfo.st_mtim;
    return !(::stat(side.c_str(), &sideinfo) == 0 && ::stat(projectfile.c_str(), &projectinfo) == 0 &&
             older(sidetime, projecttime)) ||
           askconfirmation("The meta-information file \"" + name + "\" is older than the project file \"" +
                           projectname + "\" (" + timetext(sidetime) + " against " + timetext(projecttime) +
                           "): it was not saved with the project file as it is now (the project was saved after it "
                           "by another program, or the file was put there afterwards), and it may no longer fit." +
                           ask);
}

// Reads the meta-information saved with `projectfile` into the project, which is in place:
// whatever the file holds, the project stays open, and the user is told what was not taken. A
// file not written with the project file as it is now (the project was saved since by another
// program, or the file was put there afterwards) is read only when the user says so.
// `numbered` items of the project file carry data-set numbers: where there are any, the file
// should be there, and its absence is told.
void readmetainformationbeside(const std::string& projectfile, const MetaFileTarget& target, std::int64_t numbered,
                               bool append)
{
    namespace fs = std::filesystem;
    const std::string side = metainformationfilename(projectfile);
    std::error_code ec;
    if (!fs::exists(side, ec)) {
        // Without numbers nothing says the project ever had one.
        if (numbered != 0)
            showinformation(missingmetainformation(fs::absolute(side).lexically_normal().string(), projectfile,
                                                   numbered, append));
        return;
    }
    const std::string name = fs::path(side).filename().string();
    std::string bytes;
    std::string failure;
    try {
        bytes = readwholefile(side);
    } catch (const EFileReadError& error) {
        failure = std::strerror(error.error);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        showinformation("The meta-information file \"" + name + "\" could not be read (" + failure +
                        "): the project opens without its meta-information.");
        return;
    }
    // Whether it is one at all comes first: another file of that name is not asked about.
    if (ismetainformationfile(bytes) && !savedwithproject(bytes, side, projectfile)) return;
    std::vector<std::string> nottaken;
    try {
        nottaken = applymetainformation(bytes, target);
    } catch (const std::exception& error) {
        nottaken.push_back(error.what());
    }
    if (nottaken.empty()) return;
    std::string text = "Of the meta-information file \"" + name + "\", KAVLA did not take:";
    for (std::size_t k = 0; k < nottaken.size() && k < 12; ++k) text += "\n- " + nottaken[k];
    if (nottaken.size() > 12) text += "\n- and " + std::to_string(nottaken.size() - 12) + " more";
    text += "\n\nThe project is open with the rest.";
    showinformation(text);
}

// ---------------------------------------------------------------------------------------------

// Processes `first`..last of the project that a partitioning shares out while the file holds none
// of its factors, and no basis computes them: such a process makes nothing in a calculation (an
// older version's file that kept the method of the second partitioning without its factors, or a
// file of another program). Told at Open, naming each, so that the failed calculation is not the
// first word of it.
std::string partitioningswithoutfactors(std::int32_t first)
{
    const auto computed = [](std::uint8_t basis) { return basis != basisnone && basis != basisflexible; };
    std::vector<std::int32_t> asking;
    for (std::int32_t p = first; p <= processes->count; ++p) {
        const Tprocess& process = processes->item(p);
        const std::uint8_t m = process.allocationmethod;
        if (m != allocationpartitioning1 && m != allocationpartitioning2) continue;
        if (computed(m == allocationpartitioning1 ? process.basis1 : process.basis2)) continue;
        const std::int32_t n = processdata->countfunctionalflows(p);
        if (n > 1 && static_cast<std::uint32_t>(n) <= outputslots) asking.push_back(p);
    }
    if (asking.empty()) return {};
    std::vector<bool> held(static_cast<std::size_t>(processes->count) + 1, false);
    for (const int w : {1, 2}) {
        const Tallocationdata::Stores set = allocationdata->stores(w);
        const std::uint8_t m = w == 1 ? allocationpartitioning1 : allocationpartitioning2;
        for (Tnummatrix3* store : {&set.economic, &set.industry, &set.environmental})
            store->forEachEntry([&](std::uint32_t, std::uint32_t p, std::uint32_t, long double x) {
                if (x != 0 && p < held.size() && processes->item(static_cast<std::int32_t>(p)).allocationmethod == m)
                    held[p] = true;
            });
    }
    std::vector<std::string> named;
    for (const std::int32_t p : asking) {
        if (held[static_cast<std::size_t>(p)]) continue;
        std::string method;
        getmethodname(processes->item(p).allocationmethod, method);
        named.push_back(processes->getlabel(p) + " " + processes->getfullname(p) + " (" + method + ")");
    }
    if (named.empty()) return {};
    std::string text = named.size() == 1 ? "A process is shared out by a partitioning of which the file holds no factors:"
                                         : std::to_string(named.size()) +
                                               " processes are shared out by a partitioning of which the file holds no "
                                               "factors:";
    for (std::size_t k = 0; k < named.size() && k < 12; ++k) text += "\n- " + named[k];
    if (named.size() > 12) text += "\n- and " + std::to_string(named.size() - 12) + " more";
    return text + "\n\nSuch a process makes nothing in a calculation: the normal inverse cannot solve a system that "
                  "holds it, and the pseudo-inverse (or \"Try both\") solves the alternatives that do not need it and "
                  "says which demands it leaves unmet. Give it its factors (Allocation window), or choose another "
                  "principle.";
}

std::vector<std::string> appendreport(const Added& added)
{
    std::vector<std::string> lines;
    const auto line = [&lines](std::int32_t n, const char* what) {
        if (n != 0) lines.push_back(std::to_string(n) + what);
    };
    line(added.alternatives, " new alternatives");
    line(added.processes, " new processes");
    line(added.categories, " new categories");
    line(added.totals, " new totals");
    line(added.families, " new families");
    line(added.economicflows, " new economic flows");
    line(added.environmentalflows, " new environmental flows");
    line(added.units, " new units");
    line(added.klasses, " new classes");
    line(added.compartments, " new compartments");
    line(added.regions, " new regions");
    line(added.attributes, " new attributes");
    if (!added.summed.empty()) {
        // A database appended to itself can give hundreds: the first few say what happened.
        constexpr std::size_t shown = 20;
        lines.emplace_back();
        lines.push_back("Entries of flows of the file that landed on one flow of the project, summed: " +
                        std::to_string(added.summed.size()));
        for (std::size_t k = 0; k < added.summed.size() && k < shown; ++k) lines.push_back("- " + added.summed[k]);
        if (added.summed.size() > shown) lines.push_back("- and " + std::to_string(added.summed.size() - shown) + " more");
    }
    return lines;
}

std::string cannotopen(const std::string& filename) { return "Can not open file \"" + filename + "\""; }

// The reader proper. `open` gives the file's lines, or raises EFileError when it cannot.
// `applied` becomes true once the file's project is in place, before the closing reports.
// `beside`: the file is on disk, with the meta-information file that may lie beside it.
void readfile(const std::string& filename, bool append, const std::function<FileLines()>& open, bool& applied,
              bool beside)
{
    ProgressTask task("Status: opening file");
    task->noticeflags = programsettings->noticeflags;
    task->noticedelay = noticedelayforlevel(programsettings->longtasknotice);
    task->startsteps(14);
    const auto stage = [&task](const char* text) {
        task->step();
        task->setmessage(text);
    };

    std::optional<FileParser> opened;
    try {
        opened.emplace(open(), stage, [](const std::string& text) { showwarning(text); });
    } catch (const std::exception& error) {
        // Nothing of the file was taken: the open project stays as it is.
        showinformation(cannotopen(filename) + "\n" + error.what());
        return;
    } catch (const ReadFault& fault) {
        showinformation(cannotopen(filename) + "\n" + fault.detail);
        return;
    }
    FileParser& parser = *opened;
    FileContents file;
    try {
        parser.readfirstline();
    } catch (const HeaderFault& fault) {
        showinformation(fault.message);
        return;
    } catch (const ReadFault& fault) {
        showinformation(cannotopen(filename) + "\n" + fault.detail);
        return;
    }

    // From here a failure of an open leaves a new, empty project with no file name, so that
    // Save cannot put a partial project over the intact file; a failed append leaves the
    // project as it was.
    const auto failed = [&](const std::string& message, const AppendUndo* undo) {
        if (undo)
            undo->undo();
        else
            projectdata->newproject();
        showinformation(message);
    };
    try {
        file = parser.readrest();
    } catch (const SeparatorFault& fault) {
        if (!append) projectdata->newproject();
        showinformation("invalid separator: " + fault.line);
        return;
    } catch (const ReadFault& fault) {
        if (!append) projectdata->newproject();
        showinformation(cannotopen(filename) + "\n" + fault.detail);
        return;
    } catch (const std::exception& error) {
        // Whatever else stops the reading (memory, the progress window) is told the same way.
        if (!append) projectdata->newproject();
        showinformation(cannotopen(filename) + "\n" + error.what());
        return;
    }

    std::optional<AppendUndo> undo;
    if (append) undo.emplace();
    const bool modified = append ? status->modified : false;
    MetaFileTarget meta;
    if (beside) {
        meta = metanames(file);
        if (append) {
            meta.residenteconomicflows = economicflows->count;
            meta.residentenvironmentalflows = environmentalflows->count;
        }
    }
    ProjectApply apply(file, undo ? &*undo : nullptr);
    const std::int32_t firstprocess = append ? processes->count + 1 : 1;
    try {
        if (!append) {
            projectdata->newproject();
            Tproject& project = projectdata->project;
            project.name = std::filesystem::path(filename).filename().string();
            project.filename = filename;
            project.savedon = savedontext(filename);
            project.version = std::string(projectversiontext(file.layout.version));
            status->backupfilename = backupfilenamefor(filename);
            programsettings->lastproject = filename;
        }
        apply.apply();
    } catch (const std::exception& error) {
        failed(cannotopen(filename) + "\n" + error.what(), undo ? &*undo : nullptr);
        return;
    }
    if (beside) {
        meta.taken = apply.taken();
        readmetainformationbeside(filename, meta, datasetnumbers(file), append);
    }
    status->modified = modified;
    applied = true;
    stage("Status: closing file");
    // Results of the project as it was describe it no longer.
    resetcalculation();

    if (file.surplusdetails != 0)
        showinformation("Surplus allocation details ignored: " + std::to_string(file.surplusdetails));
    if (file.substitutiondetails != 0)
        showinformation("Substitution allocation details ignored: " + std::to_string(file.substitutiondetails));
    if (const std::string factorless = partitioningswithoutfactors(firstprocess); !factorless.empty())
        showwarning(factorless);
    if (append) {
        if (processes->count >= 1 && industries->count >= 1)
            projectdata->blockA11 = projectdata->blockA12 = projectdata->blockA21 = projectdata->blockA22 = true;
        ui().showtext(formcaption("Memo"), appendreport(apply.added()));
    }
    prog.addrecentdocument(filename);
    task.finish();
}

// Nothing is raised to the caller, not even by the progress window or the report at the end.
bool readwith(const std::string& filename, bool append, const std::function<FileLines()>& open, bool beside)
{
    const BusyScope busy;   // also through the failure message, while the project is a new one
    bool applied = false;
    try {
        readfile(filename, append, open, applied, beside);
    } catch (const std::exception& error) {
        showinformation(cannotopen(filename) + "\n" + error.what());
    }
    return applied;
}

}  // namespace

bool readproject(const std::string& filename, bool append)
{
    return readwith(filename, append, [&filename]() {
        // Why the file cannot be read, in the system's words, as a failed save says it.
        std::FILE* handle = std::fopen(filename.c_str(), "rb");
        if (!handle) throw EFileError(std::strerror(errno));
        struct stat about {};
        if (::fstat(::fileno(handle), &about) != 0 || !S_ISREG(about.st_mode)) {
            std::fclose(handle);
            throw EFileError(S_ISDIR(about.st_mode) ? std::strerror(EISDIR) : io_error_text(100));
        }
        return FileLines(handle, static_cast<std::uint64_t>(about.st_size));
    }, true);
}

bool readprojectbytes(std::string_view bytes, const std::string& filename, bool append)
{
    return readwith(filename, append, [bytes]() { return FileLines(bytes); }, false);
}
