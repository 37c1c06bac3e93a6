// toolkit/settingsstore.h: the program-wide settings, kept as key=value lines in one section of an
// INI-layout text file. Both back ends of the application object (the per-user configuration file
// and the INI file beside the program) are this one store with a different path.
//
// Every access opens the file, does its one access and closes it again; nothing is cached, so two
// stores on the same file always agree. Keys and section names compare case-insensitively (ASCII),
// values are kept byte for byte, and every line the program does not own (other sections, unknown
// keys, comments) survives a write unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SettingsStore {
public:
    // Told once per store, with a sentence the user can act on, when the file exists but cannot
    // be read or is not a settings file; the reads then give their defaults.
    using ProblemReport = std::function<void(const std::string& message)>;

    SettingsStore(std::string path, std::string section, ProblemReport report = {});

    const std::string& path() const { return m_path; }
    const std::string& section() const { return m_section; }

    // Reads never raise: an absent key, an absent, unreadable or damaged file give nullopt or
    // the default. A value holding a control character (written by another program) reads as
    // absent; the file's other values are read as usual. Integers are decimal text in the
    // 32-bit range (blanks around them allowed); a boolean is an integer, true when not zero.
    std::optional<std::string> read(std::string_view key) const;
    std::string readstring(std::string_view key, const std::string& fallback) const;
    std::int32_t readinteger(std::string_view key, std::int32_t fallback) const;
    bool readboolean(std::string_view key, bool fallback) const;

    // Each write is one atomic rewrite of the whole file; the folder is created when missing.
    // A key that is empty, holds "=" or a control character (NUL, a line break, anything below
    // a blank but the tab), starts with "[", ";" or "#" or has blanks at either end raises
    // EInvalidArgument, and so does a value with a control character (a line break would split
    // it into lines of its own, a NUL would make the file binary), before the file is touched.
    // A file that cannot be written, or one that exists but cannot be read (it would be lost),
    // raises EFileError and stays as it was.
    void writestring(std::string_view key, std::string_view value);
    void writeinteger(std::string_view key, std::int32_t value);
    void writeboolean(std::string_view key, bool value);
    // Removes every line of the key from the section; nothing when the key is absent.
    void deletekey(std::string_view key);
    // Whether the file can be written: writes the value under the key, reads it back and puts
    // the file back as it was (removes it when it did not exist). Raises nothing.
    bool trywrite(std::string_view key, std::string_view value);

    // Several writes collected in memory and committed as one atomic rewrite: either all of
    // them reach the file or none does. Leaving the batch without commit() drops the writes.
    class Batch {
    public:
        explicit Batch(SettingsStore& store) : m_store(store) {}
        // The same checks as the writes of the store, made here so that commit() cannot fail
        // half-way on a bad key.
        void writestring(std::string_view key, std::string_view value);
        void writeinteger(std::string_view key, std::int32_t value);
        void writeboolean(std::string_view key, bool value);
        void commit();
        bool empty() const { return m_writes.empty(); }

    private:
        SettingsStore& m_store;
        std::vector<std::pair<std::string, std::string>> m_writes;
    };

private:
    using Change = std::pair<std::string, std::optional<std::string>>;   // nullopt: delete
    void apply(const std::vector<Change>& changes);
    void replacefile(const std::string& bytes);
    void report(const std::string& message) const;

    std::string m_path;
    std::string m_section;
    ProblemReport m_report;
    mutable bool m_reported = false;
};

namespace settingsdetail {
// The rules the store applies to its keys and values; raise EInvalidArgument.
void checkkey(std::string_view key);
void checkvalue(std::string_view value);
std::string integertext(std::int32_t value);
std::optional<std::int32_t> parseinteger(std::string_view text);

struct IniText;
// A settings file's bytes as the store reads and rewrites them, without the file: the value a
// read of a key gives, and the bytes that writes leave.
class SettingsText {
public:
    explicit SettingsText(std::string_view bytes);
    ~SettingsText();
    SettingsText(const SettingsText&) = delete;
    SettingsText& operator=(const SettingsText&) = delete;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Sets the key, or removes it for nullopt, after the checks of a write (EInvalidArgument).
    void change(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    std::string bytes() const;

private:
    std::unique_ptr<IniText> m_ini;
};
}  // namespace settingsdetail
