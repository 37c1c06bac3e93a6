// model/stages.h: the stages of the calculation, each with a done flag that the calculation
// sets when it has built the stage and that the lists clear when they change what it reads.
#pragma once

#include <cstdint>

namespace stage {
enum Stage : std::uint8_t {
    dimensioned,
    technologybuilt,
    technologyvariancebuilt,
    demandset,
    interventionbuilt,
    interventionvariancebuilt,
    characterisationbuilt,
    characterisationvariancebuilt,
    totalsbuilt,
    totalsvariancebuilt,
    normalisationvariancebuilt,
    weightsbuilt,
    weightsvariancebuilt,
};
}  // namespace stage

// A set of stages: the done flags of the calculation, or the flags one change clears.
class StageSet {
public:
    constexpr StageSet() = default;
    constexpr StageSet(stage::Stage s) : m_bits(bit(s)) {}   // NOLINT: a stage is a set of one
    constexpr bool has(stage::Stage s) const { return (m_bits & bit(s)) != 0; }
    constexpr void set(stage::Stage s, bool on) { m_bits = on ? m_bits | bit(s) : m_bits & ~bit(s); }
    constexpr void remove(StageSet other) { m_bits &= ~other.m_bits; }
    constexpr StageSet operator|(StageSet other) const { return StageSet(m_bits | other.m_bits); }
    constexpr bool operator==(const StageSet&) const = default;

private:
    constexpr explicit StageSet(std::uint32_t bits) : m_bits(bits) {}
    static constexpr std::uint32_t bit(stage::Stage s) { return 1U << s; }
    std::uint32_t m_bits = 0;
};
constexpr StageSet operator|(stage::Stage a, stage::Stage b) { return StageSet(a) | StageSet(b); }
