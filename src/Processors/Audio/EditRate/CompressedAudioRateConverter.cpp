/*
 * Cuts coded sound into units without breaking a frame. An analyzer reads frames from the buffer
 * that splitData fills, and collectFrames adds up their durations on a clock to place each in the
 * unit being filled or the next. If the sound runs out in mid-unit, the frames and the clock are
 * kept, and the next call of readNextData resumes there.
 */
#include "Processors/Audio/EditRate/CompressedAudioRateConverter.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"

#include <utility>

namespace Vantrel::Processors::AudioEditRateConverterHelperClasses {
namespace {

using namespace MXF::SDK::GenericContainer;
using enum SoundTrackInfo::SoundEssenceEncoding;

EssenceAnalyzer_ptr createAnalyzer(const SoundTrackInfo& track, MXF::SDK::DataIO::SliceSource_ptr source)
{
    if (SoundTrackInfoHandler::isMPEG1Audio(track))
        return std::make_shared<MPEG::ESAudio::ESAudioEssenceAnalyzer>(std::move(source));
    return std::make_shared<MPEG::AAC::AACEssenceAnalyzer>(std::move(source));
}

void enforceSupported(bool supported, const wchar_t* className, const SoundTrackInfo& track)
{
    KIV_ENFORCE(supported, InvalidFormat,
                className << L" doesn't support " << Kiv::Basic::enumToWString(track.m_soundEssenceEncoding) << L".");
}

} // namespace

CompressedAudioRateConverter::CompressedAudioRateConverter(const SoundTrackInfo& track)
    : AudioDataConverter(track.m_boundedEditUnitSize), m_editRate(track.m_editRate),
      m_analyzer(createAnalyzer(track, m_bufferSource))
{
    m_analyzer->editRate(track.m_editRate);
}

std::optional<DataIO::ElementUnit> CompressedAudioRateConverter::readNextData()
{
    KIV_ENFORCE(m_analyzer->preload(), InvalidFormat,
                L"Unable to preload audio analyzer created within the AudioEditRateConverter.");
    if (!collectFrames())
        return std::nullopt;
    // The stream is over only when no frame is held back either, since a deferred frame still
    // needs the unit after this one.
    if (m_pending.empty() && m_deferred.empty() && m_analyzer->done())
        return std::nullopt;

    ++m_unitCount;
    return DataIO::ElementUnit(std::exchange(m_pending, std::move(m_deferred)));
}

bool CompressedAudioRateConverter::collectFrames()
{
    const Rational64 start = endOfUnit(m_unitCount);
    const Rational64 end = endOfUnit(m_unitCount + 1);
    EditUnit frame;
    while (m_clock < end) {
        // At the end of the stream, a unit that is not full counts as complete.
        if (!m_analyzer->nextEditUnit(frame))
            return m_analyzer->done();
        if (frame.chain.size() == 0)
            continue;

        // Must be taken before the clock moves on. A frame that starts exactly with the unit does
        // not count, so it stays even if it is longer than the unit.
        const bool startsInsideUnit = start < m_clock;
        m_clock += frame.duration;
        // At 48000 Hz and 25 units a second, the second AAC frame of 1024 samples runs from 21.3
        // to 42.7 ms, past the end at 40 ms, and is deferred; a Layer II frame from 24 to 48 ms
        // stays.
        const bool deferred = end < m_clock && defersFrame(startsInsideUnit);
        (deferred ? m_deferred : m_pending).push_back(std::move(frame.chain));
    }
    return true;
}

// Computed from the unit number as an exact fraction, so that no rounding adds up over a long
// stream.
Rational64 CompressedAudioRateConverter::endOfUnit(long long number) const
{
    return Rational64(number) / m_editRate;
}

MPEG1LayyerIIAudioRateConverter::MPEG1LayyerIIAudioRateConverter(const SoundTrackInfo& track)
    : CompressedAudioRateConverter(track)
{
    enforceSupported(track.m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2,
                     L"MPEG1LayyerIIAudioRateConverter", track);
}

UnboundedCompressedAudioRateConverter::UnboundedCompressedAudioRateConverter(const SoundTrackInfo& track)
    : CompressedAudioRateConverter(track)
{
    enforceSupported(track.m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3 ||
                         SoundTrackInfoHandler::isMPEGAACAudio(track),
                     L"UnboundedCompressedAudioRateConverter", track);
}

} // namespace Vantrel::Processors::AudioEditRateConverterHelperClasses
