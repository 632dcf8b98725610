/*
 * Turns the chosen input tracks into nested injectors, each placing one processor made by the
 * factory, and hands the layers on to them through `m_injectors`. Tracks must be picked and input
 * processors set before `completeInputLayer`, which reads both. If an input cannot be connected
 * yet, that work is put off and `buildNextLayer` tries it again.
 */
#include "ChainProcessing/Injectors/AudioTransformChainInjector.h"

#include "ChainProcessing/ChainHelper.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/ProcessorOutput.h"

#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

SoundTrackInfo_const_ptr asSound(const EssenceTrackInfo_const_ptr& track)
{
    SoundTrackInfo_const_ptr sound = qv_track_cast<SoundTrackInfo>(track);
    KIV_ENFORCE(sound != nullptr, InvalidFormat, L"A sound transform takes only sound tracks.");
    return sound;
}

} // namespace

/// Places one of the step's processors.
class AudioTransformChainInjector::ImplAudioTransformInjector final : public BaseChainInjector {
public:
    ImplAudioTransformInjector(const AudioTransformChainInjector& step, std::list<ProcessorTrackList> tracks)
        : m_step(step), m_tracks(std::move(tracks))
    {
    }

    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr&, EssenceTrackInfo_const_ptr&, int&) const override
    {
        return false;
    }

private:
    std::list<ProcessorTrackList> selectInputTracks(const ProcessorList&) override { return m_tracks; }
    // Turning false after the first creation is what lets the base class finish once that
    // processor has been inserted.
    bool canCreateNextProcessor() const override { return !m_processorCreated; }

    Processor_ptr createNextProcessor(const std::list<EssenceTrackInfo_const_ptr>& tracks,
                                      const UpstreamControls& controls) override
    {
        m_processorCreated = true;
        // When several tracks are merged, the factory is given the format of the first one to
        // stand for them all.
        return m_step.m_factory->createTransformProcessor(m_step.m_session, m_step.m_name.c_str(), controls,
                                                          asSound(tracks.front()), m_step.m_targetFormat);
    }

    // A reference is enough, since the step owns this injector through its `m_injectors`.
    const AudioTransformChainInjector& m_step;
    const std::list<ProcessorTrackList> m_tracks;
    bool m_processorCreated = false;
};

AudioTransformChainInjector::AudioTransformChainInjector(const MediaSessionInternal& session,
                                                         SoundTrackInfo_const_ptr targetFormat,
                                                         std::shared_ptr<const ISoundTransformFactory> factory,
                                                         std::wstring name)
    : m_session(session), m_targetFormat(std::move(targetFormat)), m_factory(std::move(factory)),
      m_name(std::move(name))
{
}

void AudioTransformChainInjector::pickProcessingTrack(std::size_t processorIndex, std::size_t trackIndex)
{
    // Picking the same track twice has no effect, because the indexes are kept in a set.
    m_pickedTracks[processorIndex].insert(trackIndex);
}

bool AudioTransformChainInjector::completeInputLayer(LayerObjects& layer)
{
    KIV_ENFORCE(!m_inputProcessors.empty(), InvalidState, L"Input layer has not been set up yet.");
    // `m_setUp` stays false here, so the next `buildNextLayer` call comes back to this method
    // instead of the nested injectors.
    if (!inputsAreConnectable(layer))
        return true;

    distribute(inputTracks());
    // From now on layers go straight to the nested injectors; distributing again would add a
    // second set of processors.
    m_setUp = true;
    return m_injectors.completeInputLayer(layer);
}

bool AudioTransformChainInjector::buildNextLayer(LayerObjects& layer)
{
    return m_setUp ? m_injectors.buildNextLayer(layer) : completeInputLayer(layer);
}

bool AudioTransformChainInjector::takesFrom(std::size_t processorIndex) const
{
    return m_pickedTracks.empty() || m_pickedTracks.contains(processorIndex);
}

bool AudioTransformChainInjector::inputsAreConnectable(const LayerObjects& layer) const
{
    std::size_t processorIndex = 0;
    for (const Processor_ptr& processor : m_inputProcessors) {
        // The index is advanced in the first operand, which is evaluated for every processor, so
        // skipped ones are counted as well. An unpicked processor does not hold the step back.
        if (takesFrom(processorIndex++) && !ChainHelper::canConnectOutput(*processor, layer))
            return false;
    }
    return true;
}

/// One entry for each track.
std::list<ProcessorTrackList> AudioTransformChainInjector::inputTracks() const
{
    std::list<ProcessorTrackList> tracks;
    std::size_t processorIndex = 0;
    for (const Processor_ptr& processor : m_inputProcessors) {
        // An unpicked processor counts as having no tracks, which also keeps the loop from calling
        // `at` with a missing key, where it would throw.
        const std::size_t trackCount =
            takesFrom(processorIndex) ? ChainHelper::pushOutputOf(*processor).trackCount() : 0;
        for (std::size_t track = 0; track < trackCount; ++track) {
            if (m_pickedTracks.empty() || m_pickedTracks.at(processorIndex).contains(track))
                tracks.push_back({processor, {track}});
        }
        ++processorIndex;
    }
    return tracks;
}

void AudioTransformChainInjector::distribute(const std::list<ProcessorTrackList>& tracks)
{
    // With no tracks no injector is added, and the code below may rely on a first entry.
    if (tracks.empty())
        return;

    const auto addProcessorFor = [&](std::list<ProcessorTrackList> inputs) {
        m_injectors.add(std::make_unique<ImplAudioTransformInjector>(*this, std::move(inputs)), m_inputProcessors);
    };
    const ProcessorTrackList& first = tracks.front();
    const auto firstTrack = asSound(ChainHelper::pushOutputOf(*first.processor).trackInfo(first.tracks.front()));
    // Only the first track is compared. Two mono tracks and a two-channel target give one
    // processor reading both; two stereo tracks and the same target give two processors, since
    // equal counts do not merge.
    if (firstTrack->m_channelsCount < m_targetFormat->m_channelsCount) {
        addProcessorFor(tracks);
    } else {
        for (const ProcessorTrackList& track : tracks)
            addProcessorFor({track});
    }
}

} // namespace Vantrel::ChainProcessing
