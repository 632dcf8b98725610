/*
 * Builds the source end of the chain by wrapping the source processor in one decorator after
 * another, each taking the place of m_sourceProcessor. Overrides and adjustments are applied to
 * the finished stack, which is then registered with the layer. The track inserter and metadata
 * modifier are remembered, because setupProcessing later adds silent tracks and numbers channels
 * through them.
 */
#include "ChainProcessing/Builder/BaseProcessingChainBuilderImpl.h"

#include "ChainProcessing/Builder/ConvertedRange.h"
#include "ChainProcessing/Builder/EditUnitBounds.h"
#include "ChainProcessing/ChainHelper.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Processors/Decorators/SourceProcessorMetadataModifier.h"
#include "Processors/Decorators/SourceProcessorTrackInserter.h"
#include "Processors/Decorators/SourceProcessorTrackRemover.h"
#include "Processors/Decorators/TrackSelectorDecorator.h"
#include "Processors/Decorators/ZuvoFramingBoxesInserter.h"

#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::ChainProcessing {

using namespace Processors::Decorators;

namespace {

/// Wraps the source in a decorator, which takes its place.
template <typename Decorator, typename... Arguments>
Decorator* decorate(Processors::SourcePushProcessor_ptr& source, const Arguments&... arguments)
{
    const auto decorator = std::make_shared<Decorator>(source, arguments...);
    source = decorator;
    // Not an owning pointer: it relies on the decorators added later to keep the one they wrap.
    return decorator.get();
}

} // namespace

void BaseProcessingChainBuilderImpl::buildSourceLayer(LayerObjects& layer)
{
    m_sourceProcessor = createSourceProcessor(m_sourceAssetInfo);
    insertFillHandlingProcessor();
    decorate<ZuvoFramingBoxesInserter>(m_sourceProcessor);
    // Lies beneath the inserter, so the removal concerns the source's own tracks and not those
    // added later.
    insertSourceTrackRemoverDecorator();
    m_trackInserter = decorate<SourceProcessorTrackInserter>(m_sourceProcessor);
    m_metadataModifier = decorate<SourceProcessorMetadataModifier>(m_sourceProcessor);
    insertTrackSelectorDecoratorIfNeeded();

    m_sourceProcessor->setOverrides(m_sourceOverrides);
    applyBoundsDetectionLogicIfNeeded(*m_sourceProcessor, *m_sourceAssetInfo, targetPresets());
    adjustForCBEWrapping(*m_sourceProcessor, *m_sourceAssetInfo, targetPresets(), targetAsset());

    // Nothing may wrap the source after this point, or the layer would hold an inner processor.
    layer.registerProcessor(m_sourceProcessor);
    if (ChainHelper::canConnectOutput(*m_sourceProcessor, layer))
        connectSourceLayerOutput(layer);
}

void BaseProcessingChainBuilderImpl::insertSourceTrackRemoverDecorator()
{
    const auto& tracks = m_sourceAssetInfo->m_tracks;
    SourceProcessorTrackRemover* remover = nullptr;
    // Runs from the last track to the first, so that a removal does not shift the indices still to
    // come: with unsupported tracks at 1 and 3, it removes 3, then 1.
    for (std::size_t index = tracks.size(); index-- > 0;) {
        if (targetTrackKindSupported(tracks[index]->m_trackType))
            continue;
        // Created at the first unsupported track, so a source that is wanted in full gets no
        // remover.
        if (!remover)
            remover = decorate<SourceProcessorTrackRemover>(m_sourceProcessor);
        remover->removeTrack(index);
    }
}

void BaseProcessingChainBuilderImpl::insertTrackSelectorDecoratorIfNeeded()
{
    const auto* input = dynamic_cast<const FileBasedAsset*>(mediaSession().jobDefinition().inputAsset());
    if (!input)
        return;
    // The selector is added only if a listener is there to use it. The listener is called during
    // the build, before the overrides are set and the source is registered.
    if (const ISourceCreationListener_ptr listener = input->sourceCreationListener())
        listener->onSourceCreated(*decorate<TrackSelectorDecorator>(m_sourceProcessor, *m_sourceAssetInfo));
}

} // namespace Vantrel::ChainProcessing
