// tests/model/cancelat.h: a progress sink whose user presses Cancel once k steps are done.
#pragma once

#include "toolkit/progress.h"

#include <cstdint>

class CancelAt final : public ProgressReporter {
public:
    explicit CancelAt(std::uint32_t k) : m_k(k) {}

protected:
    void processmessages() override
    {
        if (stepsdone() >= m_k) requestcancel();
    }

private:
    std::uint32_t m_k;
};
