#pragma once

#include "AAF/AAFAssetInfoExtractor.h"
#include "AAF/BaseMoravelAssetInfoExtractorImpl.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SourceInfo.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/MXF/Types/TimeCode.h"

#include <map>
#include <optional>
#include <string>

namespace Vantrel::AAF {

namespace Moravel = Moravel14::Zuvo::Generic;

/// The reading of one master clip; the steps are members for the extractor's own tests.
class AAFAssetInfoExtractor::Impl : public BaseMoravelAssetInfoExtractorImpl {
public:
    /// Where a master track's media lies: a slot of a file mob.
    struct MobIDSlotID {
        Moravel::MobID mobID;
        Moravel::SlotID slotID = 0;

        friend auto operator<=>(const MobIDSlotID&, const MobIDSlotID&) = default;
    };

    /// The requested master mob, or else the container's only one. Throws `NotImplemented` for a composition.
    const Moravel::MasterMobIF& getMasterMob(const Moravel::ContainerIF& container) const;

    /// Not valid if the mob has none.
    Moravel::TimeCode getMobTimecode(const Moravel::MobIF& mob) const;

    /// Where a segment of a master slot starts in a file mob slot, in units of the master slot; nothing if it leads
    /// to no file mob of the container. `addPrecedingLengths` counts the segments before it too.
    std::optional<Moravel::MasterMobIF::MobOffset> getMobOffset(const Moravel::ContainerIF& container,
                                                                const Moravel::MasterMobIF& masterMob,
                                                                bool addPrecedingLengths, Moravel::SlotID masterSlotID,
                                                                std::int64_t segmentIndex) const;

    /// The physical timecode moved by the offset, else the master timecode as it is, else none.
    MXF::SDK::Utils::TimeCode computeStartTimecode(const Moravel::TimeCode& masterTimecode,
                                                   const Moravel::TimeCode& physicalTimecode,
                                                   const Moravel::Rational64& offsetSeconds) const;

    MXF::SDK::Utils::TimeCode convertTimecode(const Moravel::TimeCode& timecode) const;

    void fillSourceInfo(AssetInfo& assetInfo, const Moravel::MobIF& physicalMob,
                        const Moravel::TimeCode& masterTimecode, const Moravel::TimeCode& physicalTimecode,
                        const Moravel::Rational64& offsetSeconds, SourceInfo::DescriptorType descriptorType) const;

    /// Where the file mobs lead to no physical mob, the file is its own source: an import named after the file mob,
    /// whose timecode is the master's.
    void fillImportSourceInfo(AssetInfo& assetInfo, const Moravel::MobIF& fileMob,
                              const Moravel::TimeCode& masterTimecode, const Moravel::Rational32& masterEditRate,
                              const Moravel::Rational64& offsetSeconds) const;

    /// A physical timecode track that holds the master timecode less the offset.
    std::shared_ptr<PhysicalSourceTimecodeTrackInfo> timecodeTrackFromMaster(const Moravel::TimeCode& masterTimecode,
                                                                             const Moravel::Rational64& offsetSeconds,
                                                                             const Moravel::Rational32& editRate,
                                                                             Moravel::SlotID trackID) const;

    /// The user attributes of the master mob, integers first.
    void fillTaggedValues(AssetInfo& assetInfo, const Moravel::MobIF& masterMob) const;
    void fillMaterialName(AssetInfo& assetInfo, const Moravel::MobIF& masterMob) const;

    /// A track of the index's kind, at the file mob's rate, described by the descriptor.
    EssenceTrackInfo_ptr createTrackInfo(const Moravel::TrackIndex& track,
                                         const Moravel::Descriptors::FileDescriptor& descriptor,
                                         const Moravel::Rational32& fileMobEditRate, AssetInfo& assetInfo) const;

    /// Where the extraction reads media files, the encoding that the first frame of a picture's file tells.
    void deduceEncodingFromMedia(PictureTrackInfo& picture, const Moravel::Descriptors::FileDescriptor& descriptor,
                                 const Moravel::FileMobIF& fileMob) const;

    /// Where the extraction reads media files, which sample size and sampling rate the first element of a PCM
    /// track's file holds.
    void reconcileSoundWithMedia(SoundTrackInfo& sound, const Moravel::FileMobIF& fileMob) const;

    /// The physical source slots from which a file slot's essence came.
    void addSourceSlotIDs(const Moravel::FileMobIF& fileMob, Moravel::SlotID fileSlotID, EssenceTrackInfo& track) const;

    /// Describes the master clip of the container into an empty asset information.
    void fillAssetInfo(AssetInfo& assetInfo, const Moravel::ContainerIF& container) const;

    void passAccumulatedWarnings() const;

    std::unique_ptr<Moravel::ContainerIF> m_container;
    IEventNotifier* m_notifier = nullptr;
    std::optional<Moravel::MobID> m_masterMobID;
    /// Present where the extraction reads media files.
    std::optional<std::map<MXF::SDK::Types::UMID32, std::wstring>> m_mediaFilesToRead;
};

} // namespace Vantrel::AAF
