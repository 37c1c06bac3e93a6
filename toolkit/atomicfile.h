// toolkit/atomicfile.h: writing a file so that the old one survives every failure.
// The new content goes to a temporary file in the target's folder, is flushed to disk and
// only then renamed over the target; a crash or a full disk leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class AtomicFileWriter {
public:
    // Opens a temporary file beside `target`. Raises EFileError when the folder cannot
    // take a new file (missing, read-only).
    explicit AtomicFileWriter(std::string target);
    // Without commit() the temporary file is removed and the target is left untouched.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Raises EFileError("Disk write error") when the bytes cannot be written; the bytes go
    // out in blocks, so a full disk may show only at a later write or at commit().
    void write(std::string_view bytes);
    // Flushes, syncs and renames over the target. Raises EFileError on any failure, in
    // which case the target is as it was before.
    void commit();

    const std::string& target() const { return m_target; }
    const std::string& temporaryname() const { return m_temp; }

private:
    std::string m_target;
    std::string m_temp;
    std::FILE* m_file = nullptr;
    std::string m_buffer;
    bool m_failed = false;
    long long m_writebackfrom = 0;   // the bytes before it are on their way to the disk

    void drain();
    void startwriteback();
};

// The whole of `bytes` into `target`, atomically; raises EFileError on failure.
void write_file_atomically(const std::string& target, std::string_view bytes);

// Copies `source` to `target` atomically (used for safety copies of an intact old file).
void copy_file_atomically(const std::string& source, const std::string& target);

// The bytes of `source` under the name `target` as well, replacing any file of that name: a
// second link to the file where the folder allows it (no bytes copied), else a copy made by
// copy_file_atomically. Meant for a file that is only ever replaced by a rename, never written
// in place (every file AtomicFileWriter writes), so the second name keeps the old bytes.
void keep_file_as(const std::string& source, const std::string& target);
