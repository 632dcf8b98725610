/*
 * Turns one ST 331 sound track into mono tracks, one for each source channel. The constructor
 * first checks the source while it builds the demultiplexing sink, then wires that sink to the
 * single input and describes the channels for the output. Sinks registered at the output are
 * handed on to the demultiplexing sink under the same index, and a refresh of the input track
 * rebuilds the descriptions. The factory offers this conversion under the same tests of coding,
 * wrapping and bit depth.
 */
#include "Processors/Audio/AES3DemultiplexerProcessor.h"

#include "DataIO/Sound/S331DemultiplexingSink.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/SoundFormats.h"
#include "platform/MXF/Essence/Sound/S331MElement.h"

namespace Vantrel::Processors {
namespace {

constexpr auto channelWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;

// Shared by the constructor's check and the factory's offer, so that both accept the same depths.
bool hasSupportedBits(const SoundTrackInfo& track)
{
    return track.m_quantizationBits == 16 || track.m_quantizationBits == 24;
}

// Runs in the initialiser of the first data member, so a null or unsuitable source is refused
// before `describeChannels` dereferences it for the output.
std::shared_ptr<DataIO::S331DemultiplexingSink> makeSink(const SoundTrackInfo_const_ptr& source)
{
    KIV_ENFORCE(source != nullptr, OperationNotAllowed,
                L"Cannot instantiate a AES3DemultiplexerProcessor with a null input TrackInfoHandler.");
    KIV_ENFORCE(SoundTrackInfoHandler::isPCMAudio(*source), OperationNotAllowed,
                L"AES3DemultiplexerProcessor only supports uncompressed Sound Essence Encoding.");
    KIV_ENFORCE(SoundTrackInfoHandler::isAES3_331(*source), OperationNotAllowed,
                L"AES3DemultiplexerProcessor only supports either AES3 ST331 Essence Wrappings.");
    KIV_ENFORCE(hasSupportedBits(*source), InvalidFormat, L"QuantizationBits are not yet supported!");

    const std::uint32_t channels = source->m_channelsCount;
    // Zero channels would leave no output track, and an element has room for no more than the
    // header's constant.
    KIV_ENFORCE(channels >= 1 && channels <= MXF::SDK::Essence::S331MElementHeader::channels, InvalidFormat,
                L"Invalid number of input tracks");
    return std::make_shared<DataIO::S331DemultiplexingSink>(source->m_quantizationBits, channels);
}

std::vector<SoundTrackInfo_ptr> describeChannels(const SoundTrackInfo& source)
{
    std::vector<SoundTrackInfo_ptr> tracks;
    for (std::uint32_t channel = 0; channel < source.m_channelsCount; ++channel) {
        SoundTrackInfo& track = *tracks.emplace_back(SoundFormats::channelTrack(source, channel));
        track.m_soundEssenceWrapping = channelWrapping;
        // The source's sample rate counts elements; that of plain PCM, from which its sizes follow, counts samples.
        track.m_sampleRate = track.m_audioSamplingRate;
        // Must follow the change of sample rate, since the size is derived from it: a source with
        // 25 elements a second and 48000 Hz sound is now counted at 48000.
        SoundFormats::updateBoundedEditUnitSize(track);
    }
    return tracks;
}

} // namespace

AES3DemultiplexerProcessor::AES3DemultiplexerProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                                       const UpstreamControls& controls,
                                                       const SoundTrackInfo_const_ptr& source)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name), m_sink(makeSink(source)),
      m_input(name + L"_AES3DemuxInput", source, m_sink, this,
              L"AES3DemultiplexerProcessor::PushInput only has one input track."),
      m_output(name + L"_AES3DemuxOutput", describeChannels(*source),
               L"Requested output track index exceeds existent S331 channel count.", this)
{
}

void AES3DemultiplexerProcessor::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    // The refreshed track must keep its channel count, because the output's sinks and the
    // demultiplexing sink were set up for the original one.
    m_output.tracks() = describeChannels(*qv_track_cast<SoundTrackInfo>(track.get()));
}

// The output has already checked the index and stored its own copy of the sink before it calls
// this.
void AES3DemultiplexerProcessor::notifyRegisterOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    m_sink->addDemultiplexedSink(trackIndex, std::move(sink));
}

// The goal is ignored: the offer depends on the source alone. Sound of another coding or wrapping
// is declined silently, whereas an unsupported bit depth is also reported.
SoundCapabilities AES3DemultiplexerFactory::capabilities(const SoundTrackInfo& source, const SoundTrackInfo*) const
{
    if (!SoundTrackInfoHandler::isPCMAudio(source) || !SoundTrackInfoHandler::isAES3_331(source))
        return {};
    if (!hasSupportedBits(source)) {
        reportUnsupportedBits(source);
        return {};
    }
    const SoundTrackInfo_ptr offer = SoundFormats::asMono(source);
    offer->m_soundEssenceWrapping = channelWrapping;
    return {offer};
}

Processor_ptr AES3DemultiplexerFactory::create(const Request& request) const
{
    return std::make_shared<AES3DemultiplexerProcessor>(request.session, request.name, request.controls,
                                                        request.source);
}

} // namespace Vantrel::Processors
