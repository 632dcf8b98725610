// The reading of a simple-sequence AAF composition into an edit list.

#include "AAF/AAFAssetInfoExtractor.h"
#include "AAF/MoravelCommonUtils.h"
#include "Core/TimeUtils.h"
#include "EditList/EditClip.h"
#include "EditList/EditListAssetInfoExtractorImpl.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Utilities/QVPathUtils.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Types/Values.h"

#include <Vantrel/FileBasedAsset.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace Vantrel::EditList {

using Moravel::MediaSegment;
using Moravel::MobID;
using Moravel::SlotID;
using Rational32 = MXF::SDK::Templates::Rational<int>;
using Rational64 = MXF::SDK::Templates::Rational<long long>;

namespace {

/// Set when a master mob's first segment, a filler that spanned media left behind, was taken out.
constexpr wchar_t SPANNED_MOB_ATTRIBUTE[] = L"_SPANNED_CLIP_FILLER_REMOVED";
constexpr std::size_t SPANNED_CLIP_INDEX = 1;

/// The source of the clips of one master mob, as the composition's AAF describes it.
class ProxyEditSource final : public IEditSource {
public:
    ProxyEditSource(AssetInfo_ptr assetInfo, EditSourceID id) : m_assetInfo(std::move(assetInfo)), m_id(std::move(id))
    {
    }

    AssetInfo_const_ptr extract() const override { return m_assetInfo; }
    const EditSourceID& id() const override { return m_id; }

private:
    AssetInfo_ptr m_assetInfo;
    EditSourceID m_id;
};

/// A job asks for no cut with an in point at or before 0 and the duration -1.
bool isNoCut(const InputMediaCut& cut)
{
    return cut.m_inPoint.numerator() <= 0 && cut.m_inPoint.denominator() == 1 && cut.m_duration.numerator() == -1 &&
           cut.m_duration.denominator() == 1;
}

MXF::SDK::Utils::TimeCode startTimeCode(std::uint8_t frameRate, std::int64_t frames, bool dropFrame)
{
    MXF::SDK::Utils::TimeCode timeCode(frameRate, frames, dropFrame);
    timeCode.maintainDayOverflowInFrameCounter(true);
    return timeCode;
}

/// A timecode's base is a byte: cut to one, a faster rate would give a timecode that counts at some other rate.
std::uint8_t timecodeBase(long long framesPerSecond, const std::wstring& counted)
{
    constexpr long long largestBase = UINT8_MAX;
    if (framesPerSecond > largestBase)
        KIV_THROW(InvalidValue, counted << L", faster than the " << largestBase
                                        << L" frames a second that the library's timecodes count.");
    return static_cast<std::uint8_t>(framesPerSecond);
}

/// A master slot that plays a file mob which the AAF lacks has no track in the master clip's description.
[[noreturn]] void refuseUnlinkedClip(SlotID slot, const MediaSegment& masterClip, const Moravel::ContainerIF& container)
{
    const std::wstring why = container.MobExists(masterClip.sourceMobID)
                                 ? L""
                                 : L" The slot plays the mob '" + masterClip.sourceMobID.umid().toString() +
                                       L"', which the AAF does not hold.";
    KIV_THROW(InvalidElement, L"Unable to find corresponding EssenceTrackInfo inside clipAssetInfo, looking for track "
                              L"with MasterMob SlotID '"
                                  << slot << L"'." << why);
}

/// Which segment of the track is neither a source clip nor a filler, and of what class, so that an editor's effect or
/// transition is named where it is refused.
std::wstring firstOfAnotherKind(const Moravel::Playlist::Track& track)
{
    const auto other = std::ranges::find_if(track.segments, [](const auto& segment) { return !segment.isPlain; });
    if (other == track.segments.end())
        return L"one is of another kind";
    const std::wstring index = std::to_wstring(other - track.segments.begin());
    const std::string_view name = other->className;
    if (name.empty())
        return L"the one at index '" + index + L"' is of a class that the library does not know";
    const bool vowel = std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
    return L"the one at index '" + index + (vowel ? L"' is an " : L"' is a ") + std::wstring(name.begin(), name.end());
}

/// Its name, or its ID where it has none.
std::wstring nameOf(const Moravel::MobIF& mob)
{
    const std::wstring name = mob.GetName();
    return name.empty() ? mob.GetMobID().to_string() : name;
}

/// The essence slots of a mob, in their order.
std::vector<SlotID> essenceSlots(const Moravel::MobIF& mob)
{
    std::vector<SlotID> slots;
    for (const Moravel::TrackIndex& index : mob.GetTracks()) {
        if (Moravel::IsTimecodeTrack(index))
            continue;
        if (const std::optional<SlotID> slot = mob.GetSlotID(index))
            slots.push_back(*slot);
    }
    return slots;
}

/// The compositions of the list that a clip of another composition of the list plays.
std::set<MobID> compositionsPlayedByOthers(const Moravel::ContainerIF& container,
                                           const std::vector<MobID>& compositions)
{
    const std::set<MobID> all(compositions.begin(), compositions.end());
    std::set<MobID> played;
    for (const MobID& id : all) {
        const Moravel::MobIF* mob = container.GetMob(id);
        if (!mob)
            continue;
        for (const SlotID slot : essenceSlots(*mob)) {
            // In the slot's own units, which need no conversion, and with what effects apply to.
            for (const MediaSegment& segment : mob->MobIF::GetSegments(slot)) {
                if (!segment.isFiller() && segment.sourceMobID != id && all.contains(segment.sourceMobID))
                    played.insert(segment.sourceMobID);
            }
        }
    }
    return played;
}

/// A clip of the edit must play a master clip; a composition inside it would be played as if it were one.
void refuseNestedCompositions(const Moravel::ContainerIF& container, const Moravel::CompositionMobIF& composition)
{
    for (const SlotID slot : essenceSlots(composition)) {
        const std::vector<MediaSegment> segments = composition.GetSegments(slot);
        for (std::size_t index = 0; index < segments.size(); ++index) {
            const MediaSegment& segment = segments[index];
            const auto* inner =
                segment.isFiller()
                    ? nullptr
                    : dynamic_cast<const Moravel::CompositionMobIF*>(container.GetMob(segment.sourceMobID));
            if (!inner)
                continue;
            KIV_THROW(NotImplemented, L"CompositionMob '" << nameOf(composition) << L"' plays the CompositionMob '"
                                                          << nameOf(*inner) << L"' in slot with ID '" << slot
                                                          << L"' at segment index '" << index
                                                          << L"': nested compositions are not supported.");
        }
    }
}

/// A clip that runs past the end of its master slot would end early, and every later clip of its track would play
/// too soon; one that starts before the slot's start would play what comes later in its place. A slot of unknown
/// length, as of media that is still being written, is let through at its end. The master clip starts at its slots'
/// origin, so that the edit units that a positive origin leaves before it, which a clip may name, are not played.
void refuseClipBeyondItsMaster(const MediaSegment& clip, const Rational32& editRate, const Moravel::MasterMobIF& master,
                               SlotID compositionSlot, std::size_t segmentIndex)
{
    const SlotID slot = clip.sourceMobSlotID;
    const std::int64_t first = -master.GetSlotOrigin(slot);
    const Rational64 begins = Core::convertUnitsToSeconds(first, master.GetSlotEditRate(slot));
    const Rational64 starts = Core::convertUnitsToSeconds(clip.sourceStartTime, editRate);
    if (starts < begins || starts < 0)
        KIV_THROW(InvalidElement, L"CompositionMob slot with ID '"
                                      << compositionSlot << L"' plays at segment index '" << segmentIndex
                                      << L"' from edit unit " << clip.sourceStartTime << L" of slot '" << slot
                                      << L"' of MasterMob '" << nameOf(master) << L"', which begins at edit unit "
                                      << Core::convertSecondsToUnits(begins, editRate) << L" at " << editRate
                                      << (starts < begins ? std::wstring(L".")
                                                          : L" and is played from its origin at edit unit 0: the edit "
                                                            L"units before a master slot's origin are not played."));
    std::int64_t units = first;
    for (const MediaSegment& segment : master.GetSegments(slot)) {
        if (segment.length < 0)
            return;
        units += segment.length;
    }
    // The clip ends on the unit of the master slot nearest to its end, as sound at 30000/1001 ends a frame on the
    // nearest sample: a master slot of such sound holds its frames' samples so rounded, not a fraction more.
    const Rational32 masterRate = master.GetSlotEditRate(slot);
    const Rational64 available = Core::convertUnitsToSeconds(units, masterRate);
    if (Moravel::convertUnits(clip.sourceStartTime + clip.length, editRate, masterRate) <= units)
        return;
    KIV_THROW(InvalidElement, L"CompositionMob slot with ID '"
                                  << compositionSlot << L"' plays at segment index '" << segmentIndex << L"' "
                                  << clip.length << L" edit units from edit unit " << clip.sourceStartTime
                                  << L" of slot '" << slot << L"' of MasterMob '" << nameOf(master)
                                  << L"', which holds only " << Core::convertSecondsToUnits(available, editRate)
                                  << L" edit units at " << editRate << L".");
}

/// The edit list counts every track in edit units of the composition, and its sound joins on them: a slot that counts
/// finer, as sound in samples does, must cut where the composition can.
void refuseInexactCut(SlotID slot, const Moravel::InexactCut& cut, const Rational32& slotRate,
                      const Rational32& editRate)
{
    using Place = Moravel::InexactCut::Place;
    const wchar_t* what = cut.place == Place::Start ? L"starts its segment at index '"
                          : cut.place == Place::End ? L"ends its segment at index '"
                                                    : L"plays the source of its segment at index '";
    const wchar_t* where = cut.place == Place::SourceStart ? L"' from position " : L"' at position ";
    KIV_THROW(NotImplemented, L"CompositionMob slot with ID '"
                                  << slot << L"' " << what << cut.segmentIndex << where << cut.position
                                  << L" of its edit rate " << slotRate
                                  << L", which lies inside an edit unit of the composition edit rate " << editRate
                                  << L". A cut inside an edit unit cannot be played exactly.");
}

/// A composition lasts as long as its longest track, as an editor plays it: a track that ends before it is followed
/// by fill to its end, so that every track is played whole and is as long as the composition is described.
void fillToTheLongestTrack(EditListInfo& editList)
{
    Rational64 longest = 0;
    for (std::size_t index = 0; index < editList.tracksCount(); ++index)
        longest = std::max(longest, editList.track(index)->length());
    for (std::size_t index = 0; index < editList.tracksCount(); ++index) {
        const EditTrack_ptr& track = editList.track(index);
        if (const Rational64 length = track->length(); length < longest) {
            const auto fill = std::make_shared<EditClip>();
            fill->setLength(longest - length);
            track->appendClip(fill);
        }
    }
}

} // namespace

EditListInfo_ptr EditListAssetInfoExtractor::Impl::extractEditListInfo(const EditListMediaSession& session,
                                                                       EditListReadingObjectsContainer& container,
                                                                       bool /*extractionFlag*/)
{
    using Utilities::QVPathUtils;
    const JobDefinition& job = session.jobDefinition();
    const auto* asset = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    KIV_REQUIRE(asset != nullptr, OperationNotAllowed,
                L"EditListAssetInfoExtractor requires a FileBasedAsset as input.");
    const InputMediaCut_ptr cut = job.cutInfo();
    // A composition is played whole, as its editor laid it out; the file that the job writes can be cut instead.
    KIV_REQUIRE(!cut || isNoCut(*cut), OperationNotAllowed,
                L"A composition is played whole, and cannot be cut: give the job no cut, or cut the file that it "
                L"writes. Vantrel doesn't support cuts for SIMPLE_SEQUENCE_AAF_MEDIA_ASSET input asset kind.");
    KIV_REQUIRE(asset->assetKind() == AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, InvalidFormat,
                L"The media asset is not SIMPLE_SEQUENCE_AAF_MEDIA_ASSET.");
    const std::wstring path = QVPathUtils::decodeIfFileURL(asset->metaFilePath() ? asset->metaFilePath() : L"");
    KIV_REQUIRE(!path.empty(), IOError, L"Input MetaFilePath is empty.");

    m_locatorMap = session.locatorMap();
    m_containerIF = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(path);
    if (!m_containerIF)
        AAF::failToOpenContainer(path, Moravel::ContainerIF::TYPE_AAF);

    auto editList = std::make_shared<EditListInfo>();
    fillEditListInfo(*editList);
    container.setEditListInfo(editList);
    return editList;
}

const Moravel::CompositionMobIF& EditListAssetInfoExtractor::Impl::getCompositionMob() const
{
    const Moravel::ContainerIF& container = *m_containerIF;
    const std::vector<MobID> compositionIDs = container.GetCompositionMobIDs();
    const std::set<MobID> played = compositionsPlayedByOthers(container, compositionIDs);

    // The file's primary mob is taken only where nothing plays it: a composition that another one plays is not the
    // edit, whatever the primary mob and the order of the mobs say.
    const Moravel::CompositionMobIF* chosen = nullptr;
    const MobID primary = container.GetPrimaryMobID();
    if (primary != Moravel::NULL_MOB_ID) {
        const Moravel::MobIF* mob = container.GetMob(primary);
        if (!mob)
            KIV_THROW(InvalidFormat,
                      L"Could not find MobID from PrimaryMob link which indicates: '" << primary.to_string() << L"'.");
        const auto* composition = dynamic_cast<const Moravel::CompositionMobIF*>(mob);
        if (composition && !played.contains(primary))
            chosen = composition;
    }

    if (!chosen) {
        if (compositionIDs.empty())
            KIV_THROW(InvalidFormat, L"Could not find a CompositionMob in the given AAF.");
        const auto candidate =
            std::ranges::find_if(compositionIDs, [&](const MobID& id) { return !played.contains(id); });
        if (candidate == compositionIDs.end())
            KIV_THROW(NotImplemented, L"Every CompositionMob of the AAF is played by another one: nested compositions "
                                      L"are not supported.");
        for (auto later = candidate + 1; later != compositionIDs.end(); ++later)
            KIV_REQUIRE(*later != *candidate, NotImplemented,
                        L"Multiple compositionMobIDs which are not unique are not supported.");
        KIV_REQUIRE(container.MobExists(*candidate), InvalidFormat,
                    L"Could not find a valid CompositionMob in the AAF");
        chosen = dynamic_cast<const Moravel::CompositionMobIF*>(container.GetMob(*candidate));
        KIV_REQUIRE(chosen != nullptr, InvalidFormat,
                    L"Mob instanced indicated by the CompositionMobID is not of CompositionMobIF kind.");
    }
    refuseNestedCompositions(container, *chosen);
    return *chosen;
}

void EditListAssetInfoExtractor::Impl::fillEditListInfo(EditListInfo& editList)
{
    const Moravel::CompositionMobIF& composition = getCompositionMob();
    const Moravel::Playlist playlist = composition.GetPlaylist();
    for (const Moravel::TrackIndex& index : composition.GetTracks()) {
        if (Moravel::IsTimecodeTrack(index)) {
            // The first timecode that the composition reports counts, whichever track carries it.
            if (!editList.startTimeCode().isDefined())
                extractStartTimeCode(editList, composition);
            continue;
        }
        const auto track = std::make_shared<EditTrack>();
        fillEditTrack(*track, composition, index, playlist);
        editList.appendTrack(track);
    }
    fillToTheLongestTrack(editList);
    if (!editList.startTimeCode().isDefined())
        createDefaultStartTimeCode(editList, composition);
}

void EditListAssetInfoExtractor::Impl::extractStartTimeCode(EditListInfo& editList,
                                                            const Moravel::CompositionMobIF& composition) const
{
    if (!composition.HasTimeCode())
        return;
    const Moravel::TimeCode timeCode = composition.GetTimeCode();
    const std::optional<Rational32> rate = timeCode.GetEditRate();
    const std::uint8_t base =
        rate ? timecodeBase(Moravel::round(Rational64(*rate)),
                            KIV_TEXT(L"The CompositionMob's timecode runs at the edit rate " << *rate))
             : timecodeBase(timeCode.GetFPS(), KIV_TEXT(L"The CompositionMob's timecode counts "
                                                        << timeCode.GetFPS() << L" frames a second"));
    if (base != 0)
        editList.setStartTimeCode(startTimeCode(base, timeCode.Position64(), timeCode.GetDrop()));
}

void EditListAssetInfoExtractor::Impl::createDefaultStartTimeCode(EditListInfo& editList,
                                                                  const Moravel::CompositionMobIF& composition) const
{
    const Rational32 rate = composition.GetEditRate();
    editList.setStartTimeCode(startTimeCode(
        timecodeBase(Moravel::round(Rational64(rate)), KIV_TEXT(L"The CompositionMob plays at the edit rate " << rate)),
        0, false));
}

void EditListAssetInfoExtractor::Impl::fillEditTrack(EditTrack& track, const Moravel::CompositionMobIF& composition,
                                                     const Moravel::TrackIndex& index,
                                                     const Moravel::Playlist& playlist)
{
    const std::optional<SlotID> slotID = composition.GetSlotID(index);
    KIV_REQUIRE(slotID.has_value(), InvalidFormat, L"Could not get SlotId for CompositionMob track.");
    const SlotID slot = *slotID;
    track.setTrackID(slot);
    const Moravel::Playlist::Track* played = playlist.GetTrack(index);
    KIV_REQUIRE(played != nullptr, MoravelException, L"Unable to get track from Playlist.");

    // The slot's segments leave out what is neither a source clip nor a filler; the playlist counts it.
    const std::vector<MediaSegment> segments = composition.GetSegments(slot);
    const std::size_t playedCount = played->segments.size();
    if (segments.size() < playedCount)
        KIV_THROW(NotImplemented, L"CompositionMob slot with ID '"
                                      << slot << L"' has segments that are neither SourceClips nor Fillers: "
                                      << firstOfAnotherKind(*played) << L".");
    if (segments.empty())
        KIV_THROW(InvalidFormat, L"CompositionMob slot with ID '" << slot << L"' does not have any segments.");

    const Rational32 editRate = composition.GetEditRate();
    KIV_REQUIRE(editRate.numerator() > 0 && editRate.denominator() > 0, InvalidValue,
                L"CompositionMob edit rate cannot be zero.");
    track.setEditRate(editRate);
    // The edit units before a positive origin are not played, and a negative one would play the slot late.
    const std::int64_t origin = composition.GetSlotOrigin(slot);
    if (origin != 0)
        KIV_THROW(NotImplemented, L"CompositionMob slot with ID '"
                                      << slot << L"' has the origin " << origin
                                      << L": a composition is played only from slots whose origin is 0.");
    if (const std::optional<Moravel::InexactCut> cut = composition.FindInexactCut(slot))
        refuseInexactCut(slot, *cut, composition.GetSlotEditRate(slot), editRate);

    // A segment of no length plays nothing, and becomes no clip: a clip of none would stall the timeline's sections.
    std::int64_t position = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const MediaSegment& segment = segments[i];
        if (segment.length < 0)
            KIV_THROW(InvalidElement, L"CompositionMob slot with ID '" << slot << L"' has invalid Segment of length '"
                                                                       << segment.length << L"' at index '" << i
                                                                       << L"'.");
        if (!segment.isFiller() && i < playedCount) {
            const Moravel::Playlist::Segment& playedSegment = played->segments[i];
            if (playedSegment.masterMobID != segment.sourceMobID || playedSegment.compositionOffset != position)
                KIV_THROW(NotImplemented, L"CompositionMob slot with ID '"
                                              << slot << L"' failed to play segment at index '" << i << L"'.");
        }
        position += segment.length;
    }

    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].length == 0)
            continue;
        const auto clip = std::make_shared<EditClip>();
        fillEditClip(*clip, segments[i], editRate, i, slot);
        track.appendClip(clip);
    }
    if (position == 0)
        KIV_THROW(InvalidFormat, L"CompositionMob slot with ID '" << slot << L"' has only segments of no length.");
}

void EditListAssetInfoExtractor::Impl::fillEditClip(EditClip& clip, const MediaSegment& segment,
                                                    const Rational32& editRate, std::size_t segmentIndex, SlotID slotID)
{
    clip.setLength(Core::convertUnitsToSeconds(segment.length, editRate));
    clip.setSourceStartTime(Core::convertUnitsToSeconds(segment.sourceStartTime, editRate));
    if (segment.isFiller())
        return;

    const MobID& masterMobID = segment.sourceMobID;
    auto source = m_editSources.find(masterMobID);
    if (source == m_editSources.end()) {
        AssetInfo_ptr assetInfo;
        try {
            AAF::AAFAssetInfoExtractor extractor;
            extractor.setMasterMobID(masterMobID);
            extractor.setMediaFilesToRead(m_locatorMap);
            assetInfo = extractor.extract(*m_containerIF, false);
        } catch (const Exceptions::BaseException& failure) {
            KIV_THROW(ParseError, L"Failed to extract proxy asset info for CompositionMob slot with ID '"
                                      << slotID << L"', segment index '" << segmentIndex << L"'. Error: "
                                      << failure.message());
        }
        const EditSourceID id(masterMobID.buffer(), MobID::length());
        source = m_editSources.emplace(masterMobID, std::make_shared<ProxyEditSource>(assetInfo, id)).first;
        m_assetInfos.emplace(masterMobID, assetInfo);
    }
    clip.setSource(source->second);
    determineClipReferenceLink(clip, segment, *m_assetInfos.at(masterMobID));
    refuseClipBeyondItsMaster(segment, editRate,
                              dynamic_cast<const Moravel::MasterMobIF&>(*m_containerIF->GetMob(masterMobID)), slotID,
                              segmentIndex);
}

void EditListAssetInfoExtractor::Impl::determineClipReferenceLink(EditClip& clip, const MediaSegment& segment,
                                                                  const AssetInfo& clipAssetInfo) const
{
    KIV_REQUIRE(segment.monoSourceSlotIDs.empty(), NotImplemented,
                L"Composition Mob segments pointing to multi-channel target MasterMob slots are not supported.");
    const SlotID slot = segment.sourceMobSlotID;
    const auto* masterMob = dynamic_cast<const Moravel::MasterMobIF*>(m_containerIF->GetMob(segment.sourceMobID));
    KIV_REQUIRE(masterMob != nullptr, InvalidType, L"The mob that a composition clip plays is not a MasterMob.");
    const MediaSegment masterClip = referencedMasterSourceClip(*masterMob, slot);

    const auto& tracks = clipAssetInfo.m_tracks;
    switch (masterClip.channelIDs.size()) {
    case 0: {
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->m_trackID == slot) {
                clip.setSourceTrackIndex(i);
                return;
            }
        }
        refuseUnlinkedClip(slot, masterClip, *m_containerIF);
    }
    case 1: {
        clip.insertMonoChannelID(0, masterClip.channelIDs.front());
        // Another master slot may play the same channel of the same file slot.
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const bool sameSlot = tracks[i]->m_trackID == slot;
            if (sameSlot || (tracks[i]->m_packageUID == masterClip.sourceMobID.umid() &&
                             referencedMasterSourceClip(*masterMob, tracks[i]->m_trackID).sourceMobSlotID ==
                                 masterClip.sourceMobSlotID)) {
                clip.setSourceTrackIndex(i);
                return;
            }
        }
        refuseUnlinkedClip(slot, masterClip, *m_containerIF);
    }
    default:
        KIV_THROW(NotImplemented, L"Referenced MasterMob Segment from Composition clip refers to "
                                      << masterClip.channelIDs.size()
                                      << L" channels in FileMob. Only single channel reference or full track reference "
                                         L"is supported.");
    }
}

MediaSegment EditListAssetInfoExtractor::Impl::referencedMasterSourceClip(const Moravel::MasterMobIF& masterMob,
                                                                          SlotID slotID) const
{
    const std::vector<MediaSegment> segments = masterMob.GetSegments(slotID);
    if (masterMob.GetAttribute(SPANNED_MOB_ATTRIBUTE).value_or(0) == 1) {
        KIV_REQUIRE(segments.size() == SPANNED_CLIP_INDEX + 1, InvalidElementLength,
                    L"Spanned file shall have 2 segments in the master mob slot.");
        return segments[SPANNED_CLIP_INDEX];
    }
    for (const MediaSegment& segment : segments) {
        if (!segment.isFiller())
            return segment;
    }
    KIV_THROW(InvalidStructure, L"MasterMob slot '" << slotID << L"' doesn't have a single SourceClip.");
}

} // namespace Vantrel::EditList
