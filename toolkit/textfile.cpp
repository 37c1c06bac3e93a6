#include "toolkit/textfile.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/fileroutines.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr std::size_t max_word_length = 64;
constexpr std::size_t real_form_width = 23;
constexpr int real_form_digits = 15;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

[[noreturn]] void raise_open_failure(int errnum)
{
    throw EFileError(io_error_text(io_result_code(errnum)));
}

// The same text for a file to be written, with the system's code that says why.
[[noreturn]] void raise_create_failure(int errnum)
{
    throw EFileWriteError(io_error_text(io_result_code(errnum)), errnum);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view upper)
{
    if (a.size() != upper.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != upper[i]) return false;
    }
    return true;
}

// A number line: either written form with ".", or the words the writer uses for infinite and
// not-a-number values.
std::optional<float> parse_line_number(std::string_view text)
{
    if (const std::optional<float> value = parse_num(text, '.')) return value;
    std::string_view word = trimmed(text);
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    if (equals_ignoring_case(word, "INF"))
        return negative ? -HUGE_VALF : HUGE_VALF;
    if (equals_ignoring_case(word, "NAN")) return std::nanf("");
    return std::nullopt;
}

std::optional<std::int32_t> parse_line_int(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string invalid_int_text(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::string right_aligned(std::string_view word)
{
    return std::string(real_form_width - word.size(), ' ') + std::string(word);
}

// The 23-character real form: sign or blank, d.dddddddddddddd, "E", sign, four digits.
std::string real_form(float x)
{
    const RoundedDigits rounded = round_significant(x, real_form_digits);
    std::string text(1, x < 0 ? '-' : ' ');
    text += rounded.digits[0];
    text += '.';
    text.append(rounded.digits, 1);
    text += 'E';
    text += rounded.exponent < 0 ? '-' : '+';
    const std::string exponent = std::to_string(std::abs(rounded.exponent));
    text.append(4 - exponent.size(), '0');
    text += exponent;
    return text;
}
}  // namespace

Ttextfile Ttextfile::createreader(const std::string& filename) { return Ttextfile(filename, reading, 0); }

Ttextfile Ttextfile::createinmemory(const std::string& filename)
{
    return Ttextfile(filename, inmemory, 0);
}

Ttextfile Ttextfile::createreaderfrom(const std::string& filename, std::string bytes, bool inmemory)
{
    return Ttextfile(filename, std::move(bytes), inmemory);
}

Ttextfile::Ttextfile(const std::string& filename, std::string bytes, bool inmemory)
    : m_filename(filename), m_data(std::move(bytes))
{
    take_bytes(inmemory);
}

Ttextfile Ttextfile::createwriter(const std::string& filename) { return Ttextfile(filename, writing, 0); }

Ttextfile Ttextfile::createwriterwithbackup(const std::string& filename, int options)
{
    return Ttextfile(filename, writing, options);
}

Ttextfile::Ttextfile(const std::string& filename, Mode mode, int options)
{
    if (filename.empty()) throw EFileError(io_error_text(102));
    m_filename = fs::absolute(filename).lexically_normal().string();
    try {
        if (mode == writing)
            open_for_writing(options);
        else if (mode != closed)
            open_for_reading(mode == inmemory);
    } catch (...) {
        // The object never comes to life, so its destructor cannot remove the copy.
        if (!m_safetycopy.empty()) std::remove(m_safetycopy.c_str());
        throw;
    }
}

Ttextfile::~Ttextfile()
{
    m_writer.reset();
    if (!m_safetycopy.empty()) std::remove(m_safetycopy.c_str());
    m_mode = destroyed;
}

void Ttextfile::require(Mode a, Mode b) const
{
    if (m_mode != a && m_mode != b) throw EFileError();
}

void Ttextfile::open_for_reading(bool into_memory)
{
    std::FILE* file = std::fopen(m_filename.c_str(), "rb");
    if (!file) raise_open_failure(errno);
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        raise_open_failure(EISDIR);
    }
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) m_data.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw EFileError(io_error_text(100));
    take_bytes(into_memory);
}

void Ttextfile::take_bytes(bool into_memory)
{
    if (m_data.starts_with(byte_order_mark)) m_start = byte_order_mark.size();
    m_pos = m_start;
    if (!into_memory) {
        m_mode = reading;
        return;
    }
    m_mode = inmemory;
    if (m_pos == m_data.size()) {   // an empty file is one empty line
        m_data.clear();
        m_lines.emplace_back(0, 0);
        return;
    }
    // The whole text converted at once gives every line as its own conversion would: no byte of
    // a line end is part of a longer character, and no converted character holds one. One text
    // and the places of its lines, not a text per line.
    m_data = file_text_to_utf8(std::string_view(m_data).substr(m_pos));
    m_lines.reserve(count_line_breaks(m_data) + 1);
    for (std::size_t pos = 0; pos < m_data.size();) {
        const std::size_t begin = pos;
        m_lines.emplace_back(begin, cut_line(m_data, pos).size());
    }
}

void Ttextfile::open_for_writing(int options)
{
    std::string target = m_filename;
    std::error_code ignored;
    // Through a link the file it names is replaced, not the link.
    if (fs::is_symlink(target, ignored)) {
        const fs::path real = fs::canonical(target, ignored);
        if (!ignored) target = real.string();
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        raise_create_failure(S_ISDIR(old.st_mode) ? EISDIR : errno);
    const fs::path path(target);
    const std::string folder = path.parent_path().string();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) raise_create_failure(errno);

    // Both copies are made from the old file, which stays in place until close().
    const auto keep_old = [&](const std::string& copy) {
        if (exists) {
            keep_file_as(target, copy);
        } else if (std::remove(copy.c_str()) != 0 && errno != ENOENT) {
            raise_create_failure(errno);
        }
    };
    const std::string name = path.filename().string();
    if (options & textfile_safety_copy) {
        const std::string safety = (path.parent_path() / ("$$$" + name)).string();
        keep_old(safety);
        if (exists) m_safetycopy = safety;
    }
    if (options & textfile_backup) keep_old((path.parent_path() / ("Backup of " + name)).string());

    m_writer = std::make_unique<AtomicFileWriter>(target);
    m_mode = writing;
}

void Ttextfile::nextfileline(std::string& line)
{
    line.clear();
    if (m_pos >= m_data.size()) return;
    ++m_fileline;
    append_file_text_to_utf8(line, cut_line(m_data, m_pos));
}

std::optional<std::string_view> Ttextfile::nextmemoryline()
{
    if (m_next >= m_lines.size()) return std::nullopt;
    const auto [begin, length] = m_lines[m_next++];
    return std::string_view(m_data).substr(begin, length);
}

void Ttextfile::skipfileline()
{
    if (m_pos >= m_data.size()) return;
    ++m_fileline;
    cut_line(m_data, m_pos);
}

// The next word of a number line: line ends and blanks before it are skipped, and the rest of
// its line after it. Empty at the end of the file; `line` is the word's line in the file. The
// word lies in m_data and holds no line end, so skipping the rest leaves it in place.
std::string_view Ttextfile::nextword(std::uint32_t& line)
{
    while (m_pos < m_data.size() && static_cast<unsigned char>(m_data[m_pos]) <= ' ') {
        if (m_data[m_pos] == '\n') ++m_fileline;
        ++m_pos;
    }
    line = m_fileline;
    const std::size_t begin = m_pos;
    while (m_pos < m_data.size() && static_cast<unsigned char>(m_data[m_pos]) > ' ') ++m_pos;
    const std::string_view word = std::string_view(m_data).substr(begin, m_pos - begin);
    skipfileline();
    return word;
}

template <class Value, class Parse>
void Ttextfile::readvalue(Value& out, Parse parse, std::string (*invalid)(std::string_view))
{
    require(reading, inmemory);
    ++m_counter;
    if (m_mode == reading) {
        std::uint32_t line = 0;
        const std::string_view word = nextword(line);
        if (word.empty()) {
            out = 0;
            return;
        }
        const auto value = word.size() <= max_word_length ? parse(word) : std::nullopt;
        if (!value)
            throw EFileError("Invalid numeric input '" + std::string(word) + "' in line " + std::to_string(line));
        out = *value;
        return;
    }
    const std::optional<std::string_view> text = nextmemoryline();
    if (!text) throw ERangeError();
    const auto value = parse(*text);
    if (!value) throw EConvertError(invalid(*text));
    out = *value;
}

void Ttextfile::readnum(float& x) { readvalue(x, parse_line_number, invalid_num_text); }

void Ttextfile::readint(std::int32_t& n) { readvalue(n, parse_line_int, invalid_int_text); }

void Ttextfile::readstring(std::string& s)
{
    require(reading, inmemory);
    ++m_counter;
    if (m_mode == reading) {
        nextfileline(s);
        return;
    }
    const std::optional<std::string_view> text = nextmemoryline();
    if (text)
        s.assign(*text);
    else
        s.clear();
}

void Ttextfile::readboolean(bool& b)
{
    require(reading, inmemory);
    ++m_counter;
    if (m_mode == reading) {
        std::string line;
        nextfileline(line);
        b = strtoboolean(line);
        return;
    }
    const std::optional<std::string_view> text = nextmemoryline();
    if (!text) throw ERangeError();
    b = strtoboolean(*text);
}

void Ttextfile::skipto(const std::string& key)
{
    require(reading, inmemory);
    m_counter = 0;
    if (m_mode == reading) {
        m_pos = m_start;
        m_fileline = 1;
        // One text serves every line compared: a long file costs no allocation per line.
        std::string line;
        while (m_pos < m_data.size()) {
            ++m_counter;
            nextfileline(line);
            if (line == key) return;
        }
        return;
    }
    m_next = 0;
    while (const std::optional<std::string_view> line = nextmemoryline()) {
        ++m_counter;
        if (*line == key) return;
    }
}

bool Ttextfile::eof() const
{
    if (m_mode == reading) return m_pos >= m_data.size();
    if (m_mode == inmemory) return m_next >= m_lines.size();
    return true;
}

void Ttextfile::writeline(const std::string& line)
{
    require(writing, writing);
    m_writer->write(line);
    m_writer->write("\r\n");
    ++m_counter;
}

void Ttextfile::writenum(float x)
{
    // 2^63 is exact as a single, so the test below is exact too.
    constexpr float int64_limit = 9223372036854775808.0f;
    if (std::isnan(x)) return writeline(right_aligned("NAN"));
    if (std::isinf(x)) return writeline(right_aligned(x > 0 ? "INF" : "-INF"));
    if (x == std::trunc(x) && x >= -int64_limit && x < int64_limit)
        return writeline(std::to_string(static_cast<std::int64_t>(x)));
    writeline(real_form(x));
}

void Ttextfile::writeint(std::int32_t n) { writeline(std::to_string(n)); }

void Ttextfile::writestring(const std::string& s)
{
    require(writing, writing);
    // Written as it is, such a text would read back as two values and shift every later one.
    if (s.find_first_of("\r\n") != std::string::npos)
        throw EFileError("A text holding a line break cannot be written as one line of " + m_filename);
    writeline(s);
}

void Ttextfile::writeboolean(bool b) { writeline(booleantostr(b)); }

void Ttextfile::writerepeated(const std::string& lines, std::uint32_t times)
{
    require(writing, writing);
    if (lines.empty() || times == 0) return;
    if (lines != m_repeatlines) {
        if (lines.size() < 2 || lines.compare(lines.size() - 2, 2, "\r\n") != 0) throw EInvalidArgument();
        // Many copies per write, made once for all the runs of one block: the writer's
        // per-call cost, not the bytes, bounds a long run.
        constexpr std::size_t runbytes = std::size_t{1} << 16;
        m_repeatlines = lines;
        m_repeatlinecount = 0;
        for (std::size_t at = 0; (at = lines.find("\r\n", at)) != std::string::npos; at += 2) ++m_repeatlinecount;
        m_repeatrun.clear();
        for (std::size_t k = std::max<std::size_t>(1, runbytes / lines.size()); k > 0; --k) m_repeatrun += lines;
    }
    const auto perrun = static_cast<std::uint32_t>(m_repeatrun.size() / lines.size());
    for (std::uint32_t left = times; left > 0;) {
        const std::uint32_t now = std::min(left, perrun);
        m_writer->write(std::string_view(m_repeatrun).substr(0, std::size_t{now} * lines.size()));
        m_counter += now * m_repeatlinecount;
        left -= now;
    }
}

void Ttextfile::writelines(std::string_view lines, std::uint32_t count)
{
    require(writing, writing);
    m_writer->write(lines);
    m_counter += count;
}

const std::string& Ttextfile::finishwriting()
{
    require(writing, writing);
    m_writer->finish();
    return m_writer->temporaryname();
}

void Ttextfile::close()
{
    require(writing, writing);
    m_mode = closed;
    m_writer->commit();
    m_writer.reset();
}
