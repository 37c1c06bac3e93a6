// exchange/importfiles.h: where the importers find their files and how they read them. Folder
// settings may still hold the backslashes of old settings files; the fixed file names
// ("Einkat3.xls", "EIID.txt", ...) and the extension "*.xml" are matched without regard to
// letter case, as the data sets were made on a system that ignores it; folder listings come
// sorted by name so that a run reads in the same order everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder text with every "\" read as "/".
std::filesystem::path importfolder(const std::string& folder);
// The entry of the folder whose name equals `name` ignoring letter case (the first by name
// when several do); folder / name when none does.
std::filesystem::path findignorecase(const std::string& folder, const std::string& name);
// A fixed file beside the program ("EIID.txt", "ETH3_CAS.txt"), found as above.
std::filesystem::path programfile(const std::string& name);
// The plain files of the folder whose extension is `extension` (".xml") in any letter case,
// as full names sorted by file name; empty when the folder cannot be listed.
std::vector<std::string> listfiles(const std::string& folder, const std::string& extension);

// The file list as its edit shows it: one name as it is, several each in double quotes,
// separated by one blank.
std::string filelisttext(const std::vector<std::string>& files);
// A text typed or pasted into a files edit: the names in double quotes when it holds any,
// else the whole text (blanks at both ends removed) as one name; nothing for an empty text.
std::vector<std::string> parsefilelist(const std::string& text);

// The lines of a text file as the tab-delimited readers take them: bytes that are not UTF-8
// read as Windows-1252, a leading byte-order mark dropped, lines ended by CR LF, LF or CR
// alone. Nothing when the file cannot be opened; ECannotReadImport when a read fails once it
// is open, so that part of a file is never taken for the whole of it.
std::optional<std::string> readtextfile(const std::string& filename);

// A text file read in pieces, each as readtextfile reads the whole: UTF-8, Windows-1252 for the
// bytes that are not, the byte-order mark dropped. What it holds is one piece, whatever the
// file's size.
class TextFileStream {
public:
    TextFileStream() = default;
    ~TextFileStream();
    TextFileStream(const TextFileStream&) = delete;
    TextFileStream& operator=(const TextFileStream&) = delete;

    // False when the file cannot be opened, or is a folder.
    bool open(const std::string& filename);
    // Up to `size` bytes of the text; 0 only at its end. ECannotReadImport when a read fails once
    // the file is open, its closing at the end included.
    std::size_t read(char* into, std::size_t size);

private:
    bool refill();
    // One read of the file into `into`; 0 at its end, where the file is closed.
    std::size_t readfile(char* into, std::size_t size);

    std::string m_filename;
    int m_fd = -1;
    bool m_ended = false;
    bool m_started = false;   // the byte-order mark was looked for
    std::size_t m_block = std::size_t{1} << 13;   // the next read's size
    std::unique_ptr<char[]> m_buffer;   // what one read brings, never zeroed first
    std::size_t m_buffersize = 0;
    std::string m_raw;        // bytes read that may begin a character still coming
    std::string m_text;       // text not yet given out
    std::size_t m_given = 0;
};

// Walks the lines of a text held in memory.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : m_text(text) {}
    // The next line without its end; false at the end of the text.
    bool next(std::string_view& line);
    // Lines taken so far.
    std::size_t linenumber() const { return m_line; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 0;
};

// The lines of a text pulled in pieces (a TextFileStream's), taken as LineCursor takes them;
// what it holds is the line being read and one piece.
class LineStream {
public:
    using Source = std::function<std::size_t(char* into, std::size_t size)>;
    explicit LineStream(Source source) : m_source(std::move(source)) {}
    // The next line without its end, valid until the next call; false at the end of the text.
    bool next(std::string_view& line);
    std::size_t linenumber() const { return m_line; }
    // Bytes of text pulled so far.
    std::uintmax_t pulled() const { return m_pulled; }

private:
    bool more();

    Source m_source;
    std::string m_text;
    std::size_t m_pos = 0;
    bool m_ended = false;
    std::size_t m_line = 0;
    std::uintmax_t m_pulled = 0;
    std::size_t m_block = std::size_t{1} << 12;
};

// Lines of a text as LineCursor counts them.
std::size_t countlines(std::string_view text);

// The tab-separated cells of a line; a missing cell reads as empty.
class TabCells {
public:
    explicit TabCells(std::string_view line);
    std::size_t size() const { return m_cells.size(); }
    // Cell k counted from 1; empty beyond the last.
    std::string_view operator[](std::size_t k) const { return k >= 1 && k <= m_cells.size() ? m_cells[k - 1] : std::string_view(); }
    std::string text(std::size_t k) const { return std::string((*this)[k]); }

private:
    std::vector<std::string_view> m_cells;
};
