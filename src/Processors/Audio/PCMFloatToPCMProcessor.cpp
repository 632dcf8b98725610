/*
 * Converts units of 32-bit float samples to integer PCM and tells the track planner which integer
 * widths it can offer. The factory filters source tracks and lists the targets; a chosen one comes
 * back through its create method, which builds the processor. The processor checks the source,
 * fixes the target format and leaves the handling of units to its base class, which calls back for
 * the sample loop alone.
 */
#include "Processors/Audio/PCMFloatToPCMProcessor.h"

#include "Kiv/Assert.h"
#include "Processors/Audio/Samples/SampleLoops.h"
#include "Processors/Audio/SoundFormats.h"

namespace Vantrel::Processors {
namespace {

using namespace SoundFormats;

constexpr wchar_t className[] = L"PCMFloatToPCMProcessor";
constexpr auto integerPCM = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;

} // namespace

// The source passes through validated inside the initialiser list because the base constructor
// already reads its wave data and sample width.
PCMFloatToPCMProcessor::PCMFloatToPCMProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                               const UpstreamControls& controls,
                                               const SoundTrackInfo_const_ptr& sourceTrackInfo,
                                               std::uint32_t targetQuantizationBits)
    : SampleFormatConverter(session, name, controls, validated(sourceTrackInfo, targetQuantizationBits),
                            {className, L"PCMFloatToPCMProcessor has unconnected output sinks", L"slice", L"Slice"})
{
    // The base starts with a target format equal to the source, so the output has no integer
    // description until this call.
    convertTo(integerPCM, targetQuantizationBits);
}

// The null check must stay first, as the later ones dereference the source. Returning the same
// reference lets the call stand as a base constructor argument.
const SoundTrackInfo_const_ptr& PCMFloatToPCMProcessor::validated(const SoundTrackInfo_const_ptr& source,
                                                                  std::uint32_t targetBits)
{
    enforceSource(source);
    KIV_ENFORCE(source->m_quantizationBits == floatBits, OperationNotAllowed,
                L"PCMFloatToPCMProcessor only supports 32 bit float quantization.");
    KIV_ENFORCE(isFloat(source->m_soundEssenceEncoding), OperationNotAllowed,
                L"Uncompressed 32 bit float source sound track is expected.");
    enforceWholeBytes(targetBits, className);
    KIV_ENFORCE(targetBits <= 32, OperationNotAllowed,
                L"PCMFloatToPCMProcessor doesn't support target QuantizationBits > 32.");
    enforceSampleLayout(*source, className);
    return source;
}

void PCMFloatToPCMProcessor::convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const
{
    // The byte order comes from the source encoding, the integer width from convertTo. The count
    // is in samples over all channels.
    SampleLoops::floatToInteger(source, m_from.floatOrder(), target, m_to.width, count);
}

SoundCapabilities PCMFloatToPCMFactory::capabilities(const SoundTrackInfo& source, const SoundTrackInfo*) const
{
    if (!isFloat(source.m_soundEssenceEncoding))
        return {};
    if (source.m_quantizationBits != floatBits) {
        // Only a float track of another width is reported; a track that is not float is simply no
        // candidate and gets an empty list silently.
        reportUnsupportedBits(source);
        return {};
    }
    if (!checkSampleLayout(source))
        return {};

    SoundCapabilities offers;
    for (const std::uint32_t bits : offeredIntegerBits)
        offers.push_back(withSamples(source, integerPCM, bits));
    return offers;
}

Processor_ptr PCMFloatToPCMFactory::create(const Request& request) const
{
    return std::make_shared<PCMFloatToPCMProcessor>(request.session, request.name, request.controls, request.source,
                                                    request.target().m_quantizationBits);
}

} // namespace Vantrel::Processors
