/*
 * Wraps the POSIX file calls so that each wrapper first asks an installable hook whether to fail,
 * and reports failure in the system's own way, by -1 and errno. The whole-file reader and the
 * write loop are built on these wrappers, so an injected short transfer or error takes the same
 * path through them as a real one. Opening by path, reading and writing start again when a signal
 * interrupts them. The hook is shared by the whole program.
 */
#include "toolkit/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Being a function-local static, the hook is built on first use and so is ready even for a call
// made while other static objects are being set up.
FileFaultHook& faulthook()
{
    static FileFaultHook hook;
    return hook;
}

FileFault faultfor(FileCall call)
{
    const FileFaultHook& hook = faulthook();
    return hook ? hook(call) : FileFault{};
}

// The fault of a call that fails before it runs: -1 with errno set, else 0.
int refused(FileCall call)
{
    const FileFault fault = faultfor(call);
    if (fault.error == 0) return 0;
    errno = fault.error;
    return -1;
}

}  // namespace

namespace fileio {

int open(const std::string& path, int flags, mode_t mode)
{
    if (refused(FileCall::open) != 0) return -1;
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int create_temporary(std::string& pattern)
{
    if (refused(FileCall::open) != 0) return -1;
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

// A halfway fault wins over an error code when more than one byte is wanted: a request for 8
// becomes one for 4. A request for one byte is not halved, since reading 0 bytes would pass for
// the end of the file.
ssize_t read(int fd, void* buffer, std::size_t size)
{
    const FileFault fault = faultfor(FileCall::read);
    if (fault.halfway && size > 1) {
        size /= 2;
    } else if (fault.error != 0) {
        errno = fault.error;
        return -1;
    }
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t write(int fd, const void* bytes, std::size_t size)
{
    const FileFault fault = faultfor(FileCall::write);
    if (fault.halfway && size > 1) {
        size /= 2;
    } else if (fault.error != 0) {
        errno = fault.error;
        return -1;
    }
    ssize_t n;
    do n = ::write(fd, bytes, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int sync(int fd)
{
    if (refused(FileCall::sync) != 0) return -1;
    return ::fsync(fd);
}

int close(int fd)
{
    // The fault is only fetched here and applied after the real close, so an injected failure
    // leaks no descriptor and its errno is not overwritten by the call.
    const FileFault fault = faultfor(FileCall::close);
    // The descriptor is gone after close() whatever it reports; retrying could close another.
    const int result = ::close(fd);
    if (fault.error == 0) return result;
    errno = fault.error;
    return -1;
}

int rename(const std::string& from, const std::string& to)
{
    if (refused(FileCall::rename) != 0) return -1;
    return ::rename(from.c_str(), to.c_str());
}

int link(const std::string& existing, const std::string& name)
{
    if (refused(FileCall::link) != 0) return -1;
    return ::link(existing.c_str(), name.c_str());
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) return false;
        if (n == 0) {   // no progress and no reason: the disk takes nothing more
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace fileio

EFileReadError::EFileReadError(const std::string& name, int errnum, bool wasopened)
    : EFileError("Can not read file \"" + name + "\": " + std::strerror(errnum)), filename(name), error(errnum),
      opened(wasopened)
{
}

std::string readwholefile(const std::string& filename, std::uintmax_t limit)
{
    const int fd = fileio::open(filename, O_RDONLY);
    if (fd < 0) throw EFileReadError(filename, errno, false);
    // Takes the code by value, so that the close may change errno without changing what is thrown.
    const auto fail = [&](int error) {
        fileio::close(fd);
        throw EFileReadError(filename, error, true);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(errno);
    if (S_ISDIR(info.st_mode)) fail(EISDIR);
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > limit) fail(EFBIG);
    std::string bytes;
    // The size is a hint only: the file may grow or shrink while it is read, and /proc reports 0.
    if (S_ISREG(info.st_mode) && size > 0) bytes.reserve(static_cast<std::size_t>(size) + 1);
    constexpr std::size_t block = std::size_t{1} << 16;
    while (true) {
        const std::size_t at = bytes.size();
        // Checked again on the bytes really read, because the size from fstat may be 0 or out of
        // date. With a limit of 10, ten bytes pass and the eleventh raises.
        if (at > limit) fail(EFBIG);
        // Into the room reserved first, so that a file of the size it gave is read in one call.
        const std::size_t want = bytes.capacity() > at ? bytes.capacity() - at : block;
        bytes.resize(at + want);
        const ssize_t n = fileio::read(fd, bytes.data() + at, want);
        if (n < 0) fail(errno);
        // Cuts off the unread part of the room before the end is tested, so no zero padding is
        // left in the result.
        bytes.resize(at + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    if (fileio::close(fd) != 0) throw EFileReadError(filename, errno, true);
    return bytes;
}

FileFaultHook setfilefaulthook(FileFaultHook hook) { return std::exchange(faulthook(), std::move(hook)); }
