#include "toolkit/detail/childprocess.h"

#include "toolkit/numtext.h"

#include "numerics/cancel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How a child ends beside 0 (its answer sent) and 1 (failed, in words where it could say them).
constexpr int outofmemory = 3;        // std::bad_alloc
constexpr int memorynotlimited = 4;   // the limit on its address space could not be set

// What the child sends, each behind a kind and a length: how far the work has come (a double),
// the answer, or the words of a failure.
constexpr char progressframe = 'p', answerframe = 'a', failureframe = 'f';
constexpr std::size_t headersize = 1 + sizeof(std::uint64_t);
constexpr std::size_t longestfailure = 4096;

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

bool writeall(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sendframe(int fd, char kind, const void* data, std::size_t size)
{
    char header[headersize];
    header[0] = kind;
    const std::uint64_t length = size;
    std::memcpy(header + 1, &length, sizeof length);
    return writeall(fd, header, headersize) && writeall(fd, static_cast<const char*>(data), size);
}

// A limit of the child: what the caller wants, within what the program itself runs under (an
// unprivileged process may lower a limit, never raise the hard one).
rlimit within(int resource, rlim_t soft, rlim_t hard)
{
    rlimit inherited{RLIM_INFINITY, RLIM_INFINITY};
    ::getrlimit(resource, &inherited);
    return {std::min(soft, inherited.rlim_cur), std::min(hard, inherited.rlim_max)};
}

[[noreturn]] void runchild(int fd, pid_t parent, const std::function<std::string(const ChildProgress&)>& work,
                           const rlimit& memory, const rlimit& cpu)
{
    // Dies with the program: one killed from outside leaves no child working on. A parent that
    // is gone already (the signal is asked for too late then) ends it here.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    const rlimit core{0, 0};   // an abort leaves no core file behind
    ::setrlimit(RLIMIT_CORE, &core);
    // What a library says on its way down (an assertion, a warning) is not the program's.
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::close(quiet);
    }
    // The polls the program installed reach its window, which is the parent's, not the child's.
    numerics::leave_window_polls();
    if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(memorynotlimited);
    int status = 1;
    try {
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0) throw std::runtime_error("its limit of processor time could not be set");
        // A thousandth at a time: some hundreds of small writes, however often the work says it.
        double said = -1;
        const ChildProgress progress = [fd, &said](double fraction) {
            if (!(fraction >= said + 1e-3 || fraction <= said - 1e-3)) return;
            said = fraction;
            sendframe(fd, progressframe, &fraction, sizeof fraction);
        };
        const std::string answer = work(progress);
        if (sendframe(fd, answerframe, answer.data(), answer.size())) status = 0;
    } catch (const std::bad_alloc&) {
        status = outofmemory;
    } catch (const std::exception& e) {
        sendframe(fd, failureframe, e.what(), std::min(std::strlen(e.what()), longestfailure));
    } catch (...) {
        // the work gave up without words: no answer
    }
    ::_exit(status);
}

// The child and the read end of its pipe, for one call: however the call is left, the child is
// killed and reaped and the pipe closed. Made before the fork (nothing that can throw then
// stands between the fork and the guard), told the child once it runs.
class Child {
public:
    Child() = default;
    ~Child()
    {
        if (m_fd >= 0) ::close(m_fd);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void take(pid_t pid, int fd)
    {
        m_pid = pid;
        m_fd = fd;
    }
    int fd() const { return m_fd; }
    // The pipe read to its end: closed here, the child waited for afterwards.
    void closepipe()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    void kill() const
    {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
    }
    // False where the child could not be waited for (it told nothing of how it ended).
    bool wait()
    {
        if (m_pid <= 0) return false;
        pid_t waited = 0;
        do {
            waited = ::wait4(m_pid, &status, 0, &usage);
        } while (waited < 0 && errno == EINTR);
        m_pid = 0;
        return waited > 0;
    }
    int status = 0;
    rusage usage{};

private:
    pid_t m_pid = 0;
    int m_fd = -1;
};

// The child's frames as they come, in pieces of any size: the answer straight into its place,
// how far the work has come told to the caller.
class Frames {
public:
    enum class Verdict { more, toolong, damaged };
    Frames(const ChildLimits& limits, std::string& answer, std::function<void(double)> progress)
        : m_limits(limits), m_answer(answer), m_progress(std::move(progress))
    {
    }

    Verdict take(const char* data, std::size_t size)
    {
        while (size > 0) {
            if (m_have < headersize) {
                const std::size_t part = std::min(size, headersize - m_have);
                std::memcpy(m_header + m_have, data, part);
                m_have += part;
                data += part;
                size -= part;
                if (m_have < headersize) break;
                if (const Verdict v = begin(); v != Verdict::more) return v;
            } else {
                const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_left));
                if (m_kind == answerframe) {
                    m_answer.append(data, part);
                    tell(m_said + (1 - m_said) * static_cast<double>(m_answer.size()) / static_cast<double>(m_total));
                } else {
                    m_small.append(data, part);
                }
                m_left -= part;
                data += part;
                size -= part;
            }
            if (m_have == headersize && m_left == 0) end();
        }
        return Verdict::more;
    }
    bool answered() const { return m_answered; }
    const std::string& failure() const { return m_failure; }

private:
    Verdict begin()
    {
        m_kind = m_header[0];
        std::memcpy(&m_left, m_header + 1, sizeof m_left);
        m_small.clear();
        switch (m_kind) {
        case answerframe:
            if (m_answered) return Verdict::damaged;
            if (m_left > m_limits.output) return Verdict::toolong;
            m_total = m_left;
            m_answer.reserve(static_cast<std::size_t>(m_left));
            return Verdict::more;
        case progressframe: return m_left == sizeof(double) ? Verdict::more : Verdict::damaged;
        case failureframe: return m_left <= longestfailure ? Verdict::more : Verdict::damaged;
        default: return Verdict::damaged;
        }
    }
    void end()
    {
        m_have = 0;
        if (m_kind == answerframe) {
            m_answered = true;
        } else if (m_kind == failureframe) {
            m_failure = m_small;
        } else {
            double fraction = 0;
            std::memcpy(&fraction, m_small.data(), sizeof fraction);
            if (fraction >= 0 && fraction <= 1) {
                m_said = fraction;
                tell(fraction);
            }
        }
    }
    void tell(double fraction)
    {
        if (!m_progress || fraction == m_told || (fraction < m_told + 1e-3 && fraction > m_told - 1e-3 && fraction != 1))
            return;
        m_told = fraction;
        m_progress(fraction);
    }

    const ChildLimits& m_limits;
    std::string& m_answer;
    std::function<void(double)> m_progress;
    char m_header[headersize]{};
    std::size_t m_have = 0;
    char m_kind = 0;
    std::uint64_t m_left = 0, m_total = 0;
    std::string m_small, m_failure;
    bool m_answered = false;
    double m_said = 0, m_told = -1;
};

std::string megabytes(std::uint64_t bytes)
{
    return format_general(static_cast<long double>(bytes) / 1048576.0L, 3, '.') + " MB";
}

}  // namespace

std::uint64_t addressspaceleft()
{
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    ::getrlimit(RLIMIT_AS, &limit);
    if (limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    const std::uint64_t held = currentaddressspace();
    return limit.rlim_cur > held ? limit.rlim_cur - held : 0;
}

std::string childending(const ChildResult& r)
{
    switch (r.ending) {
    case ChildEnding::finished: return "finished";
    case ChildEnding::failed: return r.message.empty() ? "ended without an answer" : "failed: " + r.message;
    case ChildEnding::memory:
        if (!r.message.empty()) return r.message;
        if (r.signal == SIGKILL)
            return "was killed by the system for lack of memory, holding " + megabytes(r.peak);
        return "ran out of memory under the limit of " + megabytes(r.memorylimit) + " on its address space, " +
               megabytes(r.memorystart) + " of it held by the program (" + megabytes(r.memoryasked) + " asked)";
    case ChildEnding::signal: {
        const char* name = ::sigabbrev_np(r.signal);
        const char* said = ::sigdescr_np(r.signal);
        return "died of signal " + (name ? "SIG" + std::string(name) : std::to_string(r.signal)) +
               (said ? " (" + std::string(said) + ")" : std::string());
    }
    case ChildEnding::time: return "ran out of time (" + std::to_string(r.seconds) + " s)";
    case ChildEnding::output: return "sent back more than allowed";
    case ChildEnding::stopped: return "was stopped";
    }
    return {};
}

ChildResult runinchild(const std::function<std::string(const ChildProgress&)>& work, const ChildLimits& limits)
{
    std::vector<ChildResult> results = runinchildren({work}, limits);
    return std::move(results.front());
}

std::vector<ChildResult> runinchildren(const std::vector<std::function<std::string(const ChildProgress&)>>& works,
                                       const ChildLimits& limits)
{
    const std::size_t count = works.size();
    std::vector<ChildResult> results(count);
    if (count == 0) return results;
    const std::uint64_t start = currentaddressspace();
    const rlim_t room = std::min<std::uint64_t>(limits.memory, RLIM_INFINITY - start);
    const rlimit memory = within(RLIMIT_AS, start + room, start + room);
    const rlimit cpu = within(RLIMIT_CPU, limits.cpuseconds, rlim_t{limits.cpuseconds} + 1);
    for (ChildResult& result : results) {
        result.memoryasked = limits.memory;
        result.memorystart = start;
        result.memorylimit = memory.rlim_cur;
    }
    // The whole is as far as its children are, together.
    std::vector<double> said(count, 0.0);
    const auto told = [&limits, &said](std::size_t c, double fraction) {
        said[c] = fraction;
        double sum = 0;
        for (const double f : said) sum += f;
        limits.progress(sum / static_cast<double>(said.size()));
    };
    std::vector<Frames> frames;
    frames.reserve(count);
    for (std::size_t c = 0; c < count; ++c)
        frames.emplace_back(limits, results[c].bytes,
                            limits.progress ? std::function<void(double)>([&told, c](double f) { told(c, f); })
                                            : std::function<void(double)>());

    std::vector<Child> children(count);
    std::vector<char> open(count, 0);
    const pid_t parent = ::getpid();
    for (std::size_t c = 0; c < count; ++c) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) continue;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            runchild(fds[1], parent, works[c], memory, cpu);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            continue;
        }
        children[c].take(pid, fds[0]);
        open[c] = 1;
        results[c].started = true;
    }

    enum class Cut { none, stopped, time, output, broken };
    std::vector<Cut> cut(count, Cut::none);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallseconds);
    // The stop is asked once a tenth of a second, however the answer comes in pieces: a Cancel is
    // heard as soon, and the window is asked as often on a busy machine as on a quiet one.
    constexpr std::chrono::milliseconds askpause{100};
    std::chrono::steady_clock::time_point askedat{};   // long ago: asked at once
    std::vector<pollfd> polled;
    std::vector<std::size_t> whose;
    char buffer[1 << 16];
    const auto cutall = [&](Cut why) {
        for (std::size_t c = 0; c < count; ++c)
            if (open[c] != 0) {
                cut[c] = why;
                open[c] = 0;
            }
    };
    while (std::find(open.begin(), open.end(), 1) != open.end()) {
        const auto now = std::chrono::steady_clock::now();
        if (limits.going && now - askedat >= askpause) {
            askedat = now;
            if (!limits.going()) {
                cutall(Cut::stopped);
                break;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) {
            cutall(Cut::time);
            break;
        }
        polled.clear();
        whose.clear();
        for (std::size_t c = 0; c < count; ++c)
            if (open[c] != 0) {
                polled.push_back({children[c].fd(), POLLIN, 0});
                whose.push_back(c);
            }
        // Until the next ask; the progress is told as the words come.
        long long wait = INT32_MAX;
        if (limits.going)
            wait = std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(askedat + askpause - now).count());
        const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::min<long long>(left.count(), wait)));
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        for (std::size_t at = 0; at < polled.size(); ++at) {
            if (ready > 0 && polled[at].revents == 0) continue;
            const std::size_t c = whose[at];
            const ssize_t n = ready < 0 ? -1 : ::read(children[c].fd(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) {
                open[c] = 0;
                children[c].closepipe();
                continue;
            }
            const Frames::Verdict verdict = n < 0 ? Frames::Verdict::damaged : frames[c].take(buffer, static_cast<std::size_t>(n));
            if (verdict != Frames::Verdict::more) {
                cut[c] = verdict == Frames::Verdict::toolong ? Cut::output : Cut::broken;
                open[c] = 0;
            }
        }
    }

    for (std::size_t c = 0; c < count; ++c) {
        ChildResult& result = results[c];
        if (!result.started) {
            result.message = "no process could be started for it";
            continue;
        }
        Child& child = children[c];
        if (cut[c] != Cut::none) child.kill();
        const bool waited = child.wait();
        result.peak = static_cast<std::uint64_t>(child.usage.ru_maxrss) * 1024;
        if (cut[c] == Cut::stopped) {
            result.ending = ChildEnding::stopped;
        } else if (cut[c] == Cut::time) {
            result.ending = ChildEnding::time;
            result.seconds = limits.wallseconds;
        } else if (cut[c] == Cut::output) {
            result.ending = ChildEnding::output;
        } else if (cut[c] == Cut::broken) {
            result.message = "sent back what could not be read";
        } else if (waited && WIFEXITED(child.status)) {
            const int code = WEXITSTATUS(child.status);
            if (code == 0 && frames[c].answered()) {
                result.ending = ChildEnding::finished;
            } else if (code == outofmemory) {
                result.ending = ChildEnding::memory;
            } else if (code == memorynotlimited) {
                result.ending = ChildEnding::memory;
                result.message = "could not be limited to " + megabytes(result.memorylimit) + " of address space";
            } else {
                result.message = frames[c].failure();
            }
        } else if (waited && WIFSIGNALED(child.status)) {
            result.signal = WTERMSIG(child.status);
            const rusage& u = child.usage;
            const double cpuseconds = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                                      static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
            if (result.signal == SIGXCPU || (result.signal == SIGKILL && cpuseconds >= static_cast<double>(cpu.rlim_cur))) {
                result.ending = ChildEnding::time;
                result.seconds = static_cast<unsigned>(cpu.rlim_cur);
            } else {
                // A SIGKILL nobody here sent: the system's killer of processes when memory runs out.
                result.ending = result.signal == SIGKILL ? ChildEnding::memory : ChildEnding::signal;
            }
        }
        if (result.ending != ChildEnding::finished) std::string().swap(result.bytes);
    }
    return results;
}
