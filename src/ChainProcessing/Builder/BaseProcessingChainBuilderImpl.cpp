/*
 * Runs a state machine in which each call builds one layer and then picks the next state: source,
 * source output, as many injector layers as it takes, target. Tracks leave the source and the
 * injectors as pairs of a description and a push-pull adapter, which collect in lists until every
 * injector is connected. The target layer then joins these lists and connects each adapter to one
 * target input. The flags of the injector entries carry progress from one call to the next, since
 * a processor's output can be connected only after it has preloaded.
 */
#include "ChainProcessing/Builder/BaseProcessingChainBuilderImpl.h"

#include "ChainProcessing/Builder/ConvertedRange.h"
#include "ChainProcessing/Builder/EditUnitBounds.h"
#include "ChainProcessing/Builder/TargetAssetInfo.h"
#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/Injectors/PCMMultiplexerChainInjector.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "Processors/PullTargetProcessor.h"
#include "Processors/SourcePushProcessor.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

/// Lends a listener to a layer.
class ScopedListener {
public:
    ScopedListener(LayerObjects& layer, LayerObjects::Listener& listener) : m_layer(layer)
    {
        // The layer belongs to the caller and may outlive the builder, so the listener is lent
        // only for as long as this object lives.
        layer.setListener(listener);
    }
    // Runs on a throw as well. It sets the default listener, not the one that was there before.
    ~ScopedListener() { m_layer.setListener(LayerObjects::Listener::DEFAULT); }

private:
    LayerObjects& m_layer;
};

} // namespace

BaseProcessingChainBuilderImpl::BaseProcessingChainBuilderImpl(std::wstring chainName)
    : m_chainName(std::move(chainName))
{
}

BaseProcessingChainBuilderImpl::~BaseProcessingChainBuilderImpl()
{
    VANTREL_LOG_INFO(L"BaseProcessingChainBuilderImpl::Impl destructor completed.");
}

void BaseProcessingChainBuilderImpl::setup(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo)
{
    // Kept as a plain pointer: the session must stay alive for as long as the builder uses it.
    m_mediaSession = &session;
    m_sourceAssetInfo = std::move(sourceAssetInfo);

    PresetsAndOverrides::DocumentParser parser;
    parser.parse(session.jobDefinition());
    m_sourceOverrides = parser.sourceOverrides();
    m_targetPresets = parser.targetPresets();

    KIV_ENFORCE(m_sourceAssetInfo != nullptr, InvalidValue, L"Source asset info can't be empty");
    // Comes last, so a setup that throws leaves the state as it was and a new builder still
    // refuses to build. Each call moves the state one step, so call `setup` once.
    switchNextState();
}

std::wstring BaseProcessingChainBuilderImpl::makeNameForChainMember(const wchar_t* memberName) const
{
    // A chain "Main" and a member "Source" give "Main - Source".
    return m_chainName + L" - " + memberName;
}

const MediaSessionInternal& BaseProcessingChainBuilderImpl::mediaSession() const
{
    KIV_ENFORCE(m_mediaSession != nullptr, InvalidState,
                L"Cannot retrieve mediaSession as ChainBuilder has not yet been set up.");
    return *m_mediaSession;
}

const IMediaAsset& BaseProcessingChainBuilderImpl::targetAsset() const
{
    // Goes through `mediaSession()`, so this too throws before `setup`.
    return *mediaSession().jobDefinition().targetAsset();
}

Rational64 BaseProcessingChainBuilderImpl::sourceDuration() const
{
    // Applies the job's cut to `m_sourceAssetInfo`, which must still describe the whole source.
    // `connectSourceLayerOutput` replaces it later.
    return convertedRange(*m_sourceAssetInfo, mediaSession().inputCut()).length();
}

bool BaseProcessingChainBuilderImpl::buildNextLayer(LayerObjects& layer)
{
    if (m_state == BuildingState::Complete)
        return false;

    // Checked before anything is built, so a failure here leaves the state and the layer as they
    // were.
    enforceEarlierLayersPreloaded(layer);
    buildLayer(layer);
    // Must follow the building, because the choice depends on flags that the layer has just set.
    switchNextState();
    // Remembered for the preload check of the next call.
    m_registeredProcessors.insert(m_registeredProcessors.end(), layer.processors().begin(), layer.processors().end());
    return true;
}

void BaseProcessingChainBuilderImpl::enforceEarlierLayersPreloaded(const LayerObjects& layer) const
{
    for (const Processor_ptr& processor : m_registeredProcessors) {
        KIV_ENFORCE(ChainHelper::canConnectOutput(*processor, layer), InvalidState,
                    L"Cannot build next layer while existing processor " << processor->objectName()
                                                                         << L" has not been preloaded.");
    }
}

void BaseProcessingChainBuilderImpl::buildLayer(LayerObjects& layer)
{
    // Needs a name: an unnamed temporary would be destroyed at once, and the topology builder
    // would hear nothing of the layer.
    const ScopedListener recording(layer, m_topologyBuilder);
    switch (m_state) {
    case BuildingState::NotSetUp: KIV_THROW(InvalidState, L"ChainBuilder has not been setup yet.");
    case BuildingState::Source: return buildSourceLayer(layer);
    case BuildingState::SourceOutput: return connectSourceLayerOutput(layer);
    case BuildingState::Injectors: return buildInjectorLayer(layer);
    case BuildingState::Target: return buildTargetLayer(layer);
    case BuildingState::Complete: return;
    }
}

void BaseProcessingChainBuilderImpl::switchNextState()
{
    KIV_ENFORCE(m_state != BuildingState::Complete, Assertion, L"There is no next state for current state.");

    // Only two states have a fixed successor. Otherwise the flags decide, so `Injectors` can
    // follow itself until all entries are connected, and a chain without injectors goes from
    // `SourceOutput` straight to `Target`.
    if (m_state == BuildingState::NotSetUp)
        m_state = BuildingState::Source;
    else if (m_state == BuildingState::Target)
        m_state = BuildingState::Complete;
    else if (!m_sourceOutputConnected)
        m_state = BuildingState::SourceOutput;
    else
        m_state = allInjectorsConnected() ? BuildingState::Target : BuildingState::Injectors;
}

bool BaseProcessingChainBuilderImpl::allInjectorsConnected() const
{
    // True when there are no injectors at all.
    return std::all_of(m_injectors.begin(), m_injectors.end(),
                       [](const ChainInjectorEntry& entry) { return entry.m_connected; });
}

void BaseProcessingChainBuilderImpl::connectSourceLayerOutput(LayerObjects& layer)
{
    // Creates the injectors, so it must run while `m_sourceAssetInfo` is still the whole source:
    // `sourceDuration` relies on that.
    setupProcessing();
    m_sourceAssetInfo = m_sourceProcessor->outputAssetInfo();

    for (ChainInjectorEntry& entry : m_injectors) {
        entry.m_injector->setupInputLayer({m_sourceProcessor});
        // A true result means that the injector has more layers to build.
        entry.m_layersBuilt = !entry.m_injector->completeInputLayer(layer);
        connectWhatIsReady(entry, layer);
    }

    // Runs after the injectors have taken their tracks. What is still unconnected passes through;
    // done earlier, this would put the injectors' tracks on adapters too.
    connectProcessorOutput(*m_sourceProcessor, layer, m_sourceOutputs);
    handSoundToMultiplexer(m_sourceOutputs);
    m_sourceOutputConnected = true;
}

void BaseProcessingChainBuilderImpl::buildInjectorLayer(LayerObjects& layer)
{
    for (ChainInjectorEntry& entry : m_injectors) {
        // The two flags are separate because an injector can finish its layers before its last
        // processors have preloaded. It then builds nothing more but is still asked for its
        // outputs.
        if (!entry.m_layersBuilt)
            entry.m_layersBuilt = !entry.m_injector->buildNextLayer(layer);
        if (!entry.m_connected)
            connectWhatIsReady(entry, layer);
    }
}

void BaseProcessingChainBuilderImpl::connectWhatIsReady(ChainInjectorEntry& entry, LayerObjects& layer)
{
    // May run in several layers for one entry; `m_outputs` grows each time by what has become
    // ready.
    if (entry.m_layersBuilt) {
        entry.m_connected = connectInjectorOutput(entry.m_injector->processingOutput(), layer, entry.m_outputs);
        return;
    }
    // Collected apart from `m_outputs`, so that the multiplexer is offered just the new tracks.
    // The result is ignored because the entry stays unconnected until its layers are built.
    ChainTrackOutputs early;
    connectInjectorOutput(entry.m_injector->earlyOutput(), layer, early);
    handSoundToMultiplexer(early);
    entry.m_outputs.splice(entry.m_outputs.end(), early);
}

/// False when a processor has yet to preload. Asked again in the next layer, it connects only what is left.
bool BaseProcessingChainBuilderImpl::connectInjectorOutput(const ProcessorList& processors, LayerObjects& layer,
                                                           ChainTrackOutputs& outputs)
{
    // One processor that is not ready does not stop the loop, so the others are still connected in
    // this layer.
    bool allConnected = true;
    for (const Processor_ptr& processor : processors) {
        KIV_ENFORCE(processor != m_sourceProcessor, InvalidElement,
                    L"Chain injector is not allowed to return its input processor as an output.");
        if (ChainHelper::canConnectOutput(*processor, layer))
            connectProcessorOutput(*processor, layer, outputs);
        else
            allConnected = false;
    }
    return allConnected;
}

void BaseProcessingChainBuilderImpl::connectProcessorOutput(Processors::Processor& processor, LayerObjects& layer,
                                                            ChainTrackOutputs& outputs)
{
    KIV_ENFORCE(ChainHelper::canConnectOutput(processor, layer), InvalidState,
                L"Processor wasn't preloaded or doesn't need output targets for now.");

    for (const auto& [index, track] : ChainHelper::unconnectedTracks(processor)) {
        // The discarded indexes count the source's tracks and mean nothing for another processor.
        // A discarded track is left without an adapter.
        if (&processor == m_sourceProcessor.get() && isSourceTrackDiscarded(index))
            continue;
        // Before the connection, so a track that the target refuses throws without getting an
        // adapter.
        validateTargetTrack(*track);
        outputs.push_back({track, layer.connectUpstreamProcessorToPpa(processor, index)});
    }
}

void BaseProcessingChainBuilderImpl::handSoundToMultiplexer(ChainTrackOutputs& outputs)
{
    if (m_pcmMultiplexer)
        m_pcmMultiplexer->takePassthroughSoundFromSource(outputs);
}

void BaseProcessingChainBuilderImpl::buildTargetLayer(LayerObjects& layer)
{
    KIV_ENFORCE(allInjectorsConnected(), InvalidState,
                L"Chain builder has an injector that yet has not been yet connected.");

    ChainTrackOutputs outputs;
    // Injector outputs come first, in the order of the entries, then the tracks passed through
    // from the source.
    for (const ChainInjectorEntry& entry : m_injectors)
        outputs.insert(outputs.end(), entry.m_outputs.begin(), entry.m_outputs.end());
    // Source outputs without an adapter are left out, since the target is fed through the
    // adapters.
    std::copy_if(m_sourceOutputs.begin(), m_sourceOutputs.end(), std::back_inserter(outputs),
                 [](const ChainTrackOutput& output) { return output.m_pushPullAdapter != nullptr; });
    const std::vector<ChainTrackOutput> inputs = collectTargetInputs(outputs);

    std::vector<EssenceTrackInfo_const_ptr> tracks;
    tracks.reserve(inputs.size());
    for (const ChainTrackOutput& input : inputs)
        tracks.push_back(input.m_trackInfo);
    // May replace descriptions but keeps their number and order, so `tracks` and `inputs` still
    // match by index. It has to run before the target asset info is made from them.
    applyBoundedEditUnitSizeTargetPreset(tracks, targetPresets());

    const JobDefinition& job = mediaSession().jobDefinition();
    const Processors::PullTargetProcessor_ptr target = createTargetProcessor(
        createTargetAssetInfo(tracks, *m_sourceAssetInfo, job, targetPresets()), targetAsset(), job.mediaParameters());
    target->setMediaAssetCallback(nullptr);
    if (m_targetPresets) {
        target->setConstraints(m_targetPresets->m_containerConstraints);
        if (m_targetPresets->m_targetDeviceParameters)
            target->setTargetDeviceParameters(*m_targetPresets->m_targetDeviceParameters);
    }

    layer.registerProcessor(target);
    // The position in `inputs` is the target's input index: the third entry feeds input 2.
    for (std::size_t index = 0; index < inputs.size(); ++index)
        layer.connectPpaToDownstreamProcessor(inputs[index].m_pushPullAdapter, *target, index);
}

} // namespace Vantrel::ChainProcessing
