// toolkit/atomicfile.h: writing a file so that the old one survives every failure.
// The new content goes to a temporary file in the target's folder, is flushed to disk and
// only then renamed over the target; a crash or a full disk leaves the old file as it was.
#pragma once

#include "toolkit/fileio.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What commit_together and commit_after raise when a rename failed and a target renamed before
// it could not get its old file back: such a target holds its new file, and its old one stays
// under `kept` (empty: it had none). `what()` and `error` are those of the failed rename.
struct ECommitIncomplete : EFileWriteError {
    struct Left {
        std::string target;
        std::string kept;
    };
    ECommitIncomplete(const EFileWriteError& failure, std::vector<Left> left)
        : EFileWriteError(failure), left(std::move(left))
    {
    }
    std::vector<Left> left;
};

class AtomicFileWriter {
public:
    // Opens a temporary file beside `target` (a hidden name that only this program's writers
    // make: "." + name + ".kavla-" + six letters or digits), with the mode of the target where
    // it exists.
    // Raises EFileWriteError when the folder cannot take a new file (missing, read-only) and
    // when the target exists and this user may not write it: a file the user protected is never
    // replaced behind his back by the rename. Every failure below is an EFileWriteError too.
    explicit AtomicFileWriter(std::string target);
    // Without commit() the temporary file is removed and the target is left untouched.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Raises EFileError("Disk write error") when the bytes cannot be written; the bytes go
    // out in blocks, so a full disk may show only at a later write or at commit().
    void write(std::string_view bytes);
    // Everything but the rename: the bytes written, synced to the disk and the temporary
    // file closed. Raises EFileError on any failure; the target is untouched either way.
    void finish();
    // finish() where it has not run, then the rename over the target. Raises EFileError on
    // any failure, in which case the target is as it was before.
    void commit();

    const std::string& target() const { return m_target; }
    const std::string& temporaryname() const { return m_temp; }

private:
    friend void commit_together(std::initializer_list<AtomicFileWriter*> writers);
    friend void commit_after(const std::string& first, const std::function<void()>& put_first,
                             std::initializer_list<AtomicFileWriter*> writers);
    void rename_into_place();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_finished = false;   // the temporary file is complete, closed and waits for its rename
    bool m_committed = false;
    std::string m_buffer;
    bool m_failed = false;
    int m_error = 0;                  // the system's code of the failure, once m_failed
    long long m_written = 0;          // bytes handed to the system
    long long m_writebackfrom = 0;    // the bytes before it are on their way to the disk

    void drain();
    void startwriteback();
};

// Commits several files as one set (the pages of one export): all are finished before the
// first rename, and when a rename fails the targets renamed before get their old files back.
// Raises EFileError on failure; the targets then hold the old set, or after the last rename
// the new one, never a mix, unless a target cannot get its old file back (ECommitIncomplete).
void commit_together(std::initializer_list<AtomicFileWriter*> writers);

// Commits `writers` as one set with a first file that another writer puts in place at `first`
// (`put_first`, the close of a writer this one cannot reach): the writers are finished, the
// old files kept under second names, `put_first` runs, and then the writers are renamed. When
// `put_first` raises, nothing of the writers is in place; when a rename fails, the targets
// renamed before, `first` included, get their old files back. The writers' files take the first
// file's modification time, so that the set reads as written together and never as older than
// it. Raises EFileError (or what `put_first` raised); the targets then hold the old set, unless
// a target cannot get its old file back (ECommitIncomplete, which names it).
void commit_after(const std::string& first, const std::function<void()>& put_first,
                  std::initializer_list<AtomicFileWriter*> writers);

// What a save of a set of files left behind where it was killed: its temporary files (an
// AtomicFileWriter's) and the old files commit_together and commit_after kept under second
// names (that name + ".old", ".first.old"). A save holds a SaveLock on the folders of its
// targets from before its first file to after its last rename; remove_leftovers then removes
// the leftovers of saves of those targets, and only where no other save holds a lock on the
// folder, so that a save in flight (a second instance writing the same project) keeps its
// files. Names of that form that are no regular file (a link, a folder) and every other name
// (a user's ".study.lcm.backup.old") stay. A folder whose file system takes no lock is never
// cleaned up.
class SaveLock {
public:
    // A shared lock on the folder of each target, waiting while a cleanup runs there.
    explicit SaveLock(const std::vector<std::string>& targets);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Gives up this save's locks (its own files are in place or gone by now) and removes the
    // leftovers of the targets in each folder that no other save holds.
    void remove_leftovers();

private:
    void release();
    std::vector<std::string> m_targets;
    std::vector<int> m_locks;
};

// Whether `name` (a name in a folder, without the folder) is a leftover of a save of a file
// named `target` (without the folder), in the form SaveLock removes.
bool is_save_leftover(const std::string& name, const std::string& target);

// Gives the file `from` the name `to` where no file has that name: false, with errno EEXIST
// where one has, or the system's code where the folder refuses; `from` then stays as it is.
bool rename_without_replacing(const std::string& from, const std::string& to);

// The whole of `bytes` into `target`, atomically; raises EFileError on failure.
void write_file_atomically(const std::string& target, std::string_view bytes);

// Copies `source` to `target` atomically (used for safety copies of an intact old file).
void copy_file_atomically(const std::string& source, const std::string& target);

// The bytes of `source` under the name `target` as well, replacing any file of that name: a
// second link to the file where the folder allows it (no bytes copied), else a copy made by
// copy_file_atomically. Meant for a file that is only ever replaced by a rename, never written
// in place (every file AtomicFileWriter writes), so the second name keeps the old bytes.
void keep_file_as(const std::string& source, const std::string& target);
