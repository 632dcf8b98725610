/*
 * Derives a track at the target edit rate from the source and passes the sound through a converter
 * that cuts it into the new units. On construction and on each refresh, the output track is worked
 * out first and the converter built from it, so that both agree on rate and bound. write feeds the
 * converter, and close flushes it before closing the sink. The factory applies the same encoding
 * and wrapping checks as the constructor before it makes an offer.
 */
#include "Processors/Audio/EditRate/AudioEditRateConverter.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/EditRate/CompressedAudioRateConverter.h"
#include "Processors/Audio/SoundFormats.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Processors {
namespace {

using namespace AudioEditRateConverterHelperClasses;
using Handler = SoundTrackInfoHandler;

bool hasSupportedEncoding(const SoundTrackInfo& track)
{
    return Handler::isPCMAudio(track) || Handler::isMPEG1Audio(track) || Handler::isMPEGAACAudio(track);
}

bool hasSupportedWrapping(const SoundTrackInfo& track)
{
    return SoundFormats::isST382(track) ||
           track.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
}

// Runs while the base class is being initialised, so an unfit source is refused before the
// constructor body reads it. The null check has to come first because the others dereference the
// source. Only PCM needs wave data, whose block align sizes its units.
const SoundTrackInfo_const_ptr& validated(const SoundTrackInfo_const_ptr& source)
{
    KIV_ENFORCE(source != nullptr, OperationNotAllowed,
                L"Cannot instantiate a AudioEditRateConverter with a null input TrackInfoHandler.");
    KIV_ENFORCE(hasSupportedWrapping(*source), OperationNotAllowed,
                L"AudioEditRateConverter only supports AES3, WAV ST382 or MPEG ST381-2 sound essence wrappings.");
    KIV_ENFORCE(hasSupportedEncoding(*source), OperationNotAllowed,
                L"AudioEditRateConverter only supports Uncompressed (PCM or AIFF), MPEG-1 (Layer II or Layer III), "
                L"MPEG-2 AAC or MPEG-4 AAC sound essence encodings.");
    if (Handler::isPCMAudio(*source)) {
        KIV_ENFORCE(source->m_waveData.has_value(), InvalidFormat, L"Audio Wave Data is missing!");
        KIV_ENFORCE(
            source->m_waveData->m_blockAlign > 0, InvalidFormat,
            L"Incomplete information received in target track info. No relevant block align information available.");
    }
    return source;
}

// The bytes of a unit grow with its duration, hence source rate over target rate. With 4-byte
// blocks at 48000 Hz, a bound of 7680 at 25 becomes 7680 * 1001 / 1200 = 6406.4 at 30000/1001,
// rounded up to 6407. A unit of 1602 samples needs 6408, which is why PCM takes the larger value.
std::uint32_t scaledBound(const SoundTrackInfo& source, const SoundTrackInfo& target)
{
    const Rational64 ratio = Rational64(source.m_editRate) / Rational64(target.m_editRate);
    // The bound times a 64-bit numerator may not fit in 64 bits.
    const __int128 numerator = __int128{source.m_boundedEditUnitSize} * ratio.numerator();
    __int128 bound = ratio.denominator() > 0 ? (numerator + ratio.denominator() - 1) / ratio.denominator() : 0;
    // Scaling rounds up to a byte, whereas the largest unit is rounded up to a sample.
    if (Handler::isPCMAudio(target))
        bound = std::max<__int128>(bound, largestPCMUnitSize(target));
    // A result that does not fit in 32 bits becomes 0, which setupOutputTrackInfo also treats as
    // having no bound to scale.
    return bound > 0 && bound <= UINT32_MAX ? static_cast<std::uint32_t>(bound) : 0;
}

SoundTrackInfo_ptr setupOutputTrackInfo(const SoundTrackInfo& source, const Rational32& editRate)
{
    SoundTrackInfo_ptr target = source.clone();
    // The rate must be set before scaledBound reads it from the target.
    target->m_editRate = editRate;
    if (target->m_referenceImageEditRate)
        target->m_referenceImageEditRate = editRate;
    if (source.m_boundedEditUnitSize != 0)
        target->m_boundedEditUnitSize = scaledBound(source, *target);
    return target;
}

std::unique_ptr<AudioDataConverter> makeConverter(const SoundTrackInfo& track)
{
    if (Handler::isPCMAudio(track))
        return std::make_unique<PCMAudioDataConverter>(track);
    if (track.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2)
        return std::make_unique<MPEG1LayyerIIAudioRateConverter>(track);
    // Layer III and AAC are left here; the constructor refuses anything else.
    return std::make_unique<UnboundedCompressedAudioRateConverter>(track);
}

} // namespace

AudioEditRateConverter::AudioEditRateConverter(const MediaSessionInternal& session, const wchar_t* name,
                                               const UpstreamControls& controls, const SoundTrackInfo_const_ptr& source,
                                               const Rational32& targetEditRate)
    : SingleTrackProcessor(session, name, controls, validated(source),
                           {.inputSuffix = L"_AudioEditRateConverterInput",
                            .outputSuffix = L"_AudioEditRateConverterOutput",
                            .wrongInputIndex = L"AudioEditRateConverter::PushInput only has one input track.",
                            .wrongOutputIndex = L"AudioEditRateConverter only supports a single track."}),
      m_targetEditRate(targetEditRate)
{
    // Has to precede the set-up below, which divides by this rate.
    KIV_ENFORCE(targetEditRate.numerator() > 0 && targetEditRate.denominator() > 0, InvalidValue,
                L"AudioEditRateConverter cannot cut to the edit rate " << targetEditRate << L".");
    initializeOutputTrack(*source);
}

// Defined here because deleting the converter needs its complete type, which the header only
// declares forward.
AudioEditRateConverter::~AudioEditRateConverter() = default;

void AudioEditRateConverter::write(DataIO::ElementUnit&& unit)
{
    // Without a sink the data does not reach the converter, so it is not buffered for a sink
    // connected later.
    if (DataIO::ElementUnitSink* sink = outputSink())
        m_converter->splitData(std::move(unit), *sink);
    else
        VANTREL_LOG_WARN(L"AudioEditRateConverter output not connected. Discarding data.");
}

void AudioEditRateConverter::close()
{
    if (DataIO::ElementUnitSink* sink = outputSink()) {
        // The flush still writes units, so the sink can only be closed after it.
        m_converter->flush(*sink);
        sink->close();
    }
}

void AudioEditRateConverter::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    initializeOutputTrack(*qv_track_cast<SoundTrackInfo>(track.get()));
}

void AudioEditRateConverter::initializeOutputTrack(const SoundTrackInfo& source)
{
    SoundTrackInfo_ptr target = setupOutputTrackInfo(source, m_targetEditRate);
    // The converter is built from the target, so this comes before the track is moved away.
    m_converter = makeConverter(*target);
    describeOutput(std::move(target));
}

SoundCapabilities AudioEditRateConverterFactory::capabilities(const SoundTrackInfo& source,
                                                              const SoundTrackInfo* goal) const
{
    // Without a goal there is no rate to convert to, and an equal rate leaves nothing to do.
    if (!hasSupportedEncoding(source) || !hasSupportedWrapping(source) || !goal ||
        goal->m_editRate == source.m_editRate)
        return {};
    const SoundTrackInfo_ptr offer = source.clone();
    offer->m_editRate = goal->m_editRate;
    return {offer};
}

Processor_ptr AudioEditRateConverterFactory::create(const Request& request) const
{
    return std::make_shared<AudioEditRateConverter>(request.session, request.name, request.controls, request.source,
                                                    request.target().m_editRate);
}

} // namespace Vantrel::Processors
