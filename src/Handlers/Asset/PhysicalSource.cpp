/*
 * Gives an asset the physical source that its essence tracks refer to, checks such references and
 * takes over values from media parameters. Population first makes sure of an identifier and a
 * timecode track, because the tracks made afterwards copy that track's edit rate and continue its
 * numbering. Each essence track then receives the ids of the tracks made for it. Validation
 * follows those ids in the other direction: it first collects the physical tracks in a map and
 * then marks there what the essence tracks refer to. Broken rules end in exceptions, which can
 * leave an asset half populated.
 */
#include "Handlers/AssetInfoHandler.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Model/SoundTrackInfo.h"

#include <Vantrel/MediaParameters.h>
#include <Vantrel/UMID.h>

#include <algorithm>
#include <map>

namespace Vantrel {

namespace {

using enum TrackInfo::TrackType;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Utils::TimeCode;

/// A physical source may begin before midnight or run past it, and offsets into it must stay true.
TimeCode unwrappedTimecode(const TimeCode& model, std::int64_t frameCounter)
{
    TimeCode timecode(model.frameRate(), frameCounter, model.dropFrame());
    timecode.maintainDayOverflowInFrameCounter(true);
    return timecode;
}

/// How long before the asset's start its earliest essence lies.
Rational64 longestEssencePreCharge(const std::vector<EssenceTrackInfo_ptr>& tracks)
{
    // An asset without tracks has no pre-charge, and `front()` below needs at least one track.
    if (tracks.empty())
        return 0;

    // All tracks are tested before the loop dereferences their optional values.
    const bool framePreChargeKnown =
        std::ranges::all_of(tracks, [](const auto& track) { return track->m_framePreCharge.has_value(); });
    KIV_ENFORCE(framePreChargeKnown, InvalidState,
                (tracks.size() == 1 ? L"Cannot call populatePhysicalSource" : L"Cannot populate Physical Source")
                    << L" without having calculated frame precharge upfront.");

    // Starting from the first track instead of zero keeps a negative maximum negative. The two
    // maxima are taken independently and may come from different tracks; the check below compares
    // these maxima, not the two values of one track.
    Rational64 essencePreCharge = tracks.front()->m_essencePreCharge;
    Rational64 framePreCharge = *tracks.front()->m_framePreCharge;
    for (const EssenceTrackInfo_ptr& track : tracks) {
        essencePreCharge = std::max(essencePreCharge, track->m_essencePreCharge);
        framePreCharge = std::max(framePreCharge, *track->m_framePreCharge);
    }
    KIV_ENFORCE(essencePreCharge >= framePreCharge, InvalidState,
                L"Unexpected state where frame precharge is inconsistent with the essence precharge value.");
    return essencePreCharge;
}

std::shared_ptr<PhysicalSourceTimecodeTrackInfo> createTimecodeTrack(const AssetInfo& assetInfo,
                                                                     const Rational32& editRate)
{
    const TimeCode& start = assetInfo.m_startTimecode;
    // Two seconds at an edit rate of 25 are 50 frames. A start of 01:00:00:00 has the counter
    // 90000, so the track begins at 89950, which is 00:59:58:00. A start at midnight gives -50,
    // which is why the timecode must not wrap at the day.
    const std::int64_t preChargeFrames =
        Core::convertSecondsToUnits(longestEssencePreCharge(assetInfo.m_tracks), editRate);

    auto track = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    track->m_editRate = editRate;
    // `populatePhysicalSource` counts on from this id, so the first track that it adds after this
    // one gets 2.
    track->m_trackID = 1;
    track->m_physicalTrackNumber = 1;
    track->m_timecode = unwrappedTimecode(start, start.toFrameCounter() - preChargeFrames);
    return track;
}

std::uint32_t channelsOf(const EssenceTrackInfo& soundTrack)
{
    // The cast is to a reference: a track that is labelled as sound but is no `SoundTrackInfo`
    // throws `std::bad_cast`.
    return dynamic_cast<const SoundTrackInfo&>(soundTrack).m_channelsCount;
}

/// The physical-source tracks that stand for one essence track.
struct PhysicalTracks {
    TrackInfo::TrackType type;
    std::uint32_t count;
};

PhysicalTracks physicalTracksFor(const EssenceTrackInfo& track)
{
    switch (track.m_trackType) {
    case ASSETINFO_TRACKTYPE_PICTURE:
    // A compound track is represented by its picture alone; its sound gets no physical tracks.
    case ASSETINFO_TRACKTYPE_COMPOUND: return {ASSETINFO_TRACKTYPE_PICTURE, 1};
    // Each channel needs a track of its own: eight channels give a count of 8, and no channels
    // give none.
    case ASSETINFO_TRACKTYPE_SOUND: return {ASSETINFO_TRACKTYPE_SOUND, channelsOf(track)};
    case ASSETINFO_TRACKTYPE_DATA: return {ASSETINFO_TRACKTYPE_DATA, 1};
    default:
        KIV_THROW(InvalidFormat,
                  L"Unexpected essence track info of type '" << Kiv::Basic::enumToWString(track.m_trackType) << L"'.");
    }
}

/// For each physical-source track id, whether an essence track refers to it.
using TrackUse = std::map<std::uint32_t, bool>;

TrackUse validatePhysicalTracks(const SourceInfo& source)
{
    TrackUse used;
    // Zero means that no rate is known yet. Without a timecode track the first physical track sets
    // the rate that the later ones must match.
    Rational32 editRate = source.m_physicalSourceTimecodeTrack ? source.m_physicalSourceTimecodeTrack->m_editRate : 0;
    for (const auto& track : source.m_physicalSourceTracks) {
        if (editRate != 0 && track->m_editRate != editRate) {
            KIV_THROW(InvalidStructure, L"Physical Source track has edit rate "
                                            << track->m_editRate << L" which is different to other's " << editRate);
        }
        editRate = track->m_editRate;
        // `emplace` refuses a key that is present, which reveals the duplicate. Only these tracks
        // enter the map, so an essence track that refers to the timecode track's id fails later as
        // if the id did not exist.
        if (!used.emplace(track->m_trackID, false).second)
            KIV_THROW(InvalidStructure, L"Physical Source has multiple tracks with ID '" << track->m_trackID << L"'.");
    }
    return used;
}

void validateReferenceCount(const EssenceTrackInfo& track)
{
    // No references at all is accepted for every type of track.
    const std::size_t references = track.m_physicalSourceTrackIDs.size();
    switch (track.m_trackType) {
    case ASSETINFO_TRACKTYPE_PICTURE:
    case ASSETINFO_TRACKTYPE_COMPOUND:
    case ASSETINFO_TRACKTYPE_DATA: {
        const wchar_t* kind = track.m_trackType == ASSETINFO_TRACKTYPE_DATA ? L"Data" : L"Picture";
        KIV_ENFORCE(references <= 1, InvalidState,
                    L"Asset Info contains "
                        << kind << L" Track that references more than one Physical Source Track (e.g. a multi channel "
                        << kind << L" Track).");
        break;
    }
    case ASSETINFO_TRACKTYPE_SOUND:
        // Sound refers to all of its channels or to none: with 8 channels, 0 and 8 references pass
        // and 2 throw.
        if (references != 0 && references != channelsOf(track)) {
            KIV_THROW(InvalidState, L"Asset Info contains Sound Track has '"
                                        << channelsOf(track) << L"' channels but references '" << references
                                        << L"' Physical Source Tracks.");
        }
        break;
    default: break;
    }
}

// The map is shared by the calls for all essence tracks, so a second reference is found whether it
// comes from another track or from the same one. Physical tracks that nothing refers to stay
// false, which is accepted.
void markReferences(const EssenceTrackInfo& track, TrackUse& used)
{
    for (const std::uint32_t id : track.m_physicalSourceTrackIDs) {
        const auto entry = used.find(id);
        if (entry == used.end()) {
            KIV_THROW(InvalidElement, L"Essence Track with ID '"
                                          << track.m_trackID
                                          << L"' references non-existing Physical Source Track with ID '" << id
                                          << L"'.");
        }
        if (entry->second) {
            KIV_THROW(InvalidElement,
                      L"Found multiple essence tracks referencing Physical Source Track with ID '" << id << L"'.");
        }
        entry->second = true;
    }
}

/// No text leaves the identifier as it is; an empty one removes it.
void applyMobID(const wchar_t* text, std::optional<UMID32>& id)
{
    if (!text)
        return;
    if (*text == L'\0')
        id.reset();
    else
        id = Kiv::Utilities::StringHelper::fromString<UMID32>(text);
}

} // namespace

bool AssetInfoHandler::physicalSourceMutable(const AssetInfo& assetInfo)
{
    return assetInfo.m_sourceInfo.m_physicalSourceTracks.empty();
}

// Call this only while `physicalSourceMutable` holds. Numbering restarts behind the timecode
// track's id and new ids are appended to those that an essence track has, so tracks that are
// already listed would be numbered twice.
void AssetInfoHandler::populatePhysicalSource(AssetInfo& assetInfo)
{
    SourceInfo& source = assetInfo.m_sourceInfo;
    if (!source.m_physicalSourceID)
        source.m_physicalSourceID = UMID32(Core::UMID::create()->buffer().ptr());
    if (!source.m_physicalSourceTimecodeTrack)
        source.m_physicalSourceTimecodeTrack = createTimecodeTrack(assetInfo, computeEditRate(assetInfo));

    std::uint32_t lastID = source.m_physicalSourceTimecodeTrack->m_trackID;
    // Track numbers count separately for each type, starting from the zero that the map inserts,
    // while ids run through all types. A picture and a stereo sound track behind timecode id 1 get
    // the ids 2, 3 and 4 and the numbers 1, 1 and 2.
    std::map<TrackInfo::TrackType, std::uint32_t> lastNumber;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        const PhysicalTracks needed = physicalTracksFor(*track);
        for (std::uint32_t i = 0; i < needed.count; ++i) {
            auto physical = std::make_shared<PhysicalSourceTrackInfo>();
            physical->m_trackType = needed.type;
            physical->m_editRate = source.m_physicalSourceTimecodeTrack->m_editRate;
            physical->m_trackID = ++lastID;
            physical->m_physicalTrackNumber = ++lastNumber[needed.type];
            // The id must be read before the next line moves the pointer away.
            track->m_physicalSourceTrackIDs.push_back(physical->m_trackID);
            source.m_physicalSourceTracks.push_back(std::move(physical));
        }
    }
}

void AssetInfoHandler::validatePhysicalSource(const AssetInfo& assetInfo)
{
    TrackUse used = validatePhysicalTracks(assetInfo.m_sourceInfo);
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        // The count is checked first, so a wrong number of references is reported before a wrong
        // id in the same track.
        validateReferenceCount(*track);
        markReferences(*track, used);
    }
}

void AssetInfoHandler::fillMediaParameters(AssetInfo& assetInfo, const MediaParameters& parameters)
{
    SourceInfo& source = assetInfo.m_sourceInfo;
    applyMobID(parameters.masterMobID(), assetInfo.m_materialID);
    applyMobID(parameters.physicalSourceMobID(), source.m_physicalSourceID);
    if (const wchar_t* tapeName = parameters.tapeName())
        source.m_physicalSourceName = tapeName;
    // A missing type keeps the present descriptor; each type other than tape becomes an import
    // descriptor.
    if (const auto* type = parameters.physicalSourceMobDescriptorType()) {
        source.m_physicalSourceDescriptor =
            *type == MediaParameters::TapeDescriptor ? SourceInfo::TapeDescriptor : SourceInfo::ImportDescriptor;
    }

    const auto* startPosition = parameters.physicalSourceMobTimecodeTrackStartPosition();
    // The position is a frame count at the track's own frame rate and drop-frame mode, which are
    // kept. Without a timecode track the position is ignored, as none is created here.
    if (const auto& track = source.m_physicalSourceTimecodeTrack; track && startPosition)
        track->m_timecode = unwrappedTimecode(track->m_timecode, *startPosition);
}

} // namespace Vantrel
