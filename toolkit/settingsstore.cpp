#include "toolkit/settingsstore.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/fileroutines.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A settings file is a few kilobytes; anything far larger is not one, and reading it on every
// access would stall the program.
constexpr long max_settings_size = 4L << 20;

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

bool isblank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isblank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isblank(s.back())) s.remove_suffix(1);
    return s;
}

char asciilower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sametext(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciilower(a[i]) != asciilower(b[i])) return false;
    return true;
}

// A NUL, a line break or any other control character but the tab: what no setting may hold,
// since a line break would split a value into lines of its own and a NUL makes the file look
// like binary data to every editor.
bool iscontrol(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

bool hascontrol(std::string_view s)
{
    for (const char c : s)
        if (iscontrol(c)) return true;
    return false;
}

// A refused key or value as a message can show it: its control characters as blanks.
std::string shown(std::string_view s)
{
    std::string text(s);
    for (char& c : text)
        if (iscontrol(c)) c = ' ';
    return text;
}

}  // namespace

namespace settingsdetail {

// The file as lines, kept byte for byte so that a rewrite changes only the lines it must. The
// lines are places in one buffer, the file's bytes followed by the lines writes made, so that
// reading a file copies its bytes once, not once per line. Each line is told apart once, as a
// section's head, a key line or another line; a look-up then passes over the heads and key
// lines alone and compares their names, never the bytes of a line again.
struct IniText {
    enum class Kind : std::uint8_t { blank, other, section, key };   // the last two are named
    struct Line {
        std::size_t begin = 0;        // in the buffer
        std::size_t size = 0;         // without the line end
        Kind kind = Kind::other;
        // From the line's start: the name of a section's head or the key of a key line, without
        // the blanks around it, and where a key line's value begins (just after the "=").
        std::size_t namestart = 0;
        std::size_t namesize = 0;
        std::size_t valuestart = 0;
        // The line's own break as the file had it, for a file whose lines end unlike its first
        // one; a line a write made, and a last line without a break, end as the first line does.
        std::string_view ending{};
    };

    std::string buffer;
    std::vector<Line> lines;
    std::vector<std::size_t> named;   // the indexes of the heads and key lines, in file order
    std::string newline = "\n";
    bool bom = false;

    static IniText parse(std::string_view bytes)
    {
        IniText ini;
        if (bytes.substr(0, utf8_bom.size()) == utf8_bom) {
            ini.bom = true;
            bytes.remove_prefix(utf8_bom.size());
        }
        const auto firstbreak = bytes.find('\n');
        if (firstbreak != std::string_view::npos && firstbreak > 0 && bytes[firstbreak - 1] == '\r')
            ini.newline = "\r\n";
        ini.buffer.assign(bytes);
        const std::size_t breaks = count_line_breaks(bytes);
        // Room for every line and for the three a write may add (a blank line, the section's
        // head and the key's line), so that a write does not move every line.
        ini.lines.reserve(breaks + 4);
        ini.named.reserve(breaks + 4);
        for (std::size_t start = 0; start < bytes.size();) {
            auto end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            std::size_t size = end - start;
            if (size > 0 && bytes[end - 1] == '\r') --size;
            ini.lines.push_back(ini.classify(start, size));
            // A last line without a break that ends in a return keeps it as a break, so that
            // the break a rewrite must add after it does not make the return part of the text.
            if (size < end - start)
                ini.lines.back().ending = "\r\n";
            else if (end < bytes.size())
                ini.lines.back().ending = "\n";
            if (ini.lines.back().kind >= Kind::section) ini.named.push_back(ini.lines.size() - 1);
            start = end + 1;
        }
        return ini;
    }

    std::string text() const
    {
        std::size_t size = bom ? utf8_bom.size() : 0;
        for (const Line& line : lines) size += line.size + ending(line).size();
        std::string out;
        out.reserve(size);
        if (bom) out += utf8_bom;
        for (const Line& line : lines) {
            out += linetext(line);
            out += ending(line);
        }
        return out;
    }

    std::string_view ending(const Line& line) const
    {
        return line.ending.empty() ? std::string_view(newline) : line.ending;
    }

    std::string_view linetext(const Line& line) const
    {
        return std::string_view(buffer.data() + line.begin, line.size);
    }

    std::string_view name(const Line& line) const
    {
        return std::string_view(buffer.data() + line.begin + line.namestart, line.namesize);
    }

    // The line of `size` bytes at `begin` in the buffer. A head is "[name]" with blanks allowed
    // around the name and before the bracket; a key line is "key=value" outside a comment.
    Line classify(std::size_t begin, std::size_t size) const
    {
        Line line{begin, size};
        const std::string_view text(buffer.data() + begin, size);
        const std::string_view t = trimmed(text);
        if (t.empty()) {
            line.kind = Kind::blank;
            return line;
        }
        std::string_view found;
        if (t.front() == '[') {
            const auto close = t.find(']');
            if (close == std::string_view::npos) return line;
            found = trimmed(std::string_view(t.data() + 1, close - 1));
            line.kind = Kind::section;
        } else {
            const auto eq = text.find('=');
            if (t.front() == ';' || t.front() == '#' || eq == std::string_view::npos) return line;
            found = trimmed(std::string_view(text.data(), eq));
            if (found.empty()) return line;
            line.kind = Kind::key;
            line.valuestart = eq + 1;
        }
        line.namestart = static_cast<std::size_t>(found.data() - text.data());
        line.namesize = found.size();
        return line;
    }

    void reindex()
    {
        named.clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind >= Kind::section) named.push_back(i);
    }

    // The first line of the key inside a section of the given name.
    std::optional<std::size_t> find(std::string_view section, std::string_view key) const
    {
        bool inside = false;
        for (const std::size_t i : named) {
            const Line& line = lines[i];
            if (line.kind == Kind::section)
                inside = sametext(name(line), section);
            else if (inside && sametext(name(line), key))
                return i;
        }
        return std::nullopt;
    }

    // A value holding a control character was not written by the store and is no setting:
    // it reads as absent, and the other values of the file stay readable.
    std::optional<std::string_view> get(std::string_view section, std::string_view key) const
    {
        const auto i = find(section, key);
        if (!i) return std::nullopt;
        const std::string_view value = linetext(lines[*i]).substr(lines[*i].valuestart);
        if (hascontrol(value)) return std::nullopt;
        return value;
    }

    void set(std::string_view section, std::string_view key, std::string_view value)
    {
        if (const auto i = find(section, key)) {
            // The key keeps the spelling and spacing the file gave it, so its name and its
            // value stay where they were in the line.
            Line& line = lines[*i];
            buffer.reserve(buffer.size() + line.valuestart + value.size());   // no move while it copies from itself
            const std::size_t begin = buffer.size();
            buffer.append(buffer, line.begin, line.valuestart);
            buffer += value;
            line.begin = begin;
            line.size = buffer.size() - begin;
            return;
        }
        // After the last non-blank line of the last section of that name, so that the blank
        // line before the next section stays where it is.
        std::optional<std::size_t> insertat;
        bool inside = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Kind::section) {
                inside = sametext(name(lines[i]), section);
                if (inside) insertat = i + 1;
            } else if (inside && lines[i].kind != Kind::blank) {
                insertat = i + 1;
            }
        }
        if (insertat) {
            insert(*insertat, {key, "=", value});
        } else {
            if (!lines.empty() && lines.back().kind != Kind::blank) insert(lines.size(), {});
            insert(lines.size(), {"[", section, "]"});
            insert(lines.size(), {key, "=", value});
        }
        reindex();
    }

    void remove(std::string_view section, std::string_view key)
    {
        bool inside = false;
        std::size_t kept = 0;
        for (const Line& line : lines) {
            if (line.kind == Kind::section)
                inside = sametext(name(line), section);
            else if (inside && line.kind == Kind::key && sametext(name(line), key))
                continue;
            lines[kept++] = line;
        }
        lines.resize(kept);
        reindex();
    }

private:
    // A line a write makes, of the parts given, goes to the end of the buffer and is told apart
    // as a read would.
    void insert(std::size_t at, std::initializer_list<std::string_view> parts)
    {
        const std::size_t begin = buffer.size();
        for (const std::string_view part : parts) buffer += part;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), classify(begin, buffer.size() - begin));
    }
};

}  // namespace settingsdetail

namespace {

using settingsdetail::IniText;

// The value of the key as a read gives it.
std::optional<std::string> lookup(const IniText& ini, std::string_view section, std::string_view key)
{
    const auto value = ini.get(section, key);
    // A file edited on Windows may hold Windows-1252 text; the program works in UTF-8.
    if (!value) return std::nullopt;
    return file_text_to_utf8(*value);
}

// One write of a batch, or a removal (nullopt).
void applychange(IniText& ini, std::string_view section, const std::string& key, const std::optional<std::string>& value)
{
    if (value)
        ini.set(section, key, *value);
    else
        ini.remove(section, key);
}

enum class FileState { absent, ok, unreadable };

struct Loaded {
    FileState state = FileState::absent;
    std::string bytes;   // as read, for putting the file back exactly
    IniText ini;
    std::string reason;   // why the file is unreadable
};

Loaded load(const std::string& path)
{
    Loaded result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR) return result;
        result.state = FileState::unreadable;
        result.reason = std::strerror(errno);
        return result;
    }
    struct stat info {};
    std::string bytes;
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.reason = "it is not a plain file";
    } else if (info.st_size > max_settings_size) {
        result.reason = "it is far too large for a settings file";
    } else {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        if (got != bytes.size() || std::ferror(file)) result.reason = "the disk could not read it";
    }
    std::fclose(file);
    if (!result.reason.empty()) {
        result.state = FileState::unreadable;
        return result;
    }
    result.state = FileState::ok;
    result.ini = IniText::parse(bytes);
    result.bytes = std::move(bytes);
    return result;
}

void checksection(std::string_view section)
{
    if (section.empty() || trimmed(section) != section || hascontrol(section) ||
        section.find(']') != std::string_view::npos)
        throw EInvalidArgument("The settings section name \"" + shown(section) + "\" cannot be stored");
}

std::string cannotwrite(const std::string& path, const std::string& why)
{
    return "The settings file " + path + " could not be written (" + why +
           "); the settings were not saved and the file is as it was";
}

// A symbolic link stays a link: the file it points to is the one rewritten.
std::string writetarget(const std::string& path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path real = fs::weakly_canonical(path, ec);
        if (!ec) return real.string();
    }
    return path;
}

}  // namespace

namespace settingsdetail {

void checkkey(std::string_view key)
{
    if (key.empty() || trimmed(key) != key || hascontrol(key) ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
        key.front() == '#')
        throw EInvalidArgument("The settings key \"" + shown(key) + "\" cannot be stored");
}

void checkvalue(std::string_view value)
{
    if (hascontrol(value))
        throw EInvalidArgument("A setting cannot hold a line break or another control character: \"" +
                               shown(value) + "\"");
}

std::string integertext(std::int32_t value)
{
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::optional<std::int32_t> parseinteger(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

SettingsText::SettingsText(std::string_view bytes) : m_ini(std::make_unique<IniText>(IniText::parse(bytes)))
{
}

SettingsText::~SettingsText() = default;

std::optional<std::string> SettingsText::value(std::string_view section, std::string_view key) const
{
    return lookup(*m_ini, section, key);
}

void SettingsText::change(std::string_view section, std::string_view key, std::optional<std::string_view> value)
{
    checksection(section);
    checkkey(key);
    if (value) checkvalue(*value);
    applychange(*m_ini, section, std::string(key), value ? std::optional<std::string>(*value) : std::nullopt);
}

std::string SettingsText::bytes() const { return m_ini->text(); }

}  // namespace settingsdetail

SettingsStore::SettingsStore(std::string path, std::string section, ProblemReport report)
    : m_path(std::move(path)), m_section(std::move(section)), m_report(std::move(report))
{
}

void SettingsStore::report(const std::string& message) const
{
    if (m_reported || !m_report) return;
    m_reported = true;
    try {
        m_report(message);
    } catch (...) {
        // A read never raises, not even when the message cannot be shown.
    }
}

std::optional<std::string> SettingsStore::read(std::string_view key) const
{
    try {
        const Loaded file = load(m_path);
        if (file.state == FileState::unreadable) {
            report("The settings file " + m_path + " cannot be read (" + file.reason +
                   "). The program uses the default settings.");
            return std::nullopt;
        }
        return lookup(file.ini, m_section, key);
    } catch (...) {
        return std::nullopt;   // out of memory and the like: the default serves
    }
}

std::string SettingsStore::readstring(std::string_view key, const std::string& fallback) const
{
    return read(key).value_or(fallback);
}

std::int32_t SettingsStore::readinteger(std::string_view key, std::int32_t fallback) const
{
    const auto text = read(key);
    if (!text) return fallback;
    return settingsdetail::parseinteger(*text).value_or(fallback);
}

bool SettingsStore::readboolean(std::string_view key, bool fallback) const
{
    return readinteger(key, fallback ? 1 : 0) != 0;
}

void SettingsStore::writestring(std::string_view key, std::string_view value)
{
    Batch batch(*this);
    batch.writestring(key, value);
    batch.commit();
}

void SettingsStore::writeinteger(std::string_view key, std::int32_t value)
{
    writestring(key, settingsdetail::integertext(value));
}

void SettingsStore::writeboolean(std::string_view key, bool value) { writestring(key, value ? "1" : "0"); }

void SettingsStore::deletekey(std::string_view key)
{
    settingsdetail::checkkey(key);
    apply({{std::string(key), std::nullopt}});
}

void SettingsStore::apply(const std::vector<Change>& changes)
{
    checksection(m_section);
    Loaded file = load(m_path);
    if (file.state == FileState::unreadable)
        throw EFileError(cannotwrite(m_path, "the old file cannot be read: " + file.reason));
    for (const auto& [key, value] : changes) applychange(file.ini, m_section, key, value);
    replacefile(file.ini.text());
}

void SettingsStore::replacefile(const std::string& bytes)
{
    const std::string target = writetarget(m_path);
    std::error_code ec;
    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    try {
        // A file the user made read-only is refused, not replaced by the rename.
        AtomicFileWriter writer(target);
        writer.write(bytes);
        writer.commit();
    } catch (const EFileError& e) {
        throw EFileError(cannotwrite(m_path, e.what()));
    }
}

bool SettingsStore::trywrite(std::string_view key, std::string_view value)
{
    try {
        const Loaded before = load(m_path);
        if (before.state == FileState::unreadable) return false;
        writestring(key, value);
        const bool same = read(key) == value;
        if (before.state == FileState::absent)
            fs::remove(writetarget(m_path));
        else
            replacefile(before.bytes);
        return same;
    } catch (...) {
        return false;
    }
}

void SettingsStore::Batch::writestring(std::string_view key, std::string_view value)
{
    settingsdetail::checkkey(key);
    settingsdetail::checkvalue(value);
    m_writes.emplace_back(std::string(key), std::string(value));
}

void SettingsStore::Batch::writeinteger(std::string_view key, std::int32_t value)
{
    writestring(key, settingsdetail::integertext(value));
}

void SettingsStore::Batch::writeboolean(std::string_view key, bool value)
{
    writestring(key, value ? "1" : "0");
}

void SettingsStore::Batch::commit()
{
    if (m_writes.empty()) return;
    std::vector<Change> changes(m_writes.begin(), m_writes.end());
    m_store.apply(changes);
    m_writes.clear();
}
