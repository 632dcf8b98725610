#pragma once

// The state of the plug-in source processor, shared by its lifecycle, its access modes and its output descriptions.

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Model/AssetInfo.h"
#include "Ozm/IMediaFileSliceReader.h"
#include "Ozm/OzmReadingObjectsContainer.h"
#include "Ozm/OzmSampleMapperSliceReader.h"
#include "Processors/Ozm/OzmSourceProcessor.h"

#include <Vantrel/InputMediaCut.h>
#include <Vantrel/Plugins/VoskStream.h>

#include <atomic>
#include <map>
#include <optional>
#include <vector>

namespace Vantrel::Processors::Ozm {

using OzmAccessMode = VoskAccessMode;

const wchar_t* displayName(OzmAccessMode mode);

/// One form in which a track can be delivered.
struct TrackCapability {
    OzmAccessMode mode = VoskAccessMode_SampleMapper;
    /// What the units of this form are; empty for no form.
    EssenceTrackInfo_const_ptr trackInfo;
    /// The one descriptor record of a Sample Provider form; empty for the other modes.
    std::vector<std::uint8_t> bufferDescriptor;

    std::wstring toString() const;
};

/// The forms of one track and which of them is read.
struct TrackCapabilityChoiceStatus {
    std::vector<TrackCapability> m_trackCapabilities;
    TrackCapability m_chosenCapability;
    UzoPtr<IVoskStreamInfo> m_streamInfo;
    std::uint32_t m_streamIndex = UINT32_MAX;
    /// What the Sample Mapper form reads past the cut, in seconds, kept for when `defineOutput` returns to it.
    Rational64 m_sampleMapperRollout{0, 1};
};

struct TrackIOEntry {
    Vantrel::Ozm::IMediaFileSliceReader_ptr reader;
    DataIO::ElementUnitSource_ptr source;
    DataIO::ElementUnitSink_ptr sink;
    std::uint64_t processedEditUnits = 0;
    std::uint64_t pendingPreChargeUnits = 0;
    /// On the source's time line, in seconds: the part of the track that the job reads, and what follows it.
    Rational64 start{0, 1};
    Rational64 length{0, 1};
    Rational64 rollout{0, 1};
    /// Set when media that ended too soon closed the sink; the track counts as ended from then on.
    bool truncated = false;
};

class OzmSourceProcessor::Impl {
public:
    enum InitializationState : std::int32_t { NOT_INITIALIZED = 0, PARTIALLY_INITIALIZED = 1, FULLY_INITIALIZED = 2 };

    /// The roll-out of a compressed provider, which reads on for as long as the master needs.
    static constexpr Rational64 unlimitedRollout{INT64_MAX, 1};

    Impl(OzmSourceProcessor& owner, const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo);

    // Lifecycle.
    bool nextIteration();
    void initialize();
    void initializeTargetAssetInfo();
    void setupTrackSource(Vantrel::Ozm::IMediaFileSliceReader_ptr reader, std::size_t index);
    DataIO::ElementUnitSource_ptr setupAudioTrackSource(DataIO::ElementUnitSource_ptr source,
                                                        const SoundTrackInfo& track) const;
    void initializeTrackReaders();
    bool pushUnits();
    void closeAllOutputTrackSinks();
    EssenceTrackInfo_const_ptr currentTrackInfo(std::size_t index) const;
    const EssenceTrackInfo_ptr& targetTrack(std::size_t index) const { return m_targetAssetInfo->m_tracks[index]; }
    const EssenceTrackInfo& sourceTrack(std::size_t index) const { return *m_sourceAssetInfo->m_tracks[index]; }
    void checkPreloaded() const;
    void checkTrackIndex(std::size_t index, bool withFullStop) const;

    // Access modes.
    Vantrel::Ozm::IMediaFileSliceReader_ptr initializeTrackReader(std::size_t index,
                                                                  const UzoPtr<IVoskStreamInfo>& streamInfo,
                                                                  std::uint32_t streamIndex,
                                                                  TrackCapabilityChoiceStatus& status);
    void setupTrackReaderWithSampleMapperMode(std::size_t index, TrackCapabilityChoiceStatus& status,
                                              Vantrel::Ozm::IMediaFileSliceReader_ptr& reader);
    void setupTrackReaderWithSampleProviderMode(std::size_t index, TrackCapabilityChoiceStatus& status,
                                                Vantrel::Ozm::IMediaFileSliceReader_ptr& reader);
    void setupTrackReaderWithCompressedSampleProviderMode(std::size_t index, TrackCapabilityChoiceStatus& status,
                                                          Vantrel::Ozm::IMediaFileSliceReader_ptr& reader);
    Vantrel::Ozm::IMediaFileSliceReader_ptr processStreamMapperTrack(std::size_t index,
                                                                     TrackCapabilityChoiceStatus& status,
                                                                     const UzoPtr<IVoskStreamMapper>& mapper);
    Vantrel::Ozm::IMediaFileSliceReader_ptr processStreamProviderTrack(std::size_t index,
                                                                       const TrackCapabilityChoiceStatus& status,
                                                                       const UzoPtr<IVoskStreamProvider>& provider,
                                                                       const std::vector<std::uint8_t>& descriptor,
                                                                       const EssenceTrackInfo& trackInfo);
    Vantrel::Ozm::IMediaFileSliceReader_ptr createCompressedReader(std::size_t index,
                                                                   const TrackCapabilityChoiceStatus& status,
                                                                   const EssenceTrackInfo& trackInfo, bool rebuild);
    Vantrel::Ozm::IMediaFileSliceReader_ptr rebuildTrackReader(std::size_t index, TrackCapabilityChoiceStatus& status,
                                                               const TrackCapability& capability);
    /// The first sample that a cut needs of the track in the essence, before any pre-charge.
    std::uint64_t playStartSample(std::size_t index, const Rational32& sampleRate) const;
    void chooseMasterTrackAndDurations();

    // Output descriptions.
    template <class Descriptor, class Info>
    void setupAvailableBufferDescriptorsForTrack(std::size_t index, std::vector<TrackCapability>& capabilities,
                                                 const void* records, std::size_t byteCount);
    void customizeSampleProviderTrackInfo(const EssenceTrackInfo& source, EssenceTrackInfo& track) const;
    void customizeSampleProviderTrackInfo(std::size_t index, PictureTrackInfo& track) const;
    void customizeSampleProviderTrackInfo(std::size_t index, SoundTrackInfo& track) const;
    void fillBoundedEditUnitSize();

    OzmSourceProcessor& m_owner;
    const MediaSessionInternal& m_session;
    Vantrel::Ozm::OzmReadingObjectsContainer* m_container = nullptr;
    std::optional<InputMediaCut> m_cutInfo;
    Core::TimeRange m_timeRange = Core::TimeRange::wholeTimeline();
    AssetInfo_const_ptr m_sourceAssetInfo;
    PresetsAndOverrides::SourceOverrides_const_ptr m_sourceOverrides;
    AssetInfo_ptr m_targetAssetInfo;
    std::size_t m_masterTrackIndex = SIZE_MAX;
    bool m_forceDetectBoundedEditUnitSize = false;
    BoundsDetectionRules m_deepSearchByTrackType;
    std::atomic<std::int32_t> m_initializationState = NOT_INITIALIZED;
    bool m_trackReadersInitialized = false;
    std::atomic<bool> m_abortRequested = false;
    std::vector<TrackIOEntry> m_trackIOEntries;
    std::map<MXF::SDK::Types::UMID32, std::shared_ptr<Vantrel::Ozm::OzmSampleMapperSliceReader>> m_sampleMapperReaders;
    std::map<std::size_t, TrackCapabilityChoiceStatus> m_trackCapabilityChoices;
};

} // namespace Vantrel::Processors::Ozm
