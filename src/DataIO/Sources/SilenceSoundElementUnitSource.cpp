/*
 * Cuts each unit from one zeroed buffer that is as long as the longest edit unit, while the
 * cadence tells how many samples the present unit takes.
 */
#include "DataIO/Sources/SilenceSoundElementUnitSource.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "DataIO/Sound/BlockAlign.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <cstring>

namespace Vantrel::DataIO {
namespace {

std::uint64_t pcmBlockAlignOf(const SoundTrackInfo& soundTrackInfo)
{
    KIV_ENFORCE(SoundTrackInfoHandler::isPCMAudio(soundTrackInfo), NotImplemented,
                L"SilenceSoundElementUnitSource only supports PCM audio.");
    if (soundTrackInfo.m_quantizationBits % Core::BITS_IN_A_BYTE != 0)
        KIV_THROW(NotImplemented, L"Unsupported quantization bits: " << soundTrackInfo.m_quantizationBits);
    return blockAlignOf(soundTrackInfo);
}

} // namespace

// The buffer's size is computed from the block align and the cadence, so both must stay declared
// before it.
SilenceSoundElementUnitSource::SilenceSoundElementUnitSource(const SoundTrackInfo& soundTrackInfo)
    : m_blockAlign(pcmBlockAlignOf(soundTrackInfo)),
      m_cadence(soundTrackInfo.m_audioSamplingRate, soundTrackInfo.m_editRate),
      m_silence(QVMemoryBlockFactory::instance().create(m_blockAlign * m_cadence.mostSamplesInAUnit()))
{
    std::memset(m_silence.data(), 0, m_silence.size());
}

SilenceSoundElementUnitSource::SilenceSoundElementUnitSource(const SoundTrackInfo& soundTrackInfo,
                                                             std::uint64_t samples)
    : SilenceSoundElementUnitSource(soundTrackInfo)
{
    m_remaining = samples;
}

std::optional<ElementUnit> SilenceSoundElementUnitSource::read()
{
    // Without a count the optional is empty, which never equals 0, so the silence goes on.
    if (m_remaining == 0)
        return std::nullopt;
    // With 2000 samples at 48 kHz and 30000/1001, the first unit has 1602, the second the 398
    // left, and the third read gives nothing.
    const std::uint64_t samples = std::min(m_cadence.samples(), m_remaining.value_or(m_cadence.samples()));
    if (m_remaining)
        *m_remaining -= samples;
    ElementUnit unit(m_silence.subSlice(0, m_blockAlign * samples));
    // Comes last, since the sample count above is that of the present unit.
    m_cadence.advance();
    return unit;
}

} // namespace Vantrel::DataIO
