#include "DataIO/Sources/MultiSoundElementUnitSource.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "DataIO/Sound/BlockAlign.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel::DataIO {
namespace {

/// PCM is lengthened with silence: a copy of its last sample would be a sample that its source never had there. AES3
/// words carry their channel's number, which a zero would lose, so they repeat their last sample frame; sound that has
/// no whole sample to repeat is lengthened with zeros.
Slice lengthened(const Slice& sound, std::uint64_t blockAlign, std::uint64_t samples, bool silent)
{
    const Slice last = !silent && sound.size() >= blockAlign ? sound.subSlice(sound.size() - blockAlign, blockAlign)
                                                             : Slice::zeroed(blockAlign);
    Slice longer(QVMemoryBlockFactory::instance().create(sound.size() + samples * blockAlign));
    std::uint8_t* next = std::copy(sound.begin(), sound.end(), longer.begin());
    while (next != longer.end())
        next = std::copy(last.begin(), last.end(), next);
    return longer;
}

} // namespace

MultiSoundElementUnitSource::MultiSoundElementUnitSource(SoundTrackInfo_const_ptr inputTrackInfo)
    : m_track(std::move(inputTrackInfo))
{
    KIV_ENFORCE(!SoundTrackInfoHandler::isMPEG1Audio(*m_track), OperationNotAllowed,
                L"Vantrel doesn't support concatenating MPEG-1 audio sources.");
}

void MultiSoundElementUnitSource::updateElementUnitSourceCounters(std::uint64_t size)
{
    m_totalBytes += size;
    if (size != 0)
        m_units += editUnitsIn(*m_track, size);
}

ElementUnit MultiSoundElementUnitSource::aboutToSwitch(ElementUnit&& elementUnit)
{
    requireNoPosTableOffset(elementUnit, L"MultiSoundElementUnitSource");
    requireWholeDolbyEFrames();

    const std::uint64_t blockAlign = blockAlignOf(*m_track);
    KIV_ENFORCE(blockAlign > 0 && m_track->m_editRate > 0 && m_track->m_audioSamplingRate.denominator() != 0,
                InvalidFormat, L"Cannot concatenate sound without a block align, an edit rate and a sampling rate.");
    const std::uint64_t actual = m_totalBytes / blockAlign;
    const std::uint64_t expected = expectedSamples(actual);
    const std::uint64_t difference = std::max(actual, expected) - std::min(actual, expected);
    KIV_ENFORCE(difference <= MAX_NUMBER_SAMPLES, InvalidValue,
                L"Number of samples that allowing to be drifting before a transition exceed the limit.");

    // A surplus beyond the unit's own samples stays in the total, and goes at the next join.
    Slice sound = elementUnit.contiguousBuffer();
    if (actual > expected)
        sound.truncate(sound.size() - std::min(difference * blockAlign, sound.size()));
    else if (actual < expected)
        sound = lengthened(sound, blockAlign, difference,
                           SoundTrackInfoHandler::isPCMAudio(*m_track) && !SoundTrackInfoHandler::isAES3_331(*m_track));
    m_totalBytes = m_totalBytes - elementUnit.size() + sound.size();
    return ElementUnit(std::move(sound));
}

void MultiSoundElementUnitSource::requireWholeDolbyEFrames() const
{
    // Above 30 edit units a second, one frame spans two of them.
    if (SoundTrackInfoHandler::isDolbyEAudio(*m_track) && m_track->m_editRate > Core::RATE_30 && m_units % 2 != 0)
        KIV_THROW(OperationNotAllowed, L"Vantrel doesn't support concatenating Dolby-E sound sources of "
                                           << m_track->m_editRate << L" edit rate at odd edit unit position " << m_units
                                           << L".");
}

/// Rounded down, whereas `SoundCadence` rounds up. At the track's end a sample that begins inside its last edit unit
/// is kept where the source gives it, as a target counts it, but not made up.
std::uint64_t MultiSoundElementUnitSource::expectedSamples(std::uint64_t actual) const
{
    const Rational64 samples =
        Rational64(static_cast<long long>(m_units)) * m_track->m_audioSamplingRate / m_track->m_editRate;
    const std::uint64_t roundedDown = static_cast<std::uint64_t>(samples.numerator() / samples.denominator());
    const bool endsInsideASample = m_lastUnits == m_units && samples.numerator() % samples.denominator() != 0;
    return endsInsideASample ? std::clamp(actual, roundedDown, roundedDown + 1) : roundedDown;
}

} // namespace Vantrel::DataIO
