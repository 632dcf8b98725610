/*
 * Converts integer PCM units to 32-bit floats and offers both float byte orders for a suitable
 * source. The factory decides which tracks qualify and passes the chosen encoding to the
 * processor, which validates the source again, so it can also be built directly. Checking, sizing
 * and forwarding of units happen in the base class; this code supplies the sample loop.
 */
#include "Processors/Audio/PCMToPCMFloatProcessor.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Audio/Samples/SampleLoops.h"
#include "Processors/Audio/SoundFormats.h"

namespace Vantrel::Processors {
namespace {

using namespace SoundFormats;
using enum SoundTrackInfo::SoundEssenceEncoding;

constexpr wchar_t className[] = L"PCMToPCMFloatProcessor";
// Shared by the factory and the constructor check, so a track wider than the processor accepts is
// never offered.
constexpr std::uint32_t mostSourceBits = 32;

} // namespace

PCMToPCMFloatProcessor::PCMToPCMFloatProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                               const UpstreamControls& controls,
                                               const SoundTrackInfo_const_ptr& sourceTrackInfo,
                                               SoundTrackInfo::SoundEssenceEncoding targetTrackSoundEssenceEncoding)
    : SampleFormatConverter(
          session, name, controls, validated(sourceTrackInfo),
          {className, L"PCMToPCMFloatProcessor has unconnected output sinks", L"elementUnit", L"elementUnit"})
{
    // Has to precede convertTo: floatOrder treats every encoding but the big-endian one as
    // little-endian, so a wrong target would otherwise go unnoticed.
    KIV_ENFORCE(isFloat(targetTrackSoundEssenceEncoding), OperationNotAllowed,
                L"Uncompressed float target sound track is expected.");
    convertTo(targetTrackSoundEssenceEncoding, floatBits);
}

// Runs before the base constructor, which dereferences the source and its wave data. The null
// check therefore comes first.
const SoundTrackInfo_const_ptr& PCMToPCMFloatProcessor::validated(const SoundTrackInfo_const_ptr& source)
{
    enforceSource(source);
    KIV_ENFORCE(source->m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED, OperationNotAllowed,
                L"Uncompressed source sound track is expected.");
    enforceWholeBytes(source->m_quantizationBits, className);
    KIV_ENFORCE(source->m_quantizationBits <= mostSourceBits, OperationNotAllowed,
                L"PCMToPCMFloatProcessor doesn't support source QuantizationBits > 32.");
    enforceSampleLayout(*source, className);
    return source;
}

void PCMToPCMFloatProcessor::convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const
{
    // The source width varies from 1 to 4 bytes, while the target differs only in byte order.
    SampleLoops::integerToFloat(source, m_from.width, target, m_to.floatOrder(), count);
}

SoundCapabilities PCMToPCMFloatFactory::capabilities(const SoundTrackInfo& source, const SoundTrackInfo*) const
{
    // An ST 331 element is not a row of samples, whatever its wave data says: it must be demultiplexed first.
    if (source.m_soundEssenceEncoding != ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED ||
        SoundTrackInfoHandler::isAES3_331(source))
        return {};
    if (source.m_quantizationBits > mostSourceBits) {
        reportUnsupportedBits(source);
        return {};
    }
    if (!checkSampleLayout(source))
        return {};
    // The width is the same in both offers, so the encoding alone tells them apart.
    return {withSamples(source, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE, floatBits),
            withSamples(source, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE, floatBits)};
}

Processor_ptr PCMToPCMFloatFactory::create(const Request& request) const
{
    // Passes on the encoding and not the word length, which the processor fixes at floatBits.
    return std::make_shared<PCMToPCMFloatProcessor>(request.session, request.name, request.controls, request.source,
                                                    request.target().m_soundEssenceEncoding);
}

} // namespace Vantrel::Processors
