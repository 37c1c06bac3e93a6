// tests/toolkit/ordinaryuser.h: part of a test run as an ordinary user, for the cases that a
// file's or folder's permissions decide and that root would pass. Run by root (as CI is), the
// part runs in a child process that becomes "nobody"; its verdict comes back as the exit code,
// so it reports through its result, not through assertions.
#pragma once

#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles {

inline constexpr uid_t nobody = 65534;

// Gives the folder and everything in it to the ordinary user the checks run as; nothing to do
// when the test is not root.
inline void givetoordinaryuser(const std::filesystem::path& folder)
{
    if (::geteuid() != 0) return;
    [[maybe_unused]] int ignored = ::chown(folder.c_str(), nobody, nobody);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        ignored = ::lchown(entry.path().c_str(), nobody, nobody);
}

// The verdict of `check` run as an ordinary user; nothing when the rights cannot be dropped
// here, so that the caller can skip with a reason.
inline std::optional<bool> asordinaryuser(const std::function<bool()>& check)
{
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int result = 0;
    if (::waitpid(child, &result, 0) != child) return std::nullopt;
    if (!WIFEXITED(result)) return false;   // the check crashed
    if (WEXITSTATUS(result) == 3) return std::nullopt;
    return WEXITSTATUS(result) == 0;
}

}  // namespace testfiles
