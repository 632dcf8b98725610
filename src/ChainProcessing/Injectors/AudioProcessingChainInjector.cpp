/*
 * Builds a separate chain of transform steps for each free sound track that needs one and lets
 * `m_trackInjectors` run the chains side by side. `setupInputLayer` has to come first;
 * `completeInputLayer` then matches tracks to mappings, creates the chains and starts them, and
 * `buildNextLayer` carries them on. Both building calls return true until the chains are done and
 * their outputs can be connected.
 */
#include "ChainProcessing/Injectors/AudioProcessingChainInjector.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/Injectors/AudioTransformChainInjector.h"
#include "ChainProcessing/Injectors/CombinedChainInjector.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"

#include <algorithm>
#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

// Taking the front of both groups relies on the constructor, which refuses a mapping without
// source or target tracks.
void enforceResolved(const SoundProcessingStrategy& strategy, const SoundTrackMapping& mapping)
{
    if (!strategy.isValid()) {
        KIV_THROW(InvalidFormat,
                  L"Failed to build sound processing strategy for the specified processing map: from '"
                      << SoundTrackInfoHandler::formatDescription(*mapping.m_sourceGroup.m_tracks.front()) << L"' to '"
                      << SoundTrackInfoHandler::formatDescription(*mapping.m_targetGroup.m_tracks.front()) << L"'.");
    }
}

} // namespace

AudioProcessingChainInjector::AudioProcessingChainInjector(const MediaSessionInternal& session,
                                                           SoundTrackMappings processingMap, std::wstring name,
                                                           const SoundProcessingSetup& setup)
    : m_session(session), m_processingMap(std::move(processingMap)), m_name(std::move(name)), m_setup(setup)
{
    // The member is checked, not the parameter, which has been moved from by now.
    // `computeTrackComplexity` takes the first mapping's first target without a further test and
    // depends on these checks.
    KIV_ENFORCE(!m_processingMap.empty(), InvalidStructure, L"Empty sound processing map is not allowed.");
    for (const SoundTrackMapping& mapping : m_processingMap) {
        KIV_ENFORCE(!mapping.m_sourceGroup.m_tracks.empty(), InvalidFormat,
                    L"Sound processing mapping should have at least 1 source track.");
        KIV_ENFORCE(!mapping.m_targetGroup.m_tracks.empty(), InvalidFormat,
                    L"Sound processing mapping should have at least 1 target track.");
    }
}

bool AudioProcessingChainInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                          EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    // Set before any test, so a track that is not sound comes back unchanged, with complexity 0
    // and the result false.
    output = input;
    complexity = 0;
    const SoundTrackInfo_const_ptr sound = qv_track_cast<SoundTrackInfo>(input);
    if (!sound)
        return false;

    const SoundProcessingStrategy strategy({sound, m_processingMap.front().m_targetGroup.m_tracks.front()}, m_setup);
    complexity = static_cast<int>(strategy.complexity(0));
    return strategy.isValid();
}

bool AudioProcessingChainInjector::completeInputLayer(LayerObjects& layer)
{
    const std::vector<InputTrack> inputs = freeSoundTracks(layer);
    // One iterator runs through all mappings, so each takes up where the last one stopped. If the
    // strategies have two and one source tracks, free tracks A, B and C go A and B to the first
    // and C to the second. Surplus tracks stay free, and missing ones merely end the inner loop.
    auto input = inputs.begin();
    for (const SoundTrackMapping& mapping : m_processingMap) {
        const SoundProcessingStrategy strategy(mapping, m_setup);
        // Runs even when the free tracks are used up, so an unresolvable mapping throws in any
        // case.
        enforceResolved(strategy, mapping);
        for (std::size_t source = 0; source < strategy.sourceTracksCount() && input != inputs.end(); ++source)
            insertTrackProcessingInjector(*input++, strategy, source);
    }
    // The outputs are examined only once the chains report that they need no further layer.
    return m_trackInjectors.completeInputLayer(layer) || awaitsPreload(layer);
}

bool AudioProcessingChainInjector::buildNextLayer(LayerObjects& layer)
{
    return m_trackInjectors.buildNextLayer(layer) || awaitsPreload(layer);
}

auto AudioProcessingChainInjector::freeSoundTracks(const LayerObjects& layer) const -> std::vector<InputTrack>
{
    std::vector<InputTrack> tracks;
    // Counts the processors without sound tracks too, because the index must match the position in
    // `m_inputProcessors` when the first step picks its track.
    std::size_t processorIndex = 0;
    for (const Processor_ptr& processor : m_inputProcessors) {
        ChainHelper::enforceConnectable(*processor, layer);
        for (const auto& [index, track] : ChainHelper::unconnectedTracks(*processor)) {
            if (qv_track_cast<SoundTrackInfo>(track))
                tracks.push_back({processorIndex, index});
        }
        ++processorIndex;
    }
    return tracks;
}

void AudioProcessingChainInjector::insertTrackProcessingInjector(const InputTrack& input,
                                                                 const SoundProcessingStrategy& strategy,
                                                                 std::size_t source)
{
    if (strategy.transformsCount(source) == 0)
        return;

    auto steps = std::make_unique<CombinedChainInjector>();
    // Formats are followed along the strategy's own source track, not the actual input track,
    // which is known here only by its indexes.
    SoundTrackInfo_const_ptr current = strategy.sourceTrack(source);
    for (std::size_t index = 0; index < strategy.transformsCount(source); ++index) {
        const SoundTrackInfo_const_ptr target = strategy.transformTargetFormat(source, index);
        // A chain starts from a single track, so a step cannot gather more channels from others.
        // Going from 6 channels to 2 passes, as does 2 to 2, but 1 to 2 throws.
        KIV_ENFORCE(current->m_channelsCount >= target->m_channelsCount, NotImplemented,
                    L"Sound multiplexing support is not yet implemented in the processing chain builder.");

        auto step = std::make_unique<AudioTransformChainInjector>(m_session, target,
                                                                  strategy.transformFactory(source, index), m_name);
        // Later steps read the output of the step before, where these indexes mean nothing;
        // without a pick they take all of its tracks.
        if (index == 0)
            step->pickProcessingTrack(input.processorIndex, input.trackIndex);
        steps->push_back(std::move(step));
        current = target;
    }
    // The chain gets the whole input list, not just its own processor, so that the picked
    // processor index stays valid.
    m_trackInjectors.add(std::move(steps), m_inputProcessors);
}

/// The injector lasts until all its tracks can be connected, so that what follows it never finds only some ready.
bool AudioProcessingChainInjector::awaitsPreload(const LayerObjects& layer) const
{
    // With no output there is nothing to wait for, and the result is false.
    const ProcessorList output = processingOutput();
    return std::any_of(output.begin(), output.end(), [&](const Processor_ptr& processor) {
        return !ChainHelper::canConnectOutput(*processor, layer);
    });
}

} // namespace Vantrel::ChainProcessing
