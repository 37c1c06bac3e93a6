#include "toolkit/detail/childprocess.h"

#include "numerics/cancel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Work = std::function<std::string(const ChildProgress&)>;

// Takes `megabytes` of memory for a moment.
volatile char seen = 0;
void hold(std::size_t megabytes)
{
    const std::vector<char> held(megabytes << 20, 'x');
    seen = held[held.size() / 2];
}

int openfiles()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) ++count;
        ::closedir(dir);
    }
    return count;
}

// No child of this process left, running or unreaped.
bool nochildren() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

}  // namespace

TEST(runinchild, SaysHowTheChildEnded)
{
    ChildLimits tight;
    tight.memory = 64u << 20;
    tight.cpuseconds = 1;
    tight.wallseconds = 2;
    tight.output = 1000;
    struct Case {
        const char* what;
        Work work;
        ChildEnding ending;
        std::string said;
    };
    volatile bool forever = true;
    const Case cases[] = {
        {"a result", [](const ChildProgress&) { return std::string("cells\0and more", 14); }, ChildEnding::finished,
         "finished"},
        {"an empty result", [](const ChildProgress&) { return std::string(); }, ChildEnding::finished, "finished"},
        {"a library's assertion", [](const ChildProgress&) -> std::string { std::abort(); }, ChildEnding::signal,
         "died of signal SIGABRT (Aborted)"},
        {"a crash",
         [](const ChildProgress&) -> std::string {
             std::raise(SIGSEGV);
             return "unreachable";
         },
         ChildEnding::signal, "died of signal SIGSEGV (Segmentation fault)"},
        {"an exception", [](const ChildProgress&) -> std::string { throw std::runtime_error("damaged"); },
         ChildEnding::failed, "failed: damaged"},
        {"an exception without words", [](const ChildProgress&) -> std::string { throw 5; }, ChildEnding::failed,
         "ended without an answer"},
        {"a runaway allocation",
         [](const ChildProgress&) {
             std::vector<std::string> hoard;
             for (;;) hoard.emplace_back(16u << 20, 'x');   // 64 MB runs out after four
             return std::string();
         },
         ChildEnding::memory, "ran out of memory under the limit of "},
        {"the system's killer of processes",
         [](const ChildProgress&) -> std::string {
             std::raise(SIGKILL);
             return "unreachable";
         },
         ChildEnding::memory, "was killed by the system for lack of memory, holding "},
        {"an endless loop",
         [&forever](const ChildProgress&) {
             while (forever) {
             }
             return std::string();
         },
         ChildEnding::time, "ran out of time (1 s)"},
        {"a wait without end",
         [](const ChildProgress&) {
             for (;;) ::pause();
             return std::string();
         },
         ChildEnding::time, "ran out of time (2 s)"},
        {"too much to send back", [](const ChildProgress&) { return std::string(1001, 'x'); }, ChildEnding::output,
         "sent back more than allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult result = runinchild(c.work, tight);
        EXPECT_EQ(result.ending, c.ending);
        EXPECT_EQ(childending(result).substr(0, c.said.size()), c.said);
        EXPECT_EQ(result.bytes, c.ending == ChildEnding::finished ? c.work({}) : std::string());
    }
    EXPECT_TRUE(nochildren());
}

// A parent that is told to stop (a Cancel) ends a child that is still working within the pause
// between two asks, and hears nothing back.
TEST(runinchild, EndsTheChildWhenToldToStop)
{
    ChildLimits limits;
    int asked = 0;
    limits.going = [&asked] { return ++asked < 3; };
    const ChildResult result = runinchild(
        [](const ChildProgress&) {
            for (;;) ::pause();
            return std::string();
        },
        limits);
    EXPECT_EQ(result.ending, ChildEnding::stopped);
    EXPECT_EQ(childending(result), "was stopped");
    EXPECT_EQ(asked, 3);
}

// What the work says of its progress comes to the parent between the asks of a Cancel, and the
// answer's bytes fill the rest of the way as they come; the answer is whole.
TEST(runinchild, TellsTheProgressTheChildReportsAndThenTheAnswerComing)
{
    ChildLimits limits;
    int asked = 0;
    limits.going = [&asked] { return ++asked > 0; };
    std::vector<double> told;
    limits.progress = [&told](double fraction) { told.push_back(fraction); };
    const std::string answer(4u << 20, 'f');
    const ChildResult result = runinchild(
        [&answer](const ChildProgress& progress) {
            progress(0.25);
            progress(0.25005);   // less than a thousandth: not sent
            std::this_thread::sleep_for(std::chrono::milliseconds(350));
            progress(0.5);
            progress(2);   // beyond the whole: not taken
            return answer;
        },
        limits);
    ASSERT_EQ(result.ending, ChildEnding::finished);
    EXPECT_EQ(result.bytes, answer);
    EXPECT_GE(asked, 3);
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0], 0.25);
    EXPECT_EQ(told[1], 0.5);
    EXPECT_EQ(told.back(), 1.0);
    for (std::size_t k = 1; k < told.size(); ++k) EXPECT_GT(told[k], told[k - 1]);
}

// The stop is asked by the clock, not by the pieces the child's words come in: a child that
// tells its progress in thousands of small steps over half a second is asked about as often as
// one that says nothing as long.
TEST(runinchild, AsksTheStopByTheClockNotByThePiecesThatCome)
{
    const Work chatty = [](const ChildProgress& progress) {
        for (int k = 1; k <= 2000; ++k) {
            progress(k / 2000.0);
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        return std::string(8u << 20, 'c');
    };
    ChildLimits limits;
    limits.output = 16u << 20;
    int asked = 0;
    limits.going = [&asked] { return ++asked > 0; };
    int told = 0;
    limits.progress = [&told](double) { ++told; };
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = runinchild(chatty, limits);
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() / 100;
    ASSERT_EQ(result.ending, ChildEnding::finished);
    EXPECT_GT(told, 100);   // the steps themselves all come through
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, tenths + 2);
}

// However the call is left, no child and no descriptor outlives it: a Cancel asked by a callback
// that raises while the child is blocked on a full pipe, and the progress callback raising in
// the middle of the answer.
TEST(runinchild, LeavesNoChildOrDescriptorBehindWhenItsCallbacksRaise)
{
    const int before = openfiles();
    const Work large = [](const ChildProgress& progress) {
        progress(0.5);
        return std::string(16u << 20, 'x');   // far beyond what a pipe holds
    };
    ChildLimits raisingstop;
    raisingstop.going = []() -> bool { throw std::runtime_error("stop"); };
    EXPECT_THROW(runinchild(large, raisingstop), std::runtime_error);
    ChildLimits raisingprogress;
    raisingprogress.output = 32u << 20;
    raisingprogress.progress = [](double fraction) {
        if (fraction > 0.5) throw std::runtime_error("progress");
    };
    EXPECT_THROW(runinchild(large, raisingprogress), std::runtime_error);
    EXPECT_EQ(openfiles(), before);
    EXPECT_TRUE(nochildren());
}

namespace {

// Runs work under limits the program is given, which cannot be raised again, and so ends the
// process: 0 where each ending was as it should be, with the words of two of them on stderr.
[[noreturn]] void rununderlimits()
{
    const rlim_t room = 512u << 20;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (std::fscanf(statm, "%llu", &pages) != 1) std::_Exit(10);
    std::fclose(statm);
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + room;
    const rlimit memory{limit, limit}, cpu{2, 3};
    if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0) std::_Exit(11);
    ChildLimits limits;
    limits.memory = std::uint64_t{1} << 40;   // far beyond the limit
    limits.cpuseconds = 60;
    const ChildResult fits = runinchild(
        [](const ChildProgress&) {
            hold(128);
            return std::string("fits");
        },
        limits);
    if (fits.ending != ChildEnding::finished || fits.bytes != "fits") std::_Exit(12);
    const ChildResult toolarge = runinchild(
        [](const ChildProgress&) {
            hold(1024);
            return std::string("does not fit");
        },
        limits);
    if (toolarge.ending != ChildEnding::memory || toolarge.memorylimit != limit) std::_Exit(13);
    volatile bool forever = true;
    const ChildResult endless = runinchild(
        [&forever](const ChildProgress&) {
            while (forever) {
            }
            return std::string();
        },
        limits);
    if (endless.ending != ChildEnding::time) std::_Exit(14);
    // The answer (300 MB) fits in the child, but not here beside what the parent took
    // meanwhile.
    std::vector<char> taken;
    limits.output = 512u << 20;
    limits.progress = [&taken](double) { taken.resize(300u << 20); };
    try {
        runinchild(
            [](const ChildProgress& progress) {
                progress(0.5);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return std::string(300u << 20, 'x');
            },
            limits);
        std::_Exit(15);
    } catch (const std::bad_alloc&) {
    }
    if (!nochildren()) std::_Exit(16);
    std::fprintf(stderr, "%s; %s", childending(toolarge).c_str(), childending(endless).c_str());
    std::_Exit(0);
}

}  // namespace

// Under a limit on the address space that the program is given (a shared machine, a batch
// system), the child asks for no more than that limit: work that fits runs, work that does
// not ends as lack of memory with the figures, and no room for the answer here passes on as
// std::bad_alloc with the child gone. The same for a limit of processor time.
TEST(runinchild, WorksWithinTheLimitsTheProgramRunsUnder)
{
    EXPECT_EXIT(
        rununderlimits(),
        ::testing::ExitedWithCode(0),
        "ran out of memory under the limit of [0-9.E]+ MB on its address space, [0-9.E]+ MB of it held by the "
        "program \\(1.05E6 MB asked\\); ran out of time \\(2 s\\)");
}

// A program killed from outside while its child works leaves no child behind: the child dies
// with it.
TEST(runinchild, TheChildDiesWithTheProgram)
{
    // Orphans come to this process, so that the child can be waited for here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Unreap {
        ~Unreap() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } unreap;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        runinchild(
            [&fds](const ChildProgress&) {
                const pid_t self = ::getpid();
                if (::write(fds[1], &self, sizeof self) != sizeof self) std::_Exit(1);
                for (;;) ::pause();
                return std::string();
            },
            ChildLimits{});
        std::_Exit(0);
    }
    ::close(fds[1]);
    pid_t child = 0;
    ASSERT_EQ(::read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(fds[0]);
    ::kill(program, SIGKILL);
    ASSERT_EQ(::waitpid(program, nullptr, 0), program);
    int status = 0;
    pid_t waited = 0;
    for (int k = 0; k < 500 && waited == 0; ++k) {
        waited = ::waitpid(child, &status, WNOHANG);
        if (waited == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(waited, child) << "the child outlived the program";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Several pieces of work at once: each answer comes back whole in its place, however large and
// whatever its order of ending, and one that ends otherwise leaves the others be; they work side
// by side (together in less than the sum of their times); the progress told is theirs together.
// A stop ends them all, and none outlives the call.
TEST(runinchildren, RunsTheWorkSideBySideEachAnswerInItsPlace)
{
    const int before = openfiles();
    ChildLimits limits;
    std::vector<double> told;
    limits.progress = [&told](double fraction) { told.push_back(fraction); };
    const auto sleeping = [](int milliseconds, std::string answer) -> Work {
        return [milliseconds, answer](const ChildProgress& progress) {
            progress(0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return answer;
        };
    };
    const std::string large(8u << 20, 'l');
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ChildResult> results = runinchildren(
        {sleeping(600, "first"), sleeping(100, large), [](const ChildProgress&) -> std::string { throw std::runtime_error("no room"); },
         sleeping(500, "")},
        limits);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].ending, ChildEnding::finished);
    EXPECT_EQ(results[0].bytes, "first");
    EXPECT_EQ(results[1].ending, ChildEnding::finished);
    EXPECT_EQ(results[1].bytes, large);
    EXPECT_EQ(results[2].ending, ChildEnding::failed);
    EXPECT_EQ(childending(results[2]), "failed: no room");
    EXPECT_EQ(results[3].ending, ChildEnding::finished);
    EXPECT_EQ(results[3].bytes, "");
    EXPECT_LT(took, std::chrono::milliseconds(1000));   // one after another: 1.2 s
    ASSERT_FALSE(told.empty());
    EXPECT_LE(told.front(), 0.5);
    for (std::size_t k = 1; k < told.size(); ++k) EXPECT_GE(told[k], told[k - 1]);
    EXPECT_TRUE(nochildren());

    ChildLimits stopping;
    int asked = 0;
    stopping.going = [&asked] { return ++asked < 3; };
    const Work forever = [](const ChildProgress&) {
        for (;;) ::pause();
        return std::string();
    };
    for (const ChildResult& r : runinchildren({forever, forever, forever}, stopping)) EXPECT_EQ(r.ending, ChildEnding::stopped);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(nochildren());
    EXPECT_EQ(openfiles(), before);
    EXPECT_TRUE(runinchildren({}, limits).empty());
}

// The child never asks the program's window: the poll, stop query and keep-alive the program
// installed (which reach its window) are not the child's; it asks none, the parent's stand.
TEST(runinchild, TheChildAsksNothingOfTheProgramsWindow)
{
    int asked = 0;
    struct Installed {
        numerics::CancelPoll poll, query;
        ~Installed()
        {
            numerics::setcancelpoll(std::move(poll));
            numerics::setstopquery(std::move(query));
        }
    } installed{numerics::setcancelpoll([&asked] { return ++asked > 0; }), numerics::setstopquery([&asked] { return ++asked > 0; })};
    const ChildResult result = runinchild(
        [](const ChildProgress&) { return std::string(numerics::pollcancel() || numerics::stopasked() ? "asked" : "not asked"); },
        ChildLimits{});
    EXPECT_TRUE(numerics::pollcancel());
    ASSERT_EQ(result.ending, ChildEnding::finished);
    EXPECT_EQ(result.bytes, "not asked");
    EXPECT_EQ(asked, 1);
}
