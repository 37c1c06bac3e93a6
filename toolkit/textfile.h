// toolkit/textfile.h: Ttextfile, the one-value-per-line file under the project file: typed
// reads and writes in an order the caller knows, numbers always with ".".
//
// Writing never touches the old file until the new one is complete: lines go to a temporary
// file beside it, and close() renames that over the target. A writer destroyed without a
// successful close() (an exception on the way, a forgotten close) leaves the old file exactly
// as it was. The "$$$" safety copy and the "Backup of" copy are copies of the intact old file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AtomicFileWriter;

// Options of createwriterwithbackup, to be added.
inline constexpr int textfile_backup = 1;        // "Backup of " + name keeps the old file
inline constexpr int textfile_safety_copy = 2;   // "$$$" + name while writing

class Ttextfile {
public:
    enum Mode : std::uint8_t { closed = 0, reading = 1, inmemory = 2, writing = 3, destroyed = 4 };

    // Open failures raise EFileError with the text of the failure code: a missing file
    // "Unspecified error (2)", a denied access "Unspecified error (5)".
    static Ttextfile createreader(const std::string& filename);
    // Every line read at once (an empty file is one empty line); reads are served from memory.
    static Ttextfile createinmemory(const std::string& filename);
    // The reading (or, with `inmemory`, the in-memory) reader over bytes already read, as if
    // they were the file's.
    static Ttextfile createreaderfrom(const std::string& filename, std::string bytes, bool inmemory);
    static Ttextfile createwriter(const std::string& filename);
    // Copies the old file first as the options ask; errors of those copies propagate before
    // anything is opened.
    static Ttextfile createwriterwithbackup(const std::string& filename, int options);

    // Removes the safety copy. A writer not closed discards what it wrote.
    ~Ttextfile();
    Ttextfile(const Ttextfile&) = delete;
    Ttextfile& operator=(const Ttextfile&) = delete;

    // Reads (reading and in-memory modes). Each counts one line. Past the last line the
    // reading mode gives 0 and empty texts; the in-memory mode raises ERangeError, except
    // readstring, which gives an empty text. A malformed value raises EConvertError with the
    // value's text (readnum and readint of the reading mode: EFileError naming the line).
    void readnum(float& x);
    void readint(std::int32_t& n);
    void readstring(std::string& s);
    void readboolean(bool& b);

    // Reads again from the first line until a line equals `key` exactly; the next read gives
    // the line after it. Without such a line the file stands at its end.
    void skipto(const std::string& key);
    bool eof() const;

    // Writes (writing mode). Each writes one line ended by CR LF. Infinite and not-a-number
    // values are written as "INF", "-INF", "NAN" right-aligned in 23 characters, which the
    // reads accept. A text holding a line break raises EFileError and writes nothing.
    void writenum(float x);
    void writeint(std::int32_t n);
    void writestring(const std::string& s);
    void writeboolean(bool b);
    // The same `lines` written `times` over: whole lines, each ended by CR LF, made by the
    // caller (a block of a format that repeats one record many times).
    void writerepeated(const std::string& lines, std::uint32_t times);
    // `count` whole lines made by the caller, each ended by CR LF, in one call: a writer that
    // makes its lines in blocks pays no call per line.
    void writelines(std::string_view lines, std::uint32_t count);
    // The written lines complete on the disk under a temporary name beside the file, which it
    // gives; the old file is still in place, and close() then only puts the new one there.
    // Nothing may be written after it. Raises EFileError as close() does.
    const std::string& finishwriting();
    // Puts the written file in place of the old one. Raises EFileError when that fails, in
    // which case the old file is as it was.
    void close();

    Mode mode() const { return m_mode; }
    // Values read or written since opening or since the last skipto.
    std::uint32_t linecounter() const { return m_counter; }
    const std::string& filename() const { return m_filename; }
    const std::string& safetycopyname() const { return m_safetycopy; }

private:
    Ttextfile(const std::string& filename, Mode mode, int options);
    Ttextfile(const std::string& filename, std::string bytes, bool inmemory);
    void require(Mode a, Mode b) const;
    void open_for_reading(bool into_memory);
    void take_bytes(bool into_memory);   // m_data holds the file's bytes
    void open_for_writing(int options);
    void writeline(const std::string& line);
    void nextfileline(std::string& line);   // the next line's text, in place of `line`'s
    void skipfileline();   // nextfileline without making the line's text
    std::optional<std::string_view> nextmemoryline();
    std::string_view nextword(std::uint32_t& line);
    template <class Value, class Parse>
    void readvalue(Value& out, Parse parse, std::string (*invalid)(std::string_view));

    Mode m_mode = closed;
    std::uint32_t m_counter = 0;
    // The last block of writerepeated, its line count and a run of its copies.
    std::string m_repeatlines;
    std::string m_repeatrun;
    std::uint32_t m_repeatlinecount = 0;
    std::string m_filename;
    std::string m_safetycopy;
    std::string m_data;                  // reading: the file's bytes; in memory: its text
    std::size_t m_start = 0;             // reading: first byte after a byte-order mark
    std::size_t m_pos = 0;               // reading: next byte
    std::uint32_t m_fileline = 1;        // reading: line of m_pos, for messages
    // In memory: each line's start in m_data and its length.
    std::vector<std::pair<std::size_t, std::size_t>> m_lines;
    std::size_t m_next = 0;              // in memory: index of the next line
    std::unique_ptr<AtomicFileWriter> m_writer;
};
