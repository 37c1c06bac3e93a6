// toolkit/detail/childprocess.h: work that may take the program down, done in a child process.
// A library that parses an outside file can abort on its own assertions, allocate without
// bound or loop for minutes; in a forked child with limits on memory and time, any of these
// ends only the child, and the program hears how it ended. No shell and no command line are
// involved: the child is a copy of the program that runs one function and exits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the work calls, in the child, to say how far it has come: a fraction 0..1 of it.
using ChildProgress = std::function<void(double)>;

struct ChildLimits {
    // Address space the child may add to what it starts with; never more than the limit the
    // program itself runs under allows.
    std::uint64_t memory = 512u << 20;
    unsigned cpuseconds = 20;            // processor time, then the child is killed
    unsigned wallseconds = 30;           // time the parent waits, then it kills the child
    std::size_t output = 256u << 20;     // bytes the child may send back
    // Asked when the parent starts waiting and then every 100 ms, however the child's words come
    // (a Cancel); false ends the child at once.
    std::function<bool()> going{};
    // Told while the parent waits how far the whole has come (0..1): what the work said, and
    // then the answer's bytes as they come, which fill what the work's last word left.
    std::function<void(double)> progress{};
};

enum class ChildEnding : std::uint8_t {
    finished,   // the work returned its bytes
    failed,     // the work raised, or sent no answer, or no child could be started
    memory,     // an allocation failed in the child, its limit could not be set, or the system killed it
    signal,     // another signal ended it
    time,       // it ran out of processor time, or the parent's wait ran out
    output,     // it sent back more than allowed
    stopped,    // `going` said stop
};

struct ChildResult {
    ChildEnding ending = ChildEnding::failed;
    std::string bytes;     // finished: what the work returned
    // failed: what the work raised, in its own words (empty: nothing said); memory: that its
    // limit could not be set
    std::string message;
    int signal = 0;        // signal: the one that ended the child
    unsigned seconds = 0;  // time: the limit it ran into
    // The room asked beyond what the child started with, the limit set on its address space,
    // and what it started with (bytes).
    std::uint64_t memoryasked = 0, memorylimit = 0, memorystart = 0;
    std::uint64_t peak = 0;   // the most memory the child held resident (bytes), 0: not known
    bool started = false;     // a child was started for the work (failed else, said so)
};

// The address space (bytes) that the limit the program runs under still leaves it; the largest
// value where there is no limit.
std::uint64_t addressspaceleft();

// What ended the child, in words that follow the name of its work: "ran out of memory under
// ...", "died of signal SIGSEGV (Segmentation fault)", "was stopped".
std::string childending(const ChildResult& result);

// Runs `work` in a forked child and returns how it ended, with the bytes it returned where it
// finished. The parent keeps nothing of the child's state; the child never returns into the
// caller's code (it ends with _exit, running no destructors or exit handlers of the program),
// dies with the program, and neither it nor its pipe outlives the call, however the call is left
// (an exception of `going` or `progress`, or no memory here for the answer, passes on).
ChildResult runinchild(const std::function<std::string(const ChildProgress&)>& work, const ChildLimits& limits);

// The same for several pieces of work at once, each in a child of its own under `limits` (the
// memory is each child's; the wall time, `going` and the progress are the whole's: the progress
// told is the children's taken together). A child that ends otherwise leaves the others be.
std::vector<ChildResult> runinchildren(const std::vector<std::function<std::string(const ChildProgress&)>>& works,
                                       const ChildLimits& limits);
