#include "toolkit/atomicfile.h"

#include "numerics/errors.h"
#include "toolkit/fileio.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// The system's text is the message; the code goes with it.
[[noreturn]] void raise_system_error(int error)
{
    throw EFileWriteError(std::strerror(error), error);
}

[[noreturn]] void raise_write_error(int error)
{
    throw EFileWriteError("Disk write error", error);
}

std::string folder_of(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Between a target's name and the six characters of its temporary file: the names this
// program's writers make, which no cleanup takes for a user's file such as ".study.lcm.backup".
constexpr std::string_view temporary_mark = ".kavla-";

// The folder opened for a lock of `operation` (LOCK_SH, LOCK_EX, with LOCK_NB or not); -1 where
// the folder cannot be opened or its file system refuses the lock (or, LOCK_NB, another holds it).
int lock_folder(const std::string& folder, int operation)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int locked;
    do locked = ::flock(fd, operation);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the rename itself durable: without it a power cut can bring the old name back.
void sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The old files of a set of targets, each under a second name until the whole set is in place,
// so that a failed rename can bring the old set back.
class OldFiles {
public:
    // The old file of `target`, where there is one, gets the second name `kept`.
    void keep(const std::string& target, const std::string& kept)
    {
        Old old{target, {}};
        struct stat info {};
        if (::lstat(target.c_str(), &info) == 0) {
            keep_file_as(target, kept);
            old.kept = kept;
        }
        m_olds.push_back(std::move(old));
    }
    // The second names go; the old files under them are no longer needed.
    void forget() const
    {
        for (const Old& old : m_olds)
            if (!old.kept.empty()) ::unlink(old.kept.c_str());
    }
    // Called in the handler of `failure`, the failed rename of a target after the first
    // `renamed` were put in place: those get their old files back, the last renamed first, and
    // the failure goes on (ECommitIncomplete where a target could not get its old file back).
    [[noreturn]] void putback(std::size_t renamed, const EFileWriteError& failure)
    {
        std::vector<ECommitIncomplete::Left> left;
        for (std::size_t j = renamed; j-- > 0;) {
            Old& old = m_olds[j];
            const bool back = old.kept.empty() ? ::unlink(old.target.c_str()) == 0
                                               : fileio::rename(old.kept, old.target) == 0;
            // Where it could not, the old file stays under its second name: never removed.
            if (!back) left.push_back({old.target, std::exchange(old.kept, {})});
        }
        forget();
        if (!left.empty()) throw ECommitIncomplete(failure, std::move(left));
        throw;
    }
    void sync_folders() const
    {
        for (const Old& old : m_olds) sync_folder(folder_of(old.target));
    }

private:
    struct Old {
        std::string target;
        std::string kept;   // empty: no old file
    };
    std::vector<Old> m_olds;
};
}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : m_target(std::move(target))
{
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    // The rename needs only the folder's permission; the file's own is the user's word.
    if (exists && !S_ISDIR(old.st_mode) && ::access(m_target.c_str(), W_OK) != 0) raise_system_error(errno);
    const std::string name = std::filesystem::path(m_target).filename().string();
    std::string pattern = folder_of(m_target) + "/." + name + std::string(temporary_mark) + "XXXXXX";
    m_fd = fileio::create_temporary(pattern);
    if (m_fd < 0) raise_system_error(errno);
    m_temp = std::move(pattern);
    // mkstemp creates 0600: the new file takes the old one's mode, or the usual one.
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) fileio::close(m_fd);
    if (!m_committed && !m_temp.empty()) ::unlink(m_temp.c_str());
}

namespace {
// A project file is written a few bytes per line, billions of lines for the largest: the
// bytes are gathered here and handed on in blocks, not one system call per line.
constexpr std::size_t blocksize = std::size_t{1} << 20;
}  // namespace

void AtomicFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed) raise_write_error(m_error);
    if (m_buffer.empty() && bytes.size() >= blocksize) {
        // A block as large as ours goes out as it is, without a copy into the buffer.
        if (!fileio::write_all(m_fd, bytes)) {
            m_failed = true;
            m_error = errno;
            raise_write_error(m_error);
        }
        m_written += static_cast<long long>(bytes.size());
        startwriteback();
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= blocksize) drain();
}

void AtomicFileWriter::drain()
{
    const bool ok = fileio::write_all(m_fd, m_buffer);
    const int error = errno;
    m_written += static_cast<long long>(m_buffer.size());
    m_buffer.clear();
    if (!ok) {
        m_failed = true;
        m_error = error;
        raise_write_error(m_error);
    }
    startwriteback();
}

void AtomicFileWriter::startwriteback()
{
    // The disk writes what is complete while the caller makes the next block, so the sync at
    // finish() waits for the last blocks only, not for the whole file. Only a request: the
    // sync is what makes the file durable, and a file system that cannot start the writing
    // early (or refuses) just leaves it all to that sync.
    if (m_written > m_writebackfrom) {
        ::sync_file_range(m_fd, m_writebackfrom, m_written - m_writebackfrom, SYNC_FILE_RANGE_WRITE);
        m_writebackfrom = m_written;
    }
}

void AtomicFileWriter::finish()
{
    if (m_finished) return;
    if (m_fd < 0) throw EFileError("File not open");
    bool ok = !m_failed;
    if (ok) {
        try {
            drain();
        } catch (const EFileError&) {
            ok = false;
        }
    }
    if (ok && fileio::sync(m_fd) != 0) {
        ok = false;
        m_error = errno;
    }
    if (fileio::close(std::exchange(m_fd, -1)) != 0 && ok) {
        ok = false;
        m_error = errno;
    }
    if (!ok) {
        m_failed = true;
        raise_write_error(m_error);
    }
    m_finished = true;
}

void AtomicFileWriter::rename_into_place()
{
    if (fileio::rename(m_temp, m_target) != 0) raise_write_error(errno);
    m_committed = true;
}

void AtomicFileWriter::commit()
{
    finish();
    rename_into_place();
    sync_folder(folder_of(m_target));
}

void commit_together(std::initializer_list<AtomicFileWriter*> writers)
{
    for (AtomicFileWriter* writer : writers) writer->finish();
    OldFiles olds;
    try {
        for (AtomicFileWriter* writer : writers) olds.keep(writer->target(), writer->temporaryname() + ".old");
    } catch (const EFileError&) {
        olds.forget();
        throw EFileError("Disk write error");
    }
    std::size_t k = 0;
    for (AtomicFileWriter* writer : writers) {
        try {
            writer->rename_into_place();
        } catch (const EFileWriteError& failure) {
            olds.putback(k, failure);
        }
        ++k;
    }
    olds.sync_folders();
    olds.forget();
}

void commit_after(const std::string& first, const std::function<void()>& put_first,
                  std::initializer_list<AtomicFileWriter*> writers)
{
    for (AtomicFileWriter* writer : writers) writer->finish();
    // The first file's second name is named after the first writer's temporary file, which is
    // unique in its folder.
    OldFiles olds;
    try {
        const std::string base = writers.size() > 0 ? (*writers.begin())->temporaryname()
                                                    : folder_of(first) + "/." + std::to_string(::getpid());
        olds.keep(first, base + ".first.old");
        for (AtomicFileWriter* writer : writers) olds.keep(writer->target(), writer->temporaryname() + ".old");
    } catch (const EFileError&) {
        olds.forget();
        throw EFileError("Disk write error");
    }
    try {
        put_first();
    } catch (...) {
        olds.forget();
        throw;
    }
    struct stat written {};
    const bool dated = ::stat(first.c_str(), &written) == 0;
    std::size_t k = 1;
    for (AtomicFileWriter* writer : writers) {
        try {
            if (dated) {
                const struct timespec times[2] = {{0, UTIME_NOW}, written.st_mtim};
                ::utimensat(AT_FDCWD, writer->temporaryname().c_str(), times, 0);
            }
            writer->rename_into_place();
        } catch (const EFileWriteError& failure) {
            olds.putback(k, failure);
        }
        ++k;
    }
    olds.sync_folders();
    olds.forget();
}

bool is_save_leftover(const std::string& name, const std::string& target)
{
    const std::string prefix = "." + target + std::string(temporary_mark);
    if (!name.starts_with(prefix) || name.size() < prefix.size() + 6) return false;
    const std::string_view random = std::string_view(name).substr(prefix.size(), 6);
    const std::string_view rest = std::string_view(name).substr(prefix.size() + 6);
    return std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c) != 0; }) &&
           (rest.empty() || rest == ".old" || rest == ".first.old");
}

SaveLock::SaveLock(const std::vector<std::string>& targets) : m_targets(targets)
{
    for (const std::string& target : m_targets) {
        const int fd = lock_folder(folder_of(target), LOCK_SH);
        if (fd >= 0) m_locks.push_back(fd);
    }
}

SaveLock::~SaveLock() { release(); }

void SaveLock::release()
{
    for (const int fd : m_locks) ::close(fd);
    m_locks.clear();
}

void SaveLock::remove_leftovers()
{
    release();
    std::vector<std::string> folders;
    for (const std::string& target : m_targets) folders.push_back(folder_of(target));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        // Held by no save but this cleanup: a file of the form is what a save that ended left.
        const int fd = lock_folder(folder, LOCK_EX | LOCK_NB);
        if (fd < 0) continue;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const bool ours = std::any_of(m_targets.begin(), m_targets.end(), [&](const std::string& target) {
                return folder_of(target) == folder &&
                       is_save_leftover(name, std::filesystem::path(target).filename().string());
            });
            std::error_code kind;
            if (ours && it->is_regular_file(kind) && !it->is_symlink(kind)) ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

bool rename_without_replacing(const std::string& from, const std::string& to)
{
    // A second name, then the first goes: the file always has a name, and never takes another
    // file's place. A file system without links moves it by a rename that refuses to replace.
    if (fileio::link(from, to) == 0) {
        ::unlink(from.c_str());
        sync_folder(folder_of(to));
        return true;
    }
    if (errno == EEXIST) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return false;
    sync_folder(folder_of(to));
    return true;
}

void write_file_atomically(const std::string& target, std::string_view bytes)
{
    AtomicFileWriter writer(target);
    writer.write(bytes);
    writer.commit();
}

void copy_file_atomically(const std::string& source, const std::string& target)
{
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) throw EFileError("Disk read error");
    AtomicFileWriter writer(target);
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        try {
            writer.write(std::string_view(buffer, n));
        } catch (...) {
            std::fclose(in);
            throw;
        }
    }
    const bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (read_error) throw EFileError("Disk read error");
    writer.commit();
}

void keep_file_as(const std::string& source, const std::string& target)
{
    if (fileio::link(source, target) == 0) {
        sync_folder(folder_of(target));
        return;
    }
    if (errno == EEXIST) {
        // Linked under a fresh name beside the target first, then renamed over it, so that the
        // target is at every moment either its old file or the new link.
        const std::string name = std::filesystem::path(target).filename().string();
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string temporary = folder_of(target) + "/." + name + "." + std::to_string(::getpid()) + "-" +
                                          std::to_string(attempt) + "-" +
                                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
            if (fileio::link(source, temporary) != 0) {
                if (errno == EEXIST) continue;
                break;
            }
            const bool renamed = std::rename(temporary.c_str(), target.c_str()) == 0;
            // A rename between two names of one file leaves both names.
            ::unlink(temporary.c_str());
            if (!renamed) break;
            sync_folder(folder_of(target));
            return;
        }
    }
    copy_file_atomically(source, target);
}
