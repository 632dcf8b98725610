#pragma once

#include "Core/Rates.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// Walks through the edit units of a sound track. Each ends at the first whole sample at or after its exact end, so
/// 48 kHz at 30000/1001 gives 1602, 1602, 1601, 1602, 1601. (The cadence of ST 299-1 rounds to the nearest instead.)
class SoundCadence {
public:
    /// Throws `InvalidValue` unless the edit rate is positive and the sampling rate a number that is not negative.
    SoundCadence(const Rational32& audioSamplingRate, const Rational32& editRate);

    /// The samples of the present edit unit.
    std::uint64_t samples() const { return samplesBefore(m_unit + 1) - samplesBefore(m_unit); }
    void advance() { ++m_unit; }

    std::uint64_t mostSamplesInAUnit() const { return samplesBefore(1); }

private:
    std::uint64_t samplesBefore(std::uint64_t unit) const;

    Rational64 m_samplesPerUnit;
    std::uint64_t m_unit = 0;
};

} // namespace Vantrel::DataIO
