// tests/toolkit/memorylimit.h: the address space of the test held close to what it has, for one
// scope, so that an allocation beyond it fails as it would on a full machine.
#pragma once

#include <sys/resource.h>

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

// The address space of the process held to what it has now and `spare` bytes more, for one
// scope: an allocation beyond it fails as it would on a full machine.
class ScopedMemoryLimit {
public:
    explicit ScopedMemoryLimit(std::size_t spare)
    {
        // What the heap keeps of earlier work would serve the allocations otherwise: it is given
        // back, and blocks of a page or more are mapped apart, so that each needs address space anew.
        mallopt(M_MMAP_THRESHOLD, 4096);
        malloc_trim(0);
        getrlimit(RLIMIT_AS, &m_old);
        std::ifstream status("/proc/self/status");
        std::string key;
        std::size_t kilobytes = 0;
        while (status >> key) {
            if (key == "VmSize:") {
                status >> kilobytes;
                break;
            }
            status.ignore(4096, '\n');
        }
        rlimit limit = m_old;
        limit.rlim_cur = kilobytes * 1024 + spare;
        setrlimit(RLIMIT_AS, &limit);
    }
    ~ScopedMemoryLimit()
    {
        setrlimit(RLIMIT_AS, &m_old);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
    ScopedMemoryLimit(const ScopedMemoryLimit&) = delete;
    ScopedMemoryLimit& operator=(const ScopedMemoryLimit&) = delete;

private:
    rlimit m_old{};
};
