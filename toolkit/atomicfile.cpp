#include "toolkit/atomicfile.h"

#include "numerics/errors.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
std::string folder_of(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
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
}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : m_target(std::move(target))
{
    const std::string name = std::filesystem::path(m_target).filename().string();
    std::string pattern = folder_of(m_target) + "/." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) throw EFileError();
    m_temp.assign(buffer.data());
    // mkstemp creates 0600; a project file should carry the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        ::close(fd);
        std::remove(m_temp.c_str());
        throw EFileError();
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_file) {
        std::fclose(m_file);
        std::remove(m_temp.c_str());
    }
}

namespace {
// A project file is written a few bytes per line, billions of lines for the largest: the
// bytes are gathered here and handed on in blocks, not one locked stdio call per line.
constexpr std::size_t blocksize = std::size_t{1} << 20;
}  // namespace

void AtomicFileWriter::write(std::string_view bytes)
{
    if (!m_file || m_failed) throw EFileError("Disk write error");
    if (m_buffer.empty() && bytes.size() >= blocksize) {
        // A block as large as ours goes out as it is, without a copy into the buffer.
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
            m_failed = true;
            throw EFileError("Disk write error");
        }
        startwriteback();
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= blocksize) drain();
}

void AtomicFileWriter::drain()
{
    const bool ok = m_buffer.empty() || std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) == m_buffer.size();
    m_buffer.clear();
    if (!ok) {
        m_failed = true;
        throw EFileError("Disk write error");
    }
    startwriteback();
}

void AtomicFileWriter::startwriteback()
{
    // The disk writes what is complete while the caller makes the next block, so the sync at
    // commit() waits for the last blocks only, not for the whole file. Only a request: the
    // sync at commit() is what makes the file durable, and a file system that cannot start
    // the writing early (or refuses) just leaves it all to that sync.
    if (std::fflush(m_file) != 0) {
        m_failed = true;
        throw EFileError("Disk write error");
    }
    const off_t end = ::lseek(::fileno(m_file), 0, SEEK_CUR);
    if (end > m_writebackfrom) {
        ::sync_file_range(::fileno(m_file), m_writebackfrom, end - m_writebackfrom, SYNC_FILE_RANGE_WRITE);
        m_writebackfrom = end;
    }
}

void AtomicFileWriter::commit()
{
    if (!m_file) throw EFileError("File not open");
    bool ok = !m_failed;
    if (ok) {
        try {
            drain();
        } catch (const EFileError&) {
            ok = false;
        }
    }
    std::FILE* file = std::exchange(m_file, nullptr);
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        std::remove(m_temp.c_str());
        throw EFileError("Disk write error");
    }
    sync_folder(folder_of(m_target));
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
    if (::link(source.c_str(), target.c_str()) == 0) {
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
            if (::link(source.c_str(), temporary.c_str()) != 0) {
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
