/*
 * Collects incoming slices in a backlog and cuts from it one slice for each edit unit, whose
 * length follows from the cadence and from two whole numbers fixed at construction. Writing passes
 * on complete units at once and keeps the rest, and closing flushes that rest before it closes the
 * downstream sink. Each unit passed on advances the cadence, so the length has to be asked for
 * anew every time.
 */
#include "DataIO/Sound/MPEGSoundAligningProxySink.h"

#include "Kiv/Assert.h"

#include <Vantrel/Types.h>

#include <algorithm>

namespace Vantrel::DataIO {
namespace {

constexpr std::uint64_t divideRoundingUp(std::uint64_t dividend, std::uint64_t divisor)
{
    // Rounds up in integers: 7 by 3 gives 9 / 3 = 3. The divisor must not be 0.
    return (dividend + divisor - 1) / divisor;
}

SoundCadence checkedCadence(const BoundedSliceSink* sink, const Rational32& audioSamplingRate,
                            const Rational32& editRate)
{
    KIV_ENFORCE(sink != nullptr, InvalidValue, L"Received NULL downstream sink.");
    KIV_ENFORCE(editRate > 0, InvalidValue, L"Invalid zero edit rate value received.");
    // Equal rates are rejected too.
    KIV_ENFORCE(audioSamplingRate > editRate, InvalidValue,
                L"MPEGSoundAligningProxySink received audio sampling rate value smaller than the edit rate.");
    return {audioSamplingRate, editRate};
}

std::uint64_t wholeRatio(const Rational32& audioSamplingRate, const Rational32& mpegSampleRate)
{
    // In 64 bits, since dividing two 32-bit fractions multiplies their parts. 48000 by 24000 gives
    // 2, while 44100 by 48000 gives 147/160 and is refused.
    const Rational64 ratio = Rational64(audioSamplingRate) / mpegSampleRate;
    if (ratio.denominator() != 1 || ratio.numerator() <= 0)
        KIV_THROW(InvalidValue, L"Received AudioSamplingRate '" << audioSamplingRate
                                                                << L"' is not divisible by the MPEG sample rate '"
                                                                << mpegSampleRate << L"'.");
    return ratio.numerator();
}

std::uint64_t bytesPerSample(std::uint32_t bitRate, const Rational32& sampleRate)
{
    KIV_ENFORCE(bitRate > 0, InvalidValue, L"MPEGSoundAligningProxySink received a bit rate of 0.");
    // 384,000 bits per second are 48,000 bytes, which at 48 kHz is 1 byte per sample. At 256,000
    // the result is 2/3 and is rounded up to 1.
    const Rational64 bytes = Rational64(bitRate, Core::BITS_IN_A_BYTE) / sampleRate;
    return divideRoundingUp(bytes.numerator(), bytes.denominator());
}

} // namespace

// The checks in the initializers read m_sink, not the parameter, which has been moved from. So
// m_sink has to stay declared before m_cadence.
MPEGSoundAligningProxySink::MPEGSoundAligningProxySink(BoundedSliceSink_ptr sink, const Rational32& editRate,
                                                       const Rational32& audioSamplingRate,
                                                       const Rational32& mpegSampleRate, std::uint32_t bitRate)
    : m_sink(std::move(sink)), m_cadence(checkedCadence(m_sink.get(), audioSamplingRate, editRate)),
      m_samplesPerMPEGSample(wholeRatio(audioSamplingRate, mpegSampleRate)),
      m_bytesPerMPEGSample(bytesPerSample(bitRate, mpegSampleRate))
{
}

void MPEGSoundAligningProxySink::write(Slice slice)
{
    if (slice.empty())
        return;
    m_backlog.push_back(std::move(slice));
    while (m_backlog.size() >= unitSize())
        passOn(unitSize());
}

void MPEGSoundAligningProxySink::close()
{
    // After a completed write less than one unit is left, so this normally passes on a single
    // short slice. More can be left if the downstream sink threw during a write.
    while (m_backlog.size() > 0)
        passOn(std::min(unitSize(), m_backlog.size()));
    m_sink->close();
}

std::uint64_t MPEGSoundAligningProxySink::unitSize() const
{
    // With 1920 samples, a ratio of 2 and 3 bytes per sample, this gives 960 * 3 = 2880 bytes.
    return m_bytesPerMPEGSample * divideRoundingUp(m_cadence.samples(), m_samplesPerMPEGSample);
}

void MPEGSoundAligningProxySink::passOn(std::uint64_t size)
{
    Slice unit = m_backlog.makeSlice(0, size);
    // The backlog and the cadence move on before the write, so a unit is not sent twice if the
    // sink throws.
    m_backlog.removePrefix(size);
    m_cadence.advance();
    m_sink->write(std::move(unit));
}

} // namespace Vantrel::DataIO
