/*
 * Counts the whole samples before an edit unit's start, rounded up; a unit's length is the
 * difference of two such counts, so rounding errors never add up.
 */
#include "DataIO/Sound/SoundCadence.h"

#include "Kiv/Assert.h"

namespace Vantrel::DataIO {

SoundCadence::SoundCadence(const Rational32& audioSamplingRate, const Rational32& editRate)
    : m_samplesPerUnit(Rational64(audioSamplingRate) / editRate)
{
    KIV_ENFORCE(editRate > 0, InvalidValue, L"Invalid edit rate " << editRate << L".");
    KIV_ENFORCE(audioSamplingRate >= 0 && audioSamplingRate.denominator() != 0, InvalidValue,
                L"Invalid audio sampling rate " << audioSamplingRate << L".");
}

std::uint64_t SoundCadence::samplesBefore(std::uint64_t unit) const
{
    // At 48 kHz and 30000/1001 a unit has 8008/5 samples, so one unit gives (8008 + 4) / 5 = 1602.
    const auto scaled = static_cast<unsigned __int128>(unit) * m_samplesPerUnit.numerator();
    return static_cast<std::uint64_t>((scaled + m_samplesPerUnit.denominator() - 1) / m_samplesPerUnit.denominator());
}

} // namespace Vantrel::DataIO
