/*
 * Changes integer PCM from one whole-byte sample width to another and keeps the track description
 * in line with it. The factory offers the widths that differ from the source, and the processor
 * built for one of them converts each pushed unit on its own, with no state carried between units.
 * The output description is derived in one place, both at construction and on each refresh, and
 * includes rewriting the AES3 channel status blocks that state a word length.
 */
#include "Processors/Audio/PCMQuantizationChangeProcessor.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/Samples/SampleLoops.h"
#include "Processors/Audio/SoundFormats.h"
#include "Utilities/Config.h"
#include "Utilities/Media/AES3Utils.h"

#include <Vantrel/Types.h>

#include <algorithm>

namespace Vantrel::Processors {
namespace {

using namespace SoundFormats;
using namespace Utilities::Media;
using MXF::SDK::Types::DataStream;

constexpr auto integerPCM = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;

// Called from the initialiser list, so a null or unsuitable source throws before the members read
// its width and channel count.
const SoundTrackInfo_const_ptr& validated(const SoundTrackInfo_const_ptr& source)
{
    KIV_ENFORCE(source != nullptr, OperationNotAllowed,
                L"Cannot instantiate a PCMQuantizationChangeProcessor with a null input TrackInfo.");
    KIV_ENFORCE(source->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND, OperationNotAllowed,
                L"Expecting ASSETINFO_TRACKTYPE_SOUND as the track type for the PCMQuantizationChangeProcessor input.");
    KIV_ENFORCE(source->m_soundEssenceEncoding == integerPCM, OperationNotAllowed,
                L"PCMQuantizationChangeProcessor only supports uncompressed Sound Essence Encoding as input.");
    KIV_ENFORCE(
        isST382(*source), OperationNotAllowed,
        L"PCMQuantizationChangeProcessor only supports either AES3 ST382 or WAV ST382 Sound Essence Wrappings as input.");
    return source;
}

AES3ChannelStatusDataManipulator minimumChannelStatus(const SoundTrackInfo& track)
{
    const auto ordering = Utilities::Config::instance().soundProcessing().aes3ChannelStatusDataBitOrdering();
    AES3ChannelStatusDataManipulator status(AES3_CHANNEL_STATUS_MODE_MINIMUM, true);
    status.setLinearPCM(SoundTrackInfoHandler::isPCMAudio(track));
    // Any configured ordering other than MSBFirst is taken as least significant bit first.
    status.setLSBFirst(ordering != Utilities::AES3ChannelStatusDataBitOrdering::MSBFirst);
    return status;
}

/// The standard-mode block with the target's word length, or a minimum one if the block cannot be understood.
AES3ChannelStatusDataManipulator requantizedChannelStatus(const DataStream& block, const SoundTrackInfo& source,
                                                          const SoundTrackInfo& target)
{
    constexpr std::uint8_t mode = AES3_CHANNEL_STATUS_MODE_STANDARD;
    // The detection call receives this variable, and its value afterwards decides how the block is
    // read, so the initial value matters little.
    bool lsbFirst = true;
    // The size is tested first, so a block of another length goes straight to the fallback and is
    // never parsed.
    if (block.size() == AES3_CHANNEL_STATUS_DATA_SIZE &&
        AES3Utils::detectChannelStatusBitOrdering(block.rawBuffer(), block.size(), mode, source, lsbFirst)) {
        AES3ChannelStatusDataManipulator status(block.rawBuffer(), block.size(), mode, lsbFirst);
        // The word length is the only field set here; the rest of the block is carried over from
        // the source.
        status.setQuantizationBits(target.m_quantizationBits);
        return status;
    }
    VANTREL_LOG_WARN(L"PCMQuantizationChangeProcessor couldn't deduce source AES3 channel status data bit ordering. "
                     L"Creating minimum AES3 channel status data from SoundTrackInfo.");
    // The fallback is built from the target description alone, so whatever else the source block
    // stated is not carried over.
    return minimumChannelStatus(target);
}

void rewriteChannelStatus(const SoundTrackInfo& source, SoundTrackInfo& target)
{
    // Bound by reference, so the assignments below change the target's own lists.
    auto& [modes, blocks] = *target.m_aes3Data;
    // A channel without a block states no word length.
    for (std::size_t channel = 0; channel < std::min(modes.size(), blocks.size()); ++channel) {
        // Blocks in other modes are left exactly as they are.
        if (modes[channel] != AES3_CHANNEL_STATUS_MODE_STANDARD)
            continue;
        const AES3ChannelStatusDataManipulator status = requantizedChannelStatus(blocks[channel], source, target);
        // Taken from the result instead of being assumed, because the fallback turns a
        // standard-mode channel into a minimum-mode one.
        modes[channel] = status.channelStatusMode();
        blocks[channel] = DataStream(std::span(status.buffer(), status.bufferSize()));
    }
}

// The source is passed on beside the target because the bit order is detected against the format
// the block was written for, while the new word length comes from the target. A track without AES3
// data skips that step.
SoundTrackInfo_ptr setupTargetTrackInfo(const SoundTrackInfo& source, std::uint32_t targetBits)
{
    SoundTrackInfo_ptr target = withSamples(source, integerPCM, targetBits);
    if (target->m_aes3Data)
        rewriteChannelStatus(source, *target);
    updateBoundedEditUnitSize(*target);
    return target;
}

} // namespace

PCMQuantizationChangeProcessor::PCMQuantizationChangeProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                               const UpstreamControls& controls,
                                                               const SoundTrackInfo_const_ptr& sourceTrackInfo,
                                                               std::uint32_t targetQuantizationBits)
    : SingleTrackProcessor(session, name, controls, validated(sourceTrackInfo),
                           {L"_PCMQuantizationChangeInput", L"_PCMQuantizationChangeOutput"}),
      m_targetBits(targetQuantizationBits), m_sourceBytesPerSample(sampleWidth(*sourceTrackInfo)),
      m_targetBytesPerSample(targetQuantizationBits / Core::BITS_IN_A_BYTE),
      m_channelsCount(sourceTrackInfo->m_channelsCount)
{
    describeOutput(setupTargetTrackInfo(*sourceTrackInfo, m_targetBits));
    KIV_ENFORCE(hasWholeByteSamples(*sourceTrackInfo), InvalidFormat,
                L"Only multiple of byte size source quantization is supported.");
    KIV_ENFORCE(m_targetBits != 0 && m_targetBits % Core::BITS_IN_A_BYTE == 0, InvalidFormat,
                L"Only multiple of byte size target quantization is supported.");
    // The widths are compared in bytes, which is the same as comparing bits only because the two
    // checks above have ruled out partial bytes.
    KIV_ENFORCE(m_sourceBytesPerSample != m_targetBytesPerSample, OperationNotAllowed,
                L"Target quantization bits shall be different from source quantization bits.");
    // The frame size in write is computed as channels times sample bytes, which holds only for
    // frames without padding.
    KIV_ENFORCE(hasPackedSamples(*sourceTrackInfo), InvalidFormat,
                L"PCMQuantizationChangeProcessor needs WaveData whose BlockAlign is one sample of each channel.");
}

// For stereo going from 24 to 16 bits, a unit of 12000 bytes has frames of 2 * 3 = 6 bytes, which
// makes 2000 frames and 4000 samples, and the target gets 8000 bytes. The position table check
// comes before the sink is looked up, so an unsuitable unit is refused even when there is no sink
// and the unit would be dropped.
void PCMQuantizationChangeProcessor::write(DataIO::ElementUnit&& unit)
{
    DataIO::requireNoPosTableOffset(unit, L"PCMQuantizationChangeSink");
    DataIO::ElementUnitSink* sink = outputSink();
    if (!sink)
        return;

    const DataIO::Slice source = unit.extractContiguousBuffer();
    const std::size_t samples = wholeFrames(source.size(), m_channelsCount * m_sourceBytesPerSample) * m_channelsCount;
    DataIO::Slice target = allocateSamples(samples * m_targetBytesPerSample);
    SampleLoops::changeWidth(source.data(), m_sourceBytesPerSample, target.data(), m_targetBytesPerSample, samples);
    sink->write(DataIO::ElementUnit(std::move(target)));
}

// Rebuilds the description only. The sample widths and the channel count are const members set at
// construction, so a refreshed track has to keep them for write to stay correct.
void PCMQuantizationChangeProcessor::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    describeOutput(setupTargetTrackInfo(*qv_track_cast<SoundTrackInfo>(track.get()), m_targetBits));
}

// A 16-bit source is offered 8 and 24 bits; its own width is left out because the constructor
// refuses a conversion to the same width. The layout is checked last, once encoding and wrapping
// have shown the track to be a candidate.
SoundCapabilities PCMQuantizationChangeFactory::capabilities(const SoundTrackInfo& source, const SoundTrackInfo*) const
{
    if (source.m_soundEssenceEncoding != integerPCM || !isST382(source) || !checkSampleLayout(source))
        return {};

    SoundCapabilities offers;
    for (const std::uint32_t bits : offeredIntegerBits) {
        if (bits != source.m_quantizationBits)
            offers.push_back(withSamples(source, integerPCM, bits));
    }
    return offers;
}

Processor_ptr PCMQuantizationChangeFactory::create(const Request& request) const
{
    // Only the word length is taken from the chosen target, since the encoding is integer PCM for
    // every offer.
    return std::make_shared<PCMQuantizationChangeProcessor>(request.session, request.name, request.controls,
                                                            request.source, request.target().m_quantizationBits);
}

} // namespace Vantrel::Processors
