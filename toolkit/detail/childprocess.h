// toolkit/detail/childprocess.h: work that may take the program down, done in a child process.
// A library that parses an outside file can abort on its own assertions, allocate without
// bound or loop for minutes; in a forked child with limits on memory and time, any of these
// ends only the child, and the program hears "no result". No shell and no command line are
// involved: the child is a copy of the program that runs one function and exits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct ChildLimits {
    std::uint64_t memory = 512u << 20;   // address space the child may add to what it starts with
    unsigned cpuseconds = 20;            // processor time, then the child is killed
    unsigned wallseconds = 30;           // time the parent waits, then it kills the child
    std::size_t output = 256u << 20;     // bytes the child may send back
    std::size_t expected = 0;            // bytes to make room for at once (a large answer grows in place)
    // Asked about every 100 ms while the parent waits (a Cancel); false ends the child at once.
    std::function<bool()> going{};
};

// Runs `work` in a forked child and returns the bytes it returned. nullopt when the child
// raised, died by a signal (an abort, a limit), ran out of memory or time, sent more than
// allowed, or `going` said stop. The parent keeps nothing of the child's state; the child never returns into the
// caller's code (it ends with _exit, running no destructors or exit handlers of the program).
std::optional<std::string> runinchild(const std::function<std::string()>& work, const ChildLimits& limits);
