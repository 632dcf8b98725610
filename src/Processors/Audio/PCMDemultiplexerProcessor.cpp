/*
 * Takes interleaved sound apart into one mono track per channel. When the processor is built,
 * describeChannels checks the source through the factory's own capabilities and derives the
 * channel tracks. From then on, the input sink splits each unit and passes the parts to the sinks
 * connected to the output. It reads the output's list of sinks through a reference, so the output
 * must outlive it.
 */
#include "Processors/Audio/PCMDemultiplexerProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "Kiv/Assert.h"
#include "Processors/Audio/Samples/SampleLoops.h"
#include "Processors/Audio/SoundFormats.h"
#include "Utilities/Config.h"

#include <algorithm>
#include <vector>

namespace Vantrel::Processors {
namespace {

using namespace SoundFormats;

class PCMDemuxInputSink final : public DataIO::ElementUnitSink {
public:
    PCMDemuxInputSink(const SoundTrackInfo& source, const ChannelPushOutput& output)
        : m_sinks(output.sinks()), m_blockAlign(source.m_waveData->m_blockAlign), m_bytesPerSample(sampleWidth(source))
    {
    }

    void write(DataIO::ElementUnit&& unit) override
    {
        DataIO::requireNoPosTableOffset(unit, L"PCMDemuxInputSink");
        const DataIO::Slice interleaved = unit.extractContiguousBuffer();
        const std::size_t frames = wholeFrames(interleaved.size(), m_blockAlign);
        // The whole unit is split before the first channel is passed on. For stereo in 6-byte
        // blocks, 11520 bytes are 1920 frames and give 5760 bytes to each channel.
        splitChannels(interleaved, frames);
        for (std::size_t channel = 0; channel < m_sinks.size(); ++channel) {
            if (m_sinks[channel])
                m_sinks[channel]->write(DataIO::ElementUnit(std::move(m_channels[channel])));
        }
    }

    void close() override
    {
        for (const auto& sink : m_sinks) {
            if (sink)
                sink->close();
        }
    }

    // A channel without a sink counts as closed, so this is also true when no sink is connected at
    // all.
    bool closed() const override
    {
        return std::ranges::all_of(m_sinks, [](const auto& sink) { return !sink || sink->closed(); });
    }

private:
    void splitChannels(const DataIO::Slice& interleaved, std::size_t frames)
    {
        m_channels.resize(m_sinks.size());
        // Clears the pointers of the last unit, whose slices have been moved to the sinks; those
        // that stay null mark channels to skip.
        m_targets.assign(m_sinks.size(), nullptr);
        for (std::size_t channel = 0; channel < m_sinks.size(); ++channel) {
            if (m_sinks[channel]) {
                m_channels[channel] = allocateSamples(frames * m_bytesPerSample);
                m_targets[channel] = m_channels[channel].data();
            }
        }
        SampleLoops::splitChannels(interleaved.data(), m_blockAlign, m_bytesPerSample, m_targets, frames);
    }

    const std::vector<DataIO::ElementUnitSink_ptr>& m_sinks;
    const std::uint32_t m_blockAlign;
    const std::uint32_t m_bytesPerSample;
    std::vector<DataIO::Slice> m_channels; ///< Of the unit in hand, kept for the next so as not to allocate.
    std::vector<std::uint8_t*> m_targets;  ///< Their samples, null for the channels without a sink.
};

bool canSplitEncoding(const SoundTrackInfo& source)
{
    switch (source.m_soundEssenceEncoding) {
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED:
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF: return true;
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E:
        // Dolby E is split only if the configuration does not ask to keep its channel structure;
        // the setting is read on each call.
        return !Utilities::Config::instance().soundProcessing().preserveOpAtomDolbyEChannelStructure();
    default: return false;
    }
}

// The lists are about to be shared out by channel. Two channels need exactly two modes, either no
// blocks or two, and either no physical track IDs or at least two; surplus IDs are accepted.
void enforceChannelLists(const SoundTrackInfo& source)
{
    const std::size_t channels = source.m_channelsCount;
    if (source.m_aes3Data) {
        const auto& [modes, blocks] = *source.m_aes3Data;
        KIV_ENFORCE(modes.size() == channels, InvalidFormat,
                    L"AES3Data exists, but channel status mode contents do not match the channel count.");
        KIV_ENFORCE(
            blocks.empty() || blocks.size() == channels, InvalidFormat,
            L"AES3Data fixed channel status data exists, but fixed channel status data contents do not match the channel count.");
    }
    const auto& physicalTracks = source.m_physicalSourceTrackIDs;
    KIV_ENFORCE(
        physicalTracks.empty() || physicalTracks.size() >= channels, NotEnoughData,
        L"Input track does not contain sufficient physical track Ids to be assigned to this specific output target track");
}

std::vector<SoundTrackInfo_ptr> describeChannels(const SoundTrackInfo_const_ptr& source)
{
    KIV_ENFORCE(source != nullptr, OperationNotAllowed, L"Empty source track info is not expected.");
    // This also ensures at least two channels and existing wave data, on which the division and
    // the dereference below rely.
    KIV_ENFORCE(!PCMDemultiplexerFactory().capabilities(*source, nullptr).empty(), OperationNotAllowed,
                L"PCMDemultiplexerProcessor doesn't support given source format.");
    const std::uint32_t channels = source->m_channelsCount;
    KIV_ENFORCE(hasPackedSamples(*source) && source->m_waveData->m_avgBytesPerSecond % channels == 0, InvalidFormat,
                L"PCM audio samples are misaligned!");
    enforceChannelLists(*source);

    std::vector<SoundTrackInfo_ptr> tracks;
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
        tracks.push_back(channelTrack(*source, channel));
        // Each channel has an equal share of the bytes: a stereo bound of 11520 gives 5760, and a
        // bound of 0 stays 0.
        tracks.back()->m_boundedEditUnitSize /= channels;
    }
    return tracks;
}

} // namespace

// m_output is declared before m_input, so describeChannels has refused a null or unsuitable source
// by the time it is dereferenced for the sink. Destruction runs the other way round, which keeps
// the output until the input member is gone.
PCMDemultiplexerProcessor::PCMDemultiplexerProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                                     const UpstreamControls& controls,
                                                     const SoundTrackInfo_const_ptr& source)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name),
      m_output(name + L"_PCMDemuxOutput", describeChannels(source),
               L"Requested output track index exceeds existent PCM channel count."),
      m_input(name + L"_PCMDemuxInput", source, std::make_shared<PCMDemuxInputSink>(*source, m_output), this)
{
}

// Only the pre-charge is taken over, into the tracks that the output already holds; the sink keeps
// the block align and sample width it was built with.
void PCMDemultiplexerProcessor::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    for (const SoundTrackInfo_ptr& channel : m_output.tracks())
        channel->m_framePreCharge = track->m_framePreCharge;
}

SoundCapabilities PCMDemultiplexerFactory::capabilities(const SoundTrackInfo& source, const SoundTrackInfo*) const
{
    if (source.m_channelsCount < 2 || !source.m_waveData || !canSplitEncoding(source) || !isST382(source))
        return {};
    // The sample width is looked at last, so that unsupported bits are reported only for a source
    // that is otherwise fit to be split.
    if (!hasWholeByteSamples(source)) {
        reportUnsupportedBits(source);
        return {};
    }
    return {asMono(source)};
}

Processor_ptr PCMDemultiplexerFactory::create(const Request& request) const
{
    return std::make_shared<PCMDemultiplexerProcessor>(request.session, request.name, request.controls, request.source);
}

} // namespace Vantrel::Processors
