#pragma once

#include "platform/MXF/Types/Rational.h"

#include <cstdint>

namespace MXF::SDK::Essence {

/// How many samples each edit unit holds when that is no whole number: 1602, 1601, 1602, 1601, 1602 for 48 kHz at
/// 30000/1001, as in ST 299-1.
class SampleCadence {
public:
    /// The edit rate must be above 0.
    SampleCadence(std::uint32_t samplingRate, const Templates::Rational32& editRate)
        : m_perUnit(Templates::Rational64(samplingRate) / editRate)
    {
    }

    /// Of a sampling rate that may be a fraction; both rates must be above 0.
    SampleCadence(const Templates::Rational32& samplingRate, const Templates::Rational32& editRate)
        : m_perUnit(Templates::Rational64(samplingRate) / editRate)
    {
    }

    std::uint64_t samplesBefore(std::uint64_t editUnit) const
    {
        const auto exact = static_cast<unsigned __int128>(editUnit) * m_perUnit.numerator();
        return static_cast<std::uint64_t>((exact + m_perUnit.denominator() / 2) / m_perUnit.denominator());
    }

    std::uint64_t samplesIn(std::uint64_t firstUnit, std::uint64_t unitCount = 1) const
    {
        return samplesBefore(firstUnit + unitCount) - samplesBefore(firstUnit);
    }

    /// Whether the first sample that the cadence gives the edit unit begins before the unit's exact start, inside the
    /// unit before it: the start is rounded down to that sample.
    bool beginsInTheUnitBefore(std::uint64_t editUnit) const
    {
        const auto exact = static_cast<unsigned __int128>(editUnit) * m_perUnit.numerator();
        return static_cast<unsigned __int128>(samplesBefore(editUnit)) * m_perUnit.denominator() < exact;
    }

    /// The number of edit units after which the pattern repeats.
    std::uint64_t period() const { return m_perUnit.denominator(); }

    std::uint64_t mostSamplesIn(std::uint64_t unitCount = 1) const
    {
        return (unitCount * m_perUnit.numerator() + period() - 1) / period();
    }

private:
    Templates::Rational64 m_perUnit;
};

} // namespace MXF::SDK::Essence
