/*
 * Converts AIFF samples to PCM by reversing the bytes of each sample, with the bit depth
 * unchanged. The constructor validates the source before the base converter receives it and then
 * declares the target coding; the base can then call `convertSamples` on blocks of samples. The
 * factory makes its offer only for AIFF sources whose sample layout passes its check.
 */
#include "Processors/Audio/AIFFToPCMProcessor.h"

#include "Kiv/Assert.h"
#include "Processors/Audio/Samples/SampleLoops.h"

namespace Vantrel::Processors {
namespace {

using enum SoundTrackInfo::SoundEssenceEncoding;

constexpr wchar_t className[] = L"AIFFToPCMProcessor";

bool isAIFF(const SoundTrackInfo& track)
{
    return track.m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
}

} // namespace

AIFFToPCMProcessor::AIFFToPCMProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                       const UpstreamControls& controls,
                                       const SoundTrackInfo_const_ptr& sourceTrackInfo)
    : SampleFormatConverter(
          session, name, controls, validated(sourceTrackInfo),
          {className, L"AIFFToPCMProcessor has unconnected output sinks", L"elementUnit", L"elementUnit"})
{
    convertTo(ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED, sourceTrackInfo->m_quantizationBits);
}

// Returns the same reference it was given, so that it can wrap the argument of the base class and
// throw before the base is built.
const SoundTrackInfo_const_ptr& AIFFToPCMProcessor::validated(const SoundTrackInfo_const_ptr& source)
{
    enforceSource(source);
    KIV_ENFORCE(isAIFF(*source), OperationNotAllowed, L"AIFF source sound track is expected.");
    enforceWholeBytes(source->m_quantizationBits, className);
    enforceSampleLayout(*source, className);
    return source;
}

void AIFFToPCMProcessor::convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const
{
    // For a width of 3, the bytes 12 34 56 become 56 34 12. `count` is in samples, not bytes.
    SampleLoops::reverseBytes(source, target, m_from.width, count);
}

SoundCapabilities AIFFToPCMFactory::capabilities(const SoundTrackInfo& source, const SoundTrackInfo*) const
{
    if (!isAIFF(source) || !checkSampleLayout(source))
        return {};
    // The offer is a clone, so changing its coding leaves the source's description as it was.
    const SoundTrackInfo_ptr offer = source.clone();
    offer->m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    return {offer};
}

Processor_ptr AIFFToPCMFactory::create(const Request& request) const
{
    return std::make_shared<AIFFToPCMProcessor>(request.session, request.name, request.controls, request.source);
}

} // namespace Vantrel::Processors
