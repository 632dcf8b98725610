#pragma once

#include "Processors/Op1a/ConstraintFlags.h"
#include "Processors/Op1a/Target/IntrospectionSource.h"
#include "Processors/Op1a/Target/PartitionSwitchingListener.h"
#include "Processors/PullTargetProcessor.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/Writing/IndexPolicy.h"

#include <Vantrel/FileBasedAsset.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace MXF::SDK::GenericContainer {
class Source;
namespace Multiplexer {
class Mux;
}
} // namespace MXF::SDK::GenericContainer

namespace MXF::SDK::MXFIO {
class Creator;
}

namespace MXF::SDK::OPBuilders {
class GenericOPBuilder;
}

namespace Vantrel::Processors::Op1a {

class HDFIndexTableGenerator;
class SonyPackageMetadataSetProvider;
class TargetSink;

/// Writes one OP1a file. By itself it serves VC-3, ProRes, Qvx uncompressed and sound-only targets; the flavours of the
/// other codings override its hooks.
///
/// Life cycle: construction creates the file; the chain sets constraints and registers the sources; the first iteration
/// preloads, which reads the start of each track and builds the metadata; each later one writes a unit, until the last
/// has closed the partitions. An abort leaves the file as it is, and closes it once the target iterates no more. Only
/// `attemptToAbort`, `processedEditUnitsCount`, `resultingAsset` and the preload control may be used from other
/// threads. The sources are in Target/.
class MXFTargetProcessor : public PullTargetProcessor,
                           public ProcessorControl,
                           public PullInput,
                           public VantrelObjectHelper {
public:
    MXFTargetProcessor(const MediaSessionInternal& session, const std::wstring& name, AssetInfo_const_ptr assetInfo,
                       const FileBasedAsset& targetAsset);
    ~MXFTargetProcessor() override;

    /// Refuses, as the analysers of this class would, a picture coding that it cannot wrap without a flavour, so that
    /// a target is refused before its file is created.
    static void requirePictureAnalyzer(const PictureTrackInfo& track);

    using PullTargetProcessor::processorControl;
    using PullTargetProcessor::pullInput;
    const PreloadControl* preloadControl() const override { return &m_preloadControl; }
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return *this; }
    void setTargetDeviceParameters(const PresetsAndOverrides::TargetDeviceParameters& parameters) override;
    void setMediaAssetCallback(IMediaAssetCallback* callback) override { m_mediaAssetCallback = callback; }
    IMediaAsset_ptr resultingAsset() const override;
    bool isHangExternal() const override { return false; }

    bool nextIteration() override;
    bool attemptToAbort() override;
    /// Closes the file that an abort left as it is, which would otherwise stay claimed until the target is released.
    void iterationsEnded() override;
    /// The analysers take a unit of their track and judge it before they take the next.
    std::optional<std::size_t> inputTrackOfTheFailure() const override;
    /// The edit units of the asset written so far: those of a cut's pre-charge, before its origin, and of its roll-out,
    /// after its end, are in the file but not in the count.
    std::uint64_t processedEditUnitsCount() override;

    void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo) override;
    void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) override;
    std::size_t trackCount() const override { return m_trackSources.size(); }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

protected:
    using Creator = MXF::SDK::MXFIO::Creator;
    using EssenceAnalyzer_ptr = MXF::SDK::GenericContainer::EssenceAnalyzer_ptr;
    using GenericOPBuilder = MXF::SDK::OPBuilders::GenericOPBuilder;
    using IndexTableGeneration = MXF::SDK::MXFIO::IndexTableGeneration;
    using IndexTableSegmentType = MXF::SDK::MXFIO::IndexTableSegmentType;
    using Mux = MXF::SDK::GenericContainer::Multiplexer::Mux;
    using PartitionMetadata = MXF::SDK::Metadata::PartitionMetadata;
    using SliceSource_ptr = MXF::SDK::DataIO::SliceSource_ptr;
    using TimeCode = MXF::SDK::Utils::TimeCode;
    using UniversalLabel = MXF::SDK::Types::UniversalLabel;

    /// A written track's analyser and the source from which it reads; the system item has no source.
    struct AnalyzerEntry {
        EssenceAnalyzer_ptr analyzer;
        IntrospectionSource_ptr source;
    };
    /// The first entry is the master.
    using AnalyzerVector = std::vector<AnalyzerEntry>;

    /// The grid of most layouts, a disk sector.
    static constexpr std::uint32_t sectorKAGSize = 512;

    // Constraints
    void activateConstraints(const ContainerConstraints& constraints) override;
    bool isContainerConstraintAllowed(const ContainerConstraint& constraint) const override;
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override;
    bool isConstraintTemplateCombinationAllowed(const ContainerConstraintTemplate& earlier,
                                                const ContainerConstraintTemplate& later) const override;

    ConstraintFlags constraintFlags() const { return m_constraintFlags; }
    bool applyARDZDFHDFConstraints() const { return m_constraintFlags.m_ardZdfHdf; }
    bool applyARDZDFSDFConstraints() const { return m_constraintFlags.m_ardZdfSdf; }
    bool applyIMFConstraints() const { return m_constraintFlags.m_imfTrackFile; }
    bool applySMPTERDD9Constraints() const { return m_constraintFlags.m_smpteRdd9 || m_constraintFlags.m_sonyXdcam; }
    bool applySonyXDCAMConstraints() const { return m_constraintFlags.m_sonyXdcam; }
    bool requestCBEWrapping() const { return m_constraintFlags.m_requestCbeWrapping; }
    bool encodePhysicalSource() const { return m_constraintFlags.m_encodePhysicalSource; }
    virtual bool applySonyXAVCConstraints() const { return false; }
    /// Whether a request for constant-size wrapping may bound the analysers' edit units.
    virtual bool allowsForceCBEForTrackPreset() const { return false; }

    // The steps of the preload that flavours take part in, in their order, and the end
    virtual void preCheckSetupParameters();
    virtual void customizeOPBuilder(GenericOPBuilder&) {}
    virtual void createAnalyzers(AnalyzerVector& analyzers);
    /// Adds the system item and sets the grid.
    virtual void customizeMultiplexer(Mux& mux, const TimeCode& startTimecode, const Rational64& framePreCharge,
                                      const Rational32& editRate, const UniversalLabel& label,
                                      const AnalyzerVector& analyzers);
    virtual void customizeCreator(Creator& creator);
    virtual void customizeMetadataOnSetup(PartitionMetadata&) {}
    /// Writes the footer, closes the partitions and drains the input.
    virtual void finalize();

    // The layout of the file
    virtual UniversalLabel getMuxUniversalLabel() const;
    /// Asked for the analysers whose edit units are not of one size by themselves.
    virtual bool padToCBE() const;
    virtual std::uint64_t getMetadataSpareSpace() const;
    virtual std::uint64_t getMetadataMaximumSpace() const;
    virtual IndexTableGeneration getHeaderIndexStrategy() const;
    virtual IndexTableGeneration getFooterIndexStrategy() const;
    virtual IndexTableSegmentType getIndexTableSegmentType() const { return IndexTableSegmentType::Automatic; }
    virtual std::uint32_t getKAGSize() const { return applyIMFConstraints() ? 1 : m_kagSize; }
    bool areBodyPartitionsExpected() const { return getHeaderIndexStrategy() != IndexTableGeneration::Complete; }

    // Analysers
    virtual EssenceAnalyzer_ptr createAnalyzerForSource(EssenceTrackInfo_const_ptr track,
                                                        DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                              DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForSoundTrack(SoundTrackInfo_const_ptr track,
                                                            DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForCompoundTrack(CompoundTrackInfo_const_ptr track,
                                                               DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForDataTrack(DataTrackInfo_const_ptr track,
                                                           DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForSoundEssenceEncodingUncompressed(SoundTrackInfo_const_ptr track,
                                                                                  DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForSoundEssenceEncodingMPEG1LayerII(SoundTrackInfo_const_ptr track,
                                                                                  DataIO::ElementUnitSource_ptr source);
    virtual EssenceAnalyzer_ptr createAnalyzerForSoundEssenceEncodingAAC(SoundTrackInfo_const_ptr track,
                                                                         DataIO::ElementUnitSource_ptr source);

    /// The sample size that the ARD/ZDF delivery rules demand of every sound track, whoever wraps it.
    void enforceARDZDFSampleSize(std::uint16_t bitsPerSample) const;
    /// The track is not written; its units are read and dropped, so that it does not hold the chain up.
    void flagSilencedTrackSource(DataIO::ElementUnitSource_ptr source);
    /// The track's source, preceded by silence for the part of the pictures' pre-charge that its PCM sound lacks, or
    /// without the part of its own that goes beyond the pictures'.
    virtual DataIO::ElementUnitSource_ptr alignedToPictures(const EssenceTrackInfo& track,
                                                            DataIO::ElementUnitSource_ptr source) const;
    /// Silence for the first `units` edit units of the PCM sound's file, as many samples as the sequence in which the
    /// file counts them gives those units (1602 and 1601 for two at 30000/1001).
    static DataIO::ElementUnitSource_ptr silenceOfFirstUnits(const SoundTrackInfo& sound, const Rational32& editRate,
                                                             std::uint64_t units);
    void addMuxAnalyzer(Mux& mux, const AnalyzerEntry& entry, bool pad);

    // The target
    const AssetInfo_const_ptr& getAssetInfo() const { return m_assetInfo; }
    std::size_t getTrackCount() const;
    EssenceTrackInfo_const_ptr getTrackInfo(std::size_t trackIndex) const;
    /// Null until a source is registered.
    IntrospectionSource_ptr getTrackSource(std::size_t trackIndex) const;
    /// Null without such a constraint.
    std::shared_ptr<const PresetsAndOverrides::TargetAudioChannelStructure> getAudioPreset() const
    {
        return m_audioPreset;
    }
    /// From `customizeOPBuilder` on.
    PartitionMetadata& metadata() const;

private:
    using Source = MXF::SDK::GenericContainer::Source;

    void checkInputTrackIndex(std::size_t trackIndex) const;
    void checkAssetTrackIndex(std::size_t trackIndex) const;
    void activateAudioPreset(std::shared_ptr<const PresetsAndOverrides::TargetAudioChannelStructure> preset);
    bool applyARDZDFConstraints() const { return applyARDZDFHDFConstraints() || applyARDZDFSDFConstraints(); }
    /// Sony's two kinds of file.
    bool applySonyConstraints() const { return applySonyXDCAMConstraints() || applySonyXAVCConstraints(); }

    void preloadProcessor();
    void createOPBuilder();
    void manipulateIdentificationSet();
    void setupStartTimecode(TimeCode& startTimecode, Rational32& editRate, const AnalyzerVector& analyzers);
    std::unique_ptr<Source> createMuxSource(const AnalyzerVector& analyzers, const TimeCode& startTimecode);
    std::unique_ptr<Source> createIMFClipWrappedAudioSource(const AnalyzerVector& analyzers);
    void setupIndexTableGenerator(Source& source);
    void setupStructuralMetadataOP1A(Source& source, const TimeCode& startTimecode, const Rational32& editRate);
    void setupSourcePackageUID(MXF::SDK::Metadata::Structural::SourcePackage& package);
    void initializeCreator(std::unique_ptr<Source> source);

    static bool hasOwnEditRate(const MXF::SDK::GenericContainer::EssenceAnalyzer& analyzer);
    static void preloadMaster(MXF::SDK::GenericContainer::EssenceAnalyzer& master);
    void forceConstantSize(MXF::SDK::GenericContainer::EssenceAnalyzer& analyzer, std::size_t trackIndex) const;
    Rational64 picturePreCharge() const;
    bool writesExpectedDuration() const;
    EssenceAnalyzer_ptr createVC3Analyzer(PictureTrackInfo_const_ptr track, SliceSource_ptr source);
    EssenceAnalyzer_ptr createMPEG2Analyzer(PictureTrackInfo_const_ptr track, SliceSource_ptr source);
    EssenceAnalyzer_ptr createProResAnalyzer(PictureTrackInfo_const_ptr track, SliceSource_ptr source);
    EssenceAnalyzer_ptr createWaveAnalyzerForSoundTrack(SoundTrackInfo_const_ptr track, SliceSource_ptr source);

    bool writeNextUnit();
    void closePartitions();

    std::unique_ptr<TargetSink> m_sink; ///< Released when the file is complete.
    std::wstring m_createdFile;         ///< The local file that the sink made; empty for an upload.
    FileBasedAsset m_targetAsset;
    AssetInfo_const_ptr m_assetInfo; ///< The preload may replace it by an amended copy.
    BasicPreloadControl m_preloadControl;
    IMediaAssetCallback* m_mediaAssetCallback = nullptr;

    ConstraintFlags m_constraintFlags;
    std::shared_ptr<const PresetsAndOverrides::TargetAudioChannelStructure> m_audioPreset;
    std::shared_ptr<const PresetsAndOverrides::SingleItemMXFCustomizer> m_mxfCustomizer;
    bool m_nexioTarget = false;
    bool m_clipWrapped = false;
    std::uint32_t m_kagSize = 0;

    std::vector<IntrospectionSource_ptr> m_trackSources; ///< One for each track of the asset.
    static constexpr std::size_t noTrackTaken = std::numeric_limits<std::size_t>::max();
    std::atomic<std::size_t> m_trackTaken = noTrackTaken; ///< That of the unit that they gave last.
    std::vector<DataIO::ElementUnitSource_ptr> m_silencedTrackSources;

    std::shared_ptr<SonyPackageMetadataSetProvider> m_packageMetadataSetProvider;
    PartitionSwitchingListener m_partitionSwitchingListener;
    std::unique_ptr<GenericOPBuilder> m_opBuilder;
    std::unique_ptr<Creator> m_creator;
    HDFIndexTableGenerator* m_hdfIndexTableGenerator = nullptr; ///< Owned by the creator's source.

    std::atomic<std::uint64_t> m_processedEditUnits = 0; ///< Written to the file, pre-charge and roll-out included.
    std::atomic<std::uint64_t> m_unitsBeforeOrigin = 0;
    std::atomic<std::uint64_t> m_unitsOfAsset = UINT64_MAX; ///< Where the asset's duration is known.
    std::atomic<bool> m_abortRequested = false;
};

} // namespace Vantrel::Processors::Op1a
