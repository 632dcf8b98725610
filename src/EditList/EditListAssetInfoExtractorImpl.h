#pragma once

#include "EditList/EditListAssetInfoExtractor.h"
#include "EditList/Forward.h"
#include "EditList/IEditSource.h"
#include "EditList/NetworkLocatorMapParser.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Mobs/CompositionMobIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/MXF/Types/Rational.h"

#include <map>
#include <memory>
#include <vector>

namespace Vantrel::EditList {

namespace Moravel = Moravel14::Zuvo::Generic;

class EditListMediaSession;
class EditListReadingObjectsContainer;

/// The steps of an extraction. The reading of the composition keeps the AAF open and remembers each master clip it
/// has described, so that clips of one master mob share one source, also in a later extraction.
class EditListAssetInfoExtractor::Impl {
public:
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag);
    void passAccumulatedWarnings() const;
    static bool allTracksHaveASingleClip(const EditListInfo& editList);
    static void substituteSourcesWithReferencedMediaFiles(const EditListMediaSession& session, EditListInfo& editList,
                                                          const std::vector<IEditSourceOverrideRule_ptr>& rules);
    static void fillSourceInfo(AssetInfo& result, const EditListInfo& editList);

    /// Reads the composition of the session's simple-sequence AAF and hands it to the container.
    EditListInfo_ptr extractEditListInfo(const EditListMediaSession& session,
                                         EditListReadingObjectsContainer& container, bool extractionFlag);

    std::unique_ptr<Moravel::ContainerIF> m_containerIF;
    IEventNotifier* m_eventNotifier = nullptr;
    bool m_ignoreTargetAsset = false;
    std::map<Moravel::MobID, IEditSource_ptr> m_editSources;
    std::map<Moravel::MobID, AssetInfo_ptr> m_assetInfos;
    /// The session's, by which the media of the master clips is read where their AAF leaves a picture undescribed.
    NetworkLocatorMap m_locatorMap;

private:
    const Moravel::CompositionMobIF& getCompositionMob() const;
    void fillEditListInfo(EditListInfo& editList);
    void extractStartTimeCode(EditListInfo& editList, const Moravel::CompositionMobIF& composition) const;
    void createDefaultStartTimeCode(EditListInfo& editList, const Moravel::CompositionMobIF& composition) const;
    void fillEditTrack(EditTrack& track, const Moravel::CompositionMobIF& composition, const Moravel::TrackIndex& index,
                       const Moravel::Playlist& playlist);
    void fillEditClip(EditClip& clip, const Moravel::MediaSegment& segment,
                      const MXF::SDK::Templates::Rational<int>& editRate, std::size_t segmentIndex,
                      Moravel::SlotID slotID);
    void determineClipReferenceLink(EditClip& clip, const Moravel::MediaSegment& segment,
                                    const AssetInfo& clipAssetInfo) const;
    Moravel::MediaSegment referencedMasterSourceClip(const Moravel::MasterMobIF& masterMob,
                                                     Moravel::SlotID slotID) const;
};

} // namespace Vantrel::EditList
