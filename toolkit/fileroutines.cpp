/*
 * Turns the bytes of text files into UTF-8, cuts and counts lines, copies files, counts directory
 * entries and translates errno values into numbered error texts. Conversion alternates between two
 * steps: measure the longest valid UTF-8 run and append it unchanged, then convert the single byte
 * that stopped it from Windows-1252. The stream reader first joins its lines with plain line feeds
 * and then sends the result through that conversion. Failures are reported in different ways: the
 * line counter returns -1, the directory counter returns 0, and the copy raises EFileError.
 */
#include "toolkit/fileroutines.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fnmatch.h>
#include <istream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace {
// Windows-1252 at 0x80..0x9F; the five unassigned bytes keep their C1 code points.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, enough for code points up to 0xFFFF; the table's largest value is
// 0x2122. For example 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
std::size_t utf8_sequence(std::string_view s, std::size_t at)
{
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte
    // The lead bytes C0, C1 and F5 to FF match no case below and give 0. The narrowed second-byte
    // ranges shut out overlong forms after E0 and F0, and code points above 0x10FFFF after F4.
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;   // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the continuation bytes are read. A sequence cut off by the end of the text
    // counts as invalid, so its bytes are then converted one by one.
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void raise_open_failure(int errnum)
{
    throw EFileError(io_error_text(io_result_code(errnum)));
}
}  // namespace

std::string file_text_to_utf8(std::string_view bytes)
{
    std::string text;
    // Most text is UTF-8 as it stands and comes out the same length: one allocation.
    text.reserve(bytes.size());
    append_file_text_to_utf8(text, bytes);
    return text;
}

// Returns the index of the first byte that starts no valid sequence, or the full size when there
// is none.
std::size_t valid_utf8_length(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII, most of any file, is passed eight bytes at a time.
        std::uint64_t eight = 0;
        if (i + sizeof eight <= bytes.size()) {
            std::memcpy(&eight, bytes.data() + i, sizeof eight);
            // The mask picks the top bit of each of the eight bytes, so zero means all are ASCII,
            // whatever the byte order of the machine. Otherwise the loop moves on by one character
            // and tries eight bytes again from there.
            if ((eight & 0x8080808080808080ULL) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const std::size_t n = utf8_sequence(bytes, i);
        if (n == 0) break;
        i += n;
    }
    return i;
}

void append_file_text_to_utf8(std::string& out, std::string_view bytes)
{
    // Valid UTF-8 (the usual case: all of it) is appended run by run as it stands; only a byte
    // that starts no character of it is taken for Windows-1252.
    std::size_t i = 0;
    while (true) {
        const std::size_t run = valid_utf8_length(bytes.substr(i));
        out.append(bytes.substr(i, run));
        i += run;
        if (i == bytes.size()) return;
        // This byte is at least 0x80, since ASCII always counts as valid, so the table index stays
        // within 0 to 31. From 0xA0 on, Windows-1252 equals the code point: a lone E9 becomes C3
        // A9. Only one byte is consumed before UTF-8 is tried again.
        const auto c = static_cast<unsigned char>(bytes[i++]);
        append_utf8(out, c < 0xA0 ? cp1252_high[c - 0x80] : c);
    }
}

// Returns a view into `text` without its line end and moves `pos` behind it. For "a\r\nb" the
// calls give "a" with pos 3, then "b" with pos 4. At the end of the text it returns an empty line
// and pos stays, so callers must loop on pos < size. One carriage return is dropped, also on a
// last line without a line feed.
std::string_view cut_line(std::string_view text, std::size_t& pos)
{
    const std::size_t begin = pos;
    std::size_t end = text.find('\n', begin);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    return text.substr(begin, end - begin);
}

std::size_t count_line_breaks(std::string_view text)
{
    std::size_t breaks = 0;
    for (auto at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++breaks;
    return breaks;
}

void readtextline(std::istream& file, std::string& line)
{
    // getline leaves the string untouched when the stream has already failed or ended, so without
    // this the previous line would seem to be read again.
    line.clear();
    std::getline(file, line, '\r');
}

// Replaces `text` with the rest of the stream. The break after the last line is dropped:
// "a\r\nb\r\n" gives "a\nb".
void readremainingtext(std::istream& file, std::string& text)
{
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string joined;
    joined.reserve(bytes.size());
    // The line breaks stay: inside XML they belong to texts (a multi-line description), and
    // joining lines without them would run the words of two lines together.
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (pos > 0) joined += '\n';
        joined.append(cut_line(bytes, pos));
    }
    text = file_text_to_utf8(joined);
}

// Counts an unfinished last line too: "a\nb" gives 2. `last` starts as a line feed so that an
// empty file gives 0, and it carries the final byte from one block to the next.
int counttextlines(const std::string& filename)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filename.c_str(), "rb"));
    if (!file) return -1;
    int lines = 0;
    int last = '\n';
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        for (std::size_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') ++lines;
        last = static_cast<unsigned char>(buffer[n - 1]);
    }
    if (last != '\n') ++lines;
    return lines;
}

void filecopy(const std::string& source, const std::string& destination)
{
    {
        // Opened only to learn whether the source can be read, so that this failure raises the
        // numbered text; the inner block closes it before the copy starts.
        std::unique_ptr<std::FILE, FileCloser> probe(std::fopen(source.c_str(), "rb"));
        if (!probe) raise_open_failure(errno);
    }
    copy_file_atomically(source, destination);
}

int countfiles(const std::string& pattern, int attributes)
{
    const std::filesystem::path path(pattern);
    std::string glob = path.filename().string();
    // fnmatch would demand a real dot for "*.*", leaving out names without an extension.
    if (glob == "*.*") glob = "*";
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        // Needed because "*" also matches a leading dot when fnmatch is called without FNM_PERIOD.
        // The attributes only add hidden entries and folders; ordinary files count regardless.
        if (name[0] == '.' && !(attributes & fileattr_hidden)) continue;
        struct stat info {};
        // stat follows symbolic links, so a link to a folder counts as a folder, while an entry
        // that stat cannot resolve counts as a file.
        const bool is_folder = ::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (is_folder && !(attributes & fileattr_directory)) continue;
        ++count;
    }
    return count;
}

// Several permission-like errors share code 5, and values not listed pass through unchanged. A
// missing file gives 2, which io_error_text renders as "Unspecified error (2)".
int io_result_code(int errnum)
{
    switch (errnum) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    default: return errnum;
    }
}

std::string io_error_text(int code)
{
    switch (code) {
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    default: return "Unspecified error (" + std::to_string(code) + ")";
    }
}
