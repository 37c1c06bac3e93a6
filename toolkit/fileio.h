// toolkit/fileio.h: the system calls by which the program reads the files it imports and
// writes the files it saves and exports, in one place. A failed call comes back with the
// system's error code, never half done and taken for whole; and a test can make any one of
// them fail as a failing disk would (EIO, a full disk, a file size limit).
#pragma once

#include "numerics/errors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace fileio {

// Each returns what its system call returns, with errno set on failure. close() frees the
// descriptor also when it reports a failure, as the system does.
int open(const std::string& path, int flags, mode_t mode = 0666);
// A new file made from `pattern`, whose last six characters are "XXXXXX" (mkstemp).
int create_temporary(std::string& pattern);
ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t write(int fd, const void* bytes, std::size_t size);
int sync(int fd);
int close(int fd);
int rename(const std::string& from, const std::string& to);
int link(const std::string& existing, const std::string& name);

// Every byte, across short writes; false with errno set when the system refuses one.
bool write_all(int fd, std::string_view bytes);

}  // namespace fileio

// A file that could not be read whole. `what()` names the file and gives the system's text;
// `opened` tells whether the file was open when the failure came (a read, not the opening,
// failed), `error` is the system's code.
struct EFileReadError : EFileError {
    EFileReadError(const std::string& filename, int error, bool opened);
    std::string filename;
    int error = 0;
    bool opened = false;
};

// A file that could not be made, written or put in place. `what()` is the text the file layer
// gives ("Disk write error", ...), `error` the system's code, whose text says why to the user.
struct EFileWriteError : EFileError {
    EFileWriteError(const std::string& text, int error) : EFileError(text), error(error) {}
    int error = 0;
};

// The bytes of a file, all of them: a read error after the opening raises as the opening's
// does, so that part of a file is never taken for the whole. A file larger than `limit`
// raises EFileReadError with EFBIG.
std::string readwholefile(const std::string& filename,
                          std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max());

// --- the seam for tests -----------------------------------------------------------------------

enum class FileCall : std::uint8_t { open, read, write, sync, close, rename, link };

struct FileFault {
    int error = 0;          // the call fails with this errno; 0: it runs
    bool halfway = false;   // a read or write moves only half of its bytes (and reports that)
};
// Asked before every call above; returns the fault to bring about.
using FileFaultHook = std::function<FileFault(FileCall call)>;
// Installs the hook (empty: none) and returns the one it replaces.
FileFaultHook setfilefaulthook(FileFaultHook hook);
