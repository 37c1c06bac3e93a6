/*
 * Finds import files regardless of letter case and turns their bytes into UTF-8 text, whole or in
 * pieces. The look-ups make a path of the folder text and go through its entries in name order.
 * TextFileStream, once opened, carries unconverted bytes in m_raw and converted text in m_text,
 * with m_given marking how much of that text was handed out. LineStream pulls blocks from a source
 * function and cuts them into lines by the rules LineCursor applies to text held whole.
 */
#include "exchange/importfiles.h"

#include "exchange/importrun.h"
#include "model/settings.h"
#include "toolkit/fileio.h"
#include "toolkit/fileroutines.h"
#include "toolkit/prog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters alone: names that differ in the case of an accented letter do not match.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalignorecase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) == lower(y); });
}

// The names of the folder's entries, sorted; empty when it cannot be listed.
std::vector<fs::path> sortedentries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    // The error code overloads keep a missing folder from throwing; if a later step fails, the
    // entries gathered so far are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return entries;
}

}  // namespace

fs::path importfolder(const std::string& folder)
{
    std::string text = folder;
    // On a POSIX system a folder written with backslashes would otherwise be one single name.
    std::replace(text.begin(), text.end(), '\\', '/');
    return fs::path(text);
}

fs::path findignorecase(const std::string& folder, const std::string& name)
{
    const fs::path base = importfolder(folder);
    std::error_code ec;
    // The exact name wins, even when an entry differing only in case sorts before it.
    if (fs::exists(base / name, ec)) return base / name;
    for (const fs::path& entry : sortedentries(base))
        if (equalignorecase(entry.filename().string(), name)) return entry;
    // Without a match the caller still gets a path, so a result does not prove that the file
    // exists.
    return base / name;
}

fs::path programfile(const std::string& name)
{
    const fs::path folder = fs::path(settingsprog().exename).parent_path();
    // A program name without a folder part has an empty parent path; the current folder stands in
    // for it.
    return findignorecase(folder.empty() ? std::string(1, '.') : folder.string(), name);
}

std::vector<std::string> listfiles(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    for (const fs::path& entry : sortedentries(importfolder(folder))) {
        std::error_code ec;
        if (!fs::is_regular_file(entry, ec)) continue;
        // The extension is compared with its dot, so callers pass ".xml" rather than "xml".
        if (equalignorecase(entry.extension().string(), extension)) files.push_back(entry.string());
    }
    return files;
}

std::string filelisttext(const std::vector<std::string>& files)
{
    // A single name goes unquoted, and parsefilelist takes it back whole, inner spaces included.
    if (files.size() == 1) return files.front();
    std::string text;
    for (const std::string& name : files) {
        if (!text.empty()) text += ' ';
        text += '"' + name + '"';
    }
    return text;
}

std::vector<std::string> parsefilelist(const std::string& text)
{
    std::vector<std::string> files;
    // One quote anywhere makes this a quoted list, and text outside the quotes is ignored. In "a"
    // "b" the first name closes at position 2, the search resumes at 3 and finds the next quote at
    // 4. A quote left open takes the rest of the text.
    if (text.find('"') != std::string::npos) {
        std::size_t pos = 0;
        while ((pos = text.find('"', pos)) != std::string::npos) {
            const std::size_t end = text.find('"', pos + 1);
            const std::string name = text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
            if (!name.empty()) files.push_back(name);
            if (end == std::string::npos) break;
            pos = end + 1;
        }
        return files;
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return files;
    files.push_back(text.substr(first, text.find_last_not_of(' ') - first + 1));
    return files;
}

std::optional<std::string> readtextfile(const std::string& filename)
{
    std::string bytes;
    try {
        bytes = readwholefile(filename);
    } catch (const EFileReadError& e) {
        // A folder is a file that cannot be opened as text.
        if (!e.opened || e.error == EISDIR) return std::nullopt;
        // The file was opened but reading it failed, which must not pass for a file that is not
        // there.
        throw ECannotReadImport(filename, std::strerror(e.error));
    }
    std::string text = file_text_to_utf8(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

TextFileStream::~TextFileStream()
{
    if (m_fd >= 0) fileio::close(m_fd);
}

bool TextFileStream::open(const std::string& filename)
{
    m_filename = filename;
    m_fd = fileio::open(filename, O_RDONLY);
    if (m_fd < 0) return false;
    struct stat info {};
    // A folder can be opened read-only on POSIX systems, so a valid descriptor alone does not
    // prove a readable file.
    if (::fstat(m_fd, &info) == 0 && !S_ISDIR(info.st_mode)) return true;
    fileio::close(m_fd);
    m_fd = -1;
    return false;
}

namespace {

// Where the bytes stop that can be made text now: before a character whose bytes have not all
// come yet (a lead byte is never part of another character, so the whole file's text would
// begin a character there too).
std::size_t completeprefix(std::string_view bytes)
{
    // Three bytes back are enough, as an unfinished four-byte character has at most three here.
    // For a tail of E2 82, the 82 is skipped and E2, at back 2, announces three bytes, so the
    // prefix stops two bytes short; once AC follows, all is ready.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c < 0x80) break;
        if (c < 0xC0) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

}  // namespace

std::size_t TextFileStream::readfile(char* into, std::size_t size)
{
    // A stream without a descriptor reads as ended, not as failed.
    const ssize_t n = m_fd < 0 ? 0 : fileio::read(m_fd, into, size);
    if (n < 0) {
        // Kept before the close, which may overwrite errno.
        const int error = errno;
        fileio::close(m_fd);
        m_fd = -1;
        throw ECannotReadImport(m_filename, std::strerror(error));
    }
    if (n == 0) {
        m_ended = true;
        // The descriptor is given up first, so that a throw here does not let the destructor close
        // it again.
        const int fd = std::exchange(m_fd, -1);
        if (fd >= 0 && fileio::close(fd) != 0) throw ECannotReadImport(m_filename, std::strerror(errno));
    }
    return static_cast<std::size_t>(n);
}

bool TextFileStream::refill()
{
    // At the start this also waits for three bytes of text, since fewer can not show whether a
    // byte order mark leads the file.
    while (m_given == m_text.size() || (!m_started && m_text.size() < 3 && !m_ended)) {
        if (m_given == m_text.size()) {
            m_text.clear();
            m_given = 0;
        }
        if (m_ended) return false;
        // Little at first, as most files are small, then more.
        const std::size_t block = m_block;
        if (m_buffersize < block) {
            m_buffer.reset(new char[block]);
            m_buffersize = block;
        }
        const std::size_t n = readfile(m_buffer.get(), block);
        // A read that came back short (a small file, its end) asks for no larger buffer.
        if (n == block) m_block = std::min(block * 2, std::size_t{1} << 18);
        // Most reads carry no piece of a character from the one before: they are made text
        // straight from the buffer.
        std::string_view bytes(m_buffer.get(), n);
        if (!m_raw.empty()) {
            m_raw.append(bytes);
            bytes = m_raw;
        }
        // At the end of the file nothing can complete a cut character any more, so the remainder
        // is converted as it stands.
        const std::size_t ready = n == 0 ? bytes.size() : completeprefix(bytes);
        append_file_text_to_utf8(m_text, bytes.substr(0, ready));
        // The view may point into m_raw itself, so the remainder is copied out before m_raw is
        // replaced.
        m_raw = std::string(bytes.substr(ready));
    }
    if (!m_started) {
        m_started = true;
        if (std::string_view(m_text).substr(m_given).starts_with("\xEF\xBB\xBF")) m_given += 3;
        if (m_given == m_text.size()) return refill();
    }
    return true;
}

std::size_t TextFileStream::read(char* into, std::size_t size)
{
    // Waiting text or a carried remainder has to go out first, or the pieces would change order.
    if (m_given == m_text.size() && m_raw.empty() && !m_ended && size >= 4) {
        // The usual piece, plain UTF-8, is read straight into the caller's room and checked
        // there: no buffer of the stream's own, no copy.
        const std::size_t n = readfile(into, size);
        if (n == 0) return 0;
        std::size_t bom = 0;
        // After a first read of one or two bytes m_started stays false, and refill looks for the
        // mark once more has come.
        if (!m_started && n >= 3) {
            m_started = true;
            if (std::string_view(into, 3) == "\xEF\xBB\xBF") bom = 3;
        }
        const std::string_view bytes(into + bom, n - bom);
        const std::size_t ready = completeprefix(bytes);
        if (m_started && ready > 0 && valid_utf8_length(bytes.substr(0, ready)) == ready) {
            // A character cut by the end of the read waits for the rest of its bytes.
            m_raw.assign(bytes.substr(ready));
            // The ranges overlap, hence memmove: of 10 plain ASCII bytes read behind a mark
            // included in that count, 7 slide to the front.
            if (bom > 0) std::memmove(into, into + bom, ready);
            return ready;
        }
        // Anything else is made text as a read into the stream's own buffer would be.
        m_raw.assign(bytes);
    }
    if (m_given == m_text.size() && !refill()) return 0;
    // A small size may cut a character; its other bytes follow with the next call.
    const std::size_t n = std::min(size, m_text.size() - m_given);
    std::memcpy(into, m_text.data() + m_given, n);
    m_given += n;
    return n;
}

bool LineCursor::next(std::string_view& line)
{
    // A line end that closes the text opens no further line: "a\n" gives one line, "a\n\nb" three.
    if (m_pos >= m_text.size()) return false;
    const std::size_t end = m_text.find_first_of("\r\n", m_pos);
    if (end == std::string_view::npos) {
        line = m_text.substr(m_pos);
        m_pos = m_text.size();
    } else {
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1);
    }
    ++m_line;
    return true;
}

bool LineStream::more()
{
    if (m_ended) return false;
    // Drops what was handed out and shifts the rest to the front, so a line from an earlier next
    // is no longer valid after this.
    m_text.erase(0, m_pos);
    m_pos = 0;
    const std::size_t block = m_block;
    m_block = std::min(m_block * 2, std::size_t{1} << 16);
    const std::size_t had = m_text.size();
    m_text.resize(had + block);
    const std::size_t n = m_source(m_text.data() + had, block);
    m_text.resize(had + n);
    m_pulled += n;
    if (n == 0) m_ended = true;
    return n > 0;
}

bool LineStream::next(std::string_view& line)
{
    std::size_t end = std::string::npos;
    std::size_t from = m_pos;
    for (;;) {
        end = m_text.find_first_of("\r\n", from);
        // A CR at the end of what is at hand may be the first half of a CR LF.
        if (end != std::string::npos && !(m_text[end] == '\r' && end + 1 == m_text.size() && !m_ended)) break;
        // Held relative to m_pos, because more shifts the text. With "abc\r" at hand it is 3; when
        // "\ndef" arrives, the search meets the CR again, sees the LF and steps over both.
        const std::size_t searched = (end == std::string::npos ? m_text.size() : end) - m_pos;
        if (!more()) {
            // The source has ended, so a final CR now counts as a line end by itself.
            end = m_text.find_first_of("\r\n", m_pos);
            break;
        }
        from = m_pos + searched;
    }
    if (m_pos >= m_text.size()) return false;
    if (end == std::string::npos) {
        line = std::string_view(m_text).substr(m_pos);
        m_pos = m_text.size();
    } else {
        line = std::string_view(m_text).substr(m_pos, end - m_pos);
        m_pos = end + (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1);
    }
    ++m_line;
    return true;
}

// Counts by running the cursor, so the number agrees with the lines it gives: 0 for empty text, 2
// for "a\nb\n".
std::size_t countlines(std::string_view text)
{
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line)) {
    }
    return cursor.linenumber();
}

TabCells::TabCells(std::string_view line)
{
    std::size_t pos = 0;
    // Each tab adds a cell, empty ones included: "a\t\tb" gives three, and an empty line gives one
    // empty cell.
    while (true) {
        const std::size_t tab = line.find('\t', pos);
        m_cells.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos) break;
        pos = tab + 1;
    }
}
