// toolkit/fileroutines.h: the small file routines beside the text-file layer: lines that end
// in a carriage return, whole files read as one text, counting lines and files, copying, and
// the texts of failed file operations.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// Reads up to the next carriage return (consumed, not kept) or the end. A line feed after the
// carriage return is not skipped: it starts the next line read.
void readtextline(std::istream& file, std::string& line);

// The remaining lines (ended by LF or CR LF) as one text, one LF between two lines (none after
// the last), as whole XML files are read before they are taken apart. Bytes that are not
// UTF-8 are read as Windows-1252.
void readremainingtext(std::istream& file, std::string& text);

// Lines of the file (a last line without line end counts); -1 when it cannot be opened.
int counttextlines(const std::string& filename);

// Copies the whole file; the destination is replaced only once the copy is complete. A source
// that cannot be opened raises EFileError with the open-failure text (see io_error_text).
void filecopy(const std::string& source, const std::string& destination);

// Attribute bits of countfiles. Plain files always count; hidden entries (name starting with
// ".") and folders count only when their bit is in the mask.
inline constexpr int fileattr_readonly = 0x01;
inline constexpr int fileattr_hidden = 0x02;
inline constexpr int fileattr_system = 0x04;
inline constexpr int fileattr_directory = 0x10;
inline constexpr int fileattr_archive = 0x20;
inline constexpr int fileattr_any = 0x3F;

// Entries of a folder whose name matches the wildcard pattern of the path's last part ("*",
// "?", letter case ignored, "*.*" is every name), without "." and "..".
int countfiles(const std::string& pattern, int attributes);

// --- texts of failed file operations

// The code of a failed open: 2 file not found, 3 path not found, 5 access denied, otherwise
// the system's error number.
int io_result_code(int errnum);
// 100 "Disk read error", 101 "Disk write error", 102 "File not assigned", 103 "File not open",
// 104 "File not open for input", 105 "File not open for output", else "Unspecified error (n)".
std::string io_error_text(int code);

// The line of `text` that starts at `pos`, without its end (LF or CR LF); `pos` moves to the
// start of the next line. Only for pos < text.size().
std::string_view cut_line(std::string_view text, std::size_t& pos);

// --- character sets

// How many line feeds the text holds, found by search rather than byte by byte: one more than
// that is the room its lines need.
std::size_t count_line_breaks(std::string_view text);

// The bytes as UTF-8: valid UTF-8 passes unchanged, any other byte is read as Windows-1252.
std::string file_text_to_utf8(std::string_view bytes);
// The same appended to `text`, which a reader of pieces keeps for all of them.
void append_file_text_to_utf8(std::string& text, std::string_view bytes);
// How many bytes from the start are valid UTF-8: all of them for a text that passes unchanged.
std::size_t valid_utf8_length(std::string_view bytes);
