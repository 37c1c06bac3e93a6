// tests/toolkit/faultplan.h: a failing disk for one test scope. The file layer's calls of the
// chosen kinds are counted from 1, and call `at` fails as the fault says (0: the calls are only
// counted); the layer has no faults again when the plan goes, also when an assertion fails.
#pragma once

#include "tests/toolkit/scopedhook.h"
#include "toolkit/fileio.h"

#include <cerrno>
#include <memory>
#include <set>

struct DiskFault {
    const char* name = "none";
    int error = 0;
    bool halfway = false;   // the call moves half of its bytes, and the next call of its kind fails
    bool lasting = false;   // every later write and sync fails too: a full disk, a size limit
};

// The faults a disk shows, one row each in the tables of the tests.
inline const DiskFault diskfaults[] = {
    {"EIO", EIO},
    {"a full disk", ENOSPC, true, true},
    {"a file size limit", EFBIG, true, true},
};

class FaultPlan {
public:
    FaultPlan(std::set<FileCall> kinds, int at = 0, DiskFault fault = {})
        : m_state(std::make_shared<State>(State{std::move(kinds), at, fault})),
          m_hook(setfilefaulthook, [state = m_state](FileCall call) { return state->next(call); })
    {
    }

    // Calls of the chosen kinds so far.
    int calls() const { return m_state->calls; }
    // Calls the plan made fail.
    int failures() const { return m_state->failures; }
    // The kind of call `at`, once it came.
    FileCall failedkind() const { return m_state->kind; }

private:
    struct State {
        std::set<FileCall> kinds;
        int at = 0;
        DiskFault fault;
        int calls = 0;
        int failures = 0;
        FileCall kind = FileCall::open;
        bool halfdone = false;   // the failing call moved half: the next of its kind fails

        FileFault fail()
        {
            ++failures;
            return {fault.error, false};
        }
        FileFault next(FileCall call)
        {
            if (!kinds.contains(call)) return {};
            ++calls;
            if (at == 0 || calls < at) return {};
            if (calls == at) {
                kind = call;
                if (fault.halfway && (call == FileCall::read || call == FileCall::write)) {
                    halfdone = true;
                    return {0, true};
                }
                return fail();
            }
            if (fault.lasting && (call == FileCall::write || call == FileCall::sync)) return fail();
            if (halfdone && call == kind) {
                halfdone = false;
                return fail();
            }
            return {};
        }
    };
    std::shared_ptr<State> m_state;
    ScopedHook<FileFaultHook> m_hook;
};
