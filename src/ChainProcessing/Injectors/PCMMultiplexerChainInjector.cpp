/*
 * Bundles sound tracks into multiplexers that each carry m_channelsPerTrack channels. Tracks are
 * first collected with their adapters in m_soundTracks, from the input processors in
 * completeInputLayer or from the source in takePassthroughSoundFromSource. buildNextLayer then
 * takes them in track order, group by group, and connects up to m_tracksCount multiplexers. What
 * remains goes to drains, so the collection is empty afterwards and both ways of collecting must
 * come before it.
 */
#include "ChainProcessing/Injectors/PCMMultiplexerChainInjector.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/LayerObjects.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/PCMMultiplexerProcessor.h"
#include "Processors/TrackDrain.h"

#include <utility>

namespace Vantrel::ChainProcessing {

PCMMultiplexerChainInjector::PCMMultiplexerChainInjector(const MediaSessionInternal& session, unsigned channelsPerTrack,
                                                         unsigned tracksCount)
    : m_session(session), m_channelsPerTrack(channelsPerTrack), m_tracksCount(tracksCount)
{
}

bool PCMMultiplexerChainInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                         EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    const SoundTrackInfo_const_ptr sound = qv_track_cast<SoundTrackInfo>(input);
    // Only mono is accepted. With 8 channels per track, a mono input costs 8, while a stereo input
    // is refused and leaves output and complexity untouched.
    if (!sound || sound->m_channelsCount != 1)
        return false;
    output = input;
    complexity = static_cast<int>(m_channelsPerTrack);
    return true;
}

bool PCMMultiplexerChainInjector::completeInputLayer(LayerObjects& layer)
{
    for (const Processor_ptr& processor : m_inputProcessors) {
        ChainHelper::enforceConnectable(*processor, layer);
        for (const auto& [index, track] : ChainHelper::unconnectedTracks(*processor)) {
            if (const auto sound = qv_track_cast<SoundTrackInfo>(track))
                collect({sound, layer.connectUpstreamProcessorToPpa(*processor, index)});
        }
    }
    // True even if no sound was found: the multiplexers read from the adapters and are built in
    // the next layer.
    return true;
}

// Moves the sound tracks out of the caller's list, so that whoever uses the list next does not
// connect them a second time. Other tracks stay in their order.
void PCMMultiplexerChainInjector::takePassthroughSoundFromSource(ChainTrackOutputs& outputs)
{
    for (auto output = outputs.begin(); output != outputs.end();) {
        if (const auto sound = qv_track_cast<SoundTrackInfo>(output->m_trackInfo)) {
            collect({sound, output->m_pushPullAdapter});
            // The adapter has been copied into the collection by now; erase destroys the element
            // and returns the iterator to go on with.
            output = outputs.erase(output);
        } else {
            ++output;
        }
    }
}

void PCMMultiplexerChainInjector::collect(SoundInput input)
{
    const SoundTrackOrder order = ChainHelper::trackOrder(*input.track);
    m_soundTracks.emplace(order, std::move(input));
}

bool PCMMultiplexerChainInjector::buildNextLayer(LayerObjects& layer)
{
    // Fewer multiplexers are made when the sound runs out at a group's end. For 2 tracks of 4
    // channels, 4 mono inputs give one multiplexer, 10 give two and leave 2 to drain, and 6 fail
    // in the second group.
    for (unsigned index = 0; index < m_tracksCount && !m_soundTracks.empty(); ++index)
        insertMultiplexer(index, takeGroup(index), layer);
    drainLeftovers(layer);
    return false;
}

auto PCMMultiplexerChainInjector::takeGroup(unsigned multiplexerIndex) -> std::vector<SoundInput>
{
    std::vector<SoundInput> group;
    // Counts channels, not tracks: four stereo tracks fill a group of 8 as taken goes 0, 2, 4, 6,
    // 8. The step may use group.back() because the body has just added a track.
    for (unsigned taken = 0; taken < m_channelsPerTrack; taken += group.back().track->m_channelsCount) {
        // A track is never split, so one that is too wide is of no use.
        const bool available = !m_soundTracks.empty() &&
                               m_soundTracks.begin()->second.track->m_channelsCount <= m_channelsPerTrack - taken;
        // Also fails when tracks remain but the next one is too wide: after 6 of 8 channels, a
        // track with 4 does not fit into the remaining 2, and the message reports 6.
        KIV_ENFORCE(available, InvalidState,
                    L"PCMMultiplexerChainInjector was requested to produce "
                        << m_channelsPerTrack << L" output channels, but for multiplexer[" << multiplexerIndex
                        << L"] only " << taken << L" were available.");
        group.push_back(m_soundTracks.extract(m_soundTracks.begin()).mapped());
    }
    return group;
}

void PCMMultiplexerChainInjector::insertMultiplexer(unsigned index, const std::vector<SoundInput>& inputs,
                                                    LayerObjects& layer)
{
    std::vector<SoundTrackInfo_const_ptr> tracks;
    tracks.reserve(inputs.size());
    for (const SoundInput& input : inputs)
        tracks.push_back(input.track);
    const Processor_ptr multiplexer = std::make_shared<Processors::PCMMultiplexerProcessor>(
        m_session, KIV_TEXT(L"PCMMultiplexerProcessor[" << index << L"]"), tracks);

    layer.registerProcessor(multiplexer);
    // Input numbers follow the order of the tracks given to the constructor, so both must come
    // from the same sequence.
    for (std::size_t input = 0; input < inputs.size(); ++input)
        layer.connectPpaToDownstreamProcessor(inputs[input].adapter, *multiplexer, input);
    m_outputs.push_back(multiplexer);
}

/// An adapter that nobody reads would fill up and stop the source.
void PCMMultiplexerChainInjector::drainLeftovers(LayerObjects& layer)
{
    // Empties the member before the loop starts, while the loop keeps the old contents alive until
    // it ends.
    for (const auto& [order, input] : std::exchange(m_soundTracks, {})) {
        VANTREL_LOG_WARN(L"The sound track that starts with channel "
                         << order.channelOrder << L" does not fit into the target's " << m_tracksCount << L" tracks of "
                         << m_channelsPerTrack << L" channels and is left out.");
        // The drain is not added to m_outputs, since it ends the track instead of carrying a
        // result.
        const auto drain = std::make_shared<Processors::TrackDrain>(
            m_session, KIV_TEXT(L"TrackDrain[" << order.channelOrder << L"]"), input.track);
        layer.registerProcessor(drain);
        layer.connectPpaToDownstreamProcessor(input.adapter, *drain, 0);
    }
}

} // namespace Vantrel::ChainProcessing
