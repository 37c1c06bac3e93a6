#include "toolkit/detail/childprocess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The address space the process holds now: a limit below it would stop the child at once.
std::uint64_t currentaddressspace()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

bool writeall(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void runchild(int fd, const std::function<std::string()>& work, const ChildLimits& limits,
                           std::uint64_t addressspace)
{
    const rlimit memory{addressspace + limits.memory, addressspace + limits.memory};
    const rlimit cpu{limits.cpuseconds, limits.cpuseconds + 1};
    const rlimit core{0, 0};   // an abort leaves no core file behind
    ::setrlimit(RLIMIT_CORE, &core);
    // What a library says on its way down (an assertion, a warning) is not the program's.
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::close(quiet);
    }
    if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0) ::_exit(2);
    int status = 1;
    try {
        if (writeall(fd, work())) status = 0;
    } catch (...) {
        // out of memory, or the work gave up: no result
    }
    ::_exit(status);
}

}  // namespace

std::optional<std::string> runinchild(const std::function<std::string()>& work, const ChildLimits& limits)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const std::uint64_t addressspace = currentaddressspace();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        runchild(fds[1], work, limits, addressspace);
    }
    ::close(fds[1]);

    std::string bytes;
    bytes.reserve(std::min(limits.expected, limits.output));
    bool complete = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallseconds);
    char buffer[1 << 16];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int wait = limits.going ? static_cast<int>(std::min<long long>(left.count(), 100)) : static_cast<int>(left.count());
        const int ready = ::poll(&p, 1, wait);
        if (limits.going && !limits.going()) break;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && limits.going) continue;
        if (ready <= 0) break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (n == 0) {
            complete = true;
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > limits.output) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!complete) ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child that cannot be waited for has told nothing about how it ended.
    if (waited != pid || !complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return bytes;
}
