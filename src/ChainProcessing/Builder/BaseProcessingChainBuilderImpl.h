#pragma once

#include "ChainProcessing/Builder/TopologyBuilder.h"
#include "ChainProcessing/ChainTrackOutput.h"
#include "ChainProcessing/Injectors/IChainInjector.h"
#include "ChainProcessing/TrackMapping.h"
#include "Core/Rates.h"
#include "Jobs/MediaSessionInternal.h"
#include "Model/TrackInfo.h"
#include "PresetsAndOverrides/Forward.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vantrel {
class IMediaAsset;
class MediaParameters;
} // namespace Vantrel

namespace Vantrel::Processors::Decorators {
class SourceProcessorMetadataModifier;
class SourceProcessorTrackInserter;
} // namespace Vantrel::Processors::Decorators

namespace Vantrel::ChainProcessing {

class PCMMultiplexerChainInjector;

/// An injector of the chain, and how far it has come.
struct ChainInjectorEntry {
    std::unique_ptr<IChainInjector> m_injector;
    bool m_layersBuilt = false;
    bool m_connected = false; ///< All its results are in `m_outputs`.
    ChainTrackOutputs m_outputs{};
};

/// Turns a job into processors, one layer a call: the source, then the layers of one injector for each kind of track,
/// side by side, then the target. A derived class supplies what depends on the kinds of source and target.
///
/// Every track of the source ends in one of four ways. It is hidden, because the target takes no such kind; discarded,
/// because its mapping has no target; taken by an injector; or passed through an adapter straight to the target.
///
/// A builder serves one chain, on one thread, and undoes nothing after a failure.
class BaseProcessingChainBuilderImpl {
public:
    explicit BaseProcessingChainBuilderImpl(std::wstring chainName);
    virtual ~BaseProcessingChainBuilderImpl();

    virtual void setup(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo);
    /// False, with nothing built, once the chain is complete. All earlier layers must have been preloaded.
    bool buildNextLayer(LayerObjects& layer);

    const Topology::TopologyInfo& topologyInfo() const { return m_topologyBuilder.topologyInfo(); }

protected:
    const wchar_t* chainName() const { return m_chainName.c_str(); }
    std::wstring makeNameForChainMember(const wchar_t* memberName) const;
    /// Throws `InvalidState` before `setup`.
    const MediaSessionInternal& mediaSession() const;
    const IMediaAsset& targetAsset() const;
    /// Null when the job has none.
    const PresetsAndOverrides::TargetPresets* targetPresets() const { return m_targetPresets.get(); }
    /// The seconds to convert, negative when unknown. For use while the injectors are created.
    Rational64 sourceDuration() const;

    virtual bool targetTrackKindSupported(TrackInfo::TrackType kind) const = 0;
    /// Throws when the target cannot take the track.
    virtual void validateTargetTrack(const EssenceTrackInfo& track) const = 0;
    virtual bool targetSupportsFillers() const = 0;
    virtual bool targetRequiresPCMMultiplexing(unsigned& channelsPerTrack, unsigned& numberOfTracks) const = 0;

    virtual Processors::SourcePushProcessor_ptr createSourceProcessor(AssetInfo_const_ptr assetInfo) = 0;
    virtual Processors::PullTargetProcessor_ptr createTargetProcessor(AssetInfo_const_ptr assetInfo,
                                                                      const IMediaAsset& targetAsset,
                                                                      const MediaParameters& mediaParameters) = 0;

    virtual void customizeTargetPictureTracks(PictureTrackMappings&) const {}
    /// Silent tracks are added to the source and need a mapping each; dropped ones must have left theirs.
    virtual void customizeTargetSoundTracks(SoundTrackMappings&, std::vector<SoundTrackInfo_ptr>& /*silentTracks*/,
                                            std::vector<SoundTrackInfo_const_ptr>& /*droppedTracks*/) const
    {
    }
    virtual void customizeTargetDataTracks(DataTrackMappings&) const {}
    /// Whether the target takes the source's one sound track as `target` describes it, channels unsplit.
    virtual bool targetTakesSoundTrackWhole(const SoundTrackInfo& /*source*/, const SoundTrackInfo& /*target*/,
                                            const PictureTrackMappings& /*pictures*/, bool /*withData*/) const
    {
        return false;
    }

    // Null passes the mapped tracks through.
    virtual std::unique_ptr<IChainInjector> createPictureProcessingInjector(const PictureTrackMappings&) const
    {
        return {};
    }
    virtual std::unique_ptr<IChainInjector> createSoundProcessingInjector(const SoundTrackMappings&) const
    {
        return {};
    }
    virtual std::unique_ptr<IChainInjector> createDataProcessingInjector(const DataTrackMappings&) const { return {}; }

private:
    /// What the next layer is for.
    enum class BuildingState { NotSetUp, Source, SourceOutput, Injectors, Target, Complete };

    /// What is to become of an output's tracks of one kind.
    template <typename Track>
    struct ProcessingRoutine {
        std::vector<TrackMapping<Track>> mappings;
        std::vector<EssenceTrackInfo_const_ptr> discardedTracks;
        std::unique_ptr<IChainInjector> injector; ///< Null without mappings.
    };

    // The layers
    void enforceEarlierLayersPreloaded(const LayerObjects& layer) const;
    void buildLayer(LayerObjects& layer);
    void switchNextState();
    void connectSourceLayerOutput(LayerObjects& layer);
    void buildInjectorLayer(LayerObjects& layer);
    void connectWhatIsReady(ChainInjectorEntry& entry, LayerObjects& layer);
    bool connectInjectorOutput(const ProcessorList& processors, LayerObjects& layer, ChainTrackOutputs& outputs);
    void connectProcessorOutput(Processors::Processor& processor, LayerObjects& layer, ChainTrackOutputs& outputs);
    void handSoundToMultiplexer(ChainTrackOutputs& outputs);
    bool allInjectorsConnected() const;
    void buildTargetLayer(LayerObjects& layer);

    // SourceLayer.cpp
    void buildSourceLayer(LayerObjects& layer);
    void insertFillHandlingProcessor();
    /// The source's description once a source that offers several forms has chosen its output.
    AssetInfo_const_ptr settleSourceOutput(const Rational32& editRate);
    void insertSourceTrackRemoverDecorator();
    void insertTrackSelectorDecoratorIfNeeded();

    // SourceOutputDefinition.cpp: chooses among the forms in which the source can deliver a track
    void defineSourcePictureOutput(Processors::SourcePushProcessor& source) const;
    void defineSourceSoundOutput(Processors::SourcePushProcessor& source, const Rational32& editRate) const;
    PictureTrackInfo_const_ptr
    choosePictureCapability(const std::vector<EssenceTrackInfo_const_ptr>& capabilities) const;
    SoundTrackInfo_const_ptr chooseSoundCapability(const std::vector<EssenceTrackInfo_const_ptr>& capabilities,
                                                   const EssenceTrackInfo& current, const Rational32& editRate) const;

    // ProcessingSetup.cpp: decides what the target receives
    void setupProcessing();
    /// Sets `editRate` to that of the target picture, if there is one.
    ProcessingRoutine<PictureTrackInfo> createPictureProcessingRoutine(const Processors::ProcessorOutput& output,
                                                                       Rational32& editRate) const;
    /// `pictures` are those that the target gets.
    ProcessingRoutine<SoundTrackInfo> createSoundProcessingRoutine(const Processors::ProcessorOutput& output,
                                                                   const Rational32& editRate,
                                                                   const PictureTrackMappings& pictures,
                                                                   std::vector<SoundTrackInfo_ptr>& silentTracks) const;
    bool takesSoundTrackWhole(const SoundTrackMappings& mappings, const PictureTrackMappings& pictures,
                              const Processors::ProcessorOutput& output) const;
    ProcessingRoutine<DataTrackInfo> createDataProcessingRoutine(const Processors::ProcessorOutput& output,
                                                                 const Rational32& editRate) const;
    /// Validates the targets, and discards the sources of mappings that have none.
    template <typename Track>
    void fastenProcessingMap(ProcessingRoutine<Track>& routine) const;
    template <typename Track>
    void adoptRoutine(ProcessingRoutine<Track> routine);
    std::size_t discardSourceTrack(const EssenceTrackInfo& track);
    bool isSourceTrackDiscarded(std::size_t index) const { return m_discardedSourceTracks.contains(index); }
    void appendMultiplexerIfNeeded(std::unique_ptr<IChainInjector>& soundInjector);
    void setupSoundOrdering();

    const std::wstring m_chainName;
    const MediaSessionInternal* m_mediaSession = nullptr;
    /// The whole source at first; once its output is connected, what the source delivers.
    AssetInfo_const_ptr m_sourceAssetInfo;
    PresetsAndOverrides::SourceOverrides_const_ptr m_sourceOverrides;
    PresetsAndOverrides::TargetPresets_const_ptr m_targetPresets;

    BuildingState m_state = BuildingState::NotSetUp;
    TopologyBuilder m_topologyBuilder;
    std::vector<Processor_ptr> m_registeredProcessors;

    /// The session of an edit list that fills the gaps of the source's tracks. Outlives the source processor that reads
    /// it.
    MediaSessionInternal_ptr m_fillEditListSession;
    Processors::SourcePushProcessor_ptr m_sourceProcessor; ///< The outermost decorator, which owns the next two.
    Processors::Decorators::SourceProcessorTrackInserter* m_trackInserter = nullptr;
    Processors::Decorators::SourceProcessorMetadataModifier* m_metadataModifier = nullptr;
    bool m_sourceOutputConnected = false;
    /// By index, because tracks that differ only in their samples have equal descriptions.
    std::set<std::size_t> m_discardedSourceTracks;
    ChainTrackOutputs m_sourceOutputs; ///< The tracks that pass through.

    std::vector<ChainInjectorEntry> m_injectors;
    PCMMultiplexerChainInjector* m_pcmMultiplexer = nullptr; ///< Owned by one of the entries.
};

} // namespace Vantrel::ChainProcessing
