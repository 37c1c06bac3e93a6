// shell/backuptimer.h: the main window's timed backup, without the timer: the interval a setting
// gives, and what one tick does. A tick writes the backup copy ".LC!" of a changed project that
// has a file, at most once per change, never while other work is under way, and tells the user
// of a failure once per change rather than at every tick.
#pragma once

#include <cstdint>
#include <string>

// The timer's interval in milliseconds for the setting "backupfreq": 0 off, 1 to 5 every 5,
// 10, 15, 30 or 60 minutes; any other value off.
int backupinterval(std::uint8_t backupfreq);

enum class BackupOutcome : std::uint8_t {
    nothing,   // nothing to back up: unchanged, already backed up, or no file yet
    busy,      // a long task, a read or a write is under way: next tick
    written,   // `backedup` set, `backuptime` the time of the write
    failed,    // the copy could not be written; said once per change
};

class BackupKeeper {
public:
    // One tick of the timer on the project in memory.
    BackupOutcome tick();

private:
    std::uint64_t m_failedchange = 0;   // the change whose backup failed and was reported
    bool m_failed = false;
};

// The time of day as the backup time shows it, "hh:mm:ss".
std::string timeofdaytext();
