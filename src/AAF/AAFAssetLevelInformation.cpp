/*
 * Describes a master clip by following its tracks from the master mob to the file mobs and on to
 * the physical source. The scan of the master tracks comes first and gathers offsets, fillers and
 * lengths in one MasterTrackScan, keyed by file slot; duration, start timecode and source
 * information are then computed from it. Last, the file mobs are described one by one, and each of
 * their tracks looks up its own file slot in the scan, so the scan must be complete before any
 * track is built. Times are exact rationals in seconds, because master slots, file slots and
 * origins may count in different edit rates. Media files are opened only where the extraction was
 * given a map of them, and then only to settle what the descriptors leave open.
 */
#include "AAF/AAFAssetInfoExtractorImpl.h"
#include "AAF/MPEG2BitRateDeduction.h"
#include "AAF/MoravelCommonUtils.h"
#include "AAF/SoundSampleSizeDeduction.h"
#include "AAF/VC3CompressionDeduction.h"
#include "Core/TimeUtils.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Media/MediaIF.h"

#include <algorithm>
#include <map>

namespace Vantrel::AAF {

using namespace Moravel;
using MobIDSlotID = AAFAssetInfoExtractor::Impl::MobIDSlotID;

namespace {

// Counts as set only where its value is 1; a master mob without the attribute reads as 0.
constexpr wchar_t SPANNED_MOB_ATTRIBUTE[] = L"_SPANNED_CLIP_FILLER_REMOVED";

// Both lengths are in seconds, since they are measured at the master slot's rate but combined with
// offsets taken at other rates.
struct FillerLengths {
    Rational64 preFiller;
    Rational64 postFiller;
};

/// Where the asset starts: the master track whose file slot anchors the start timecode.
struct ReferenceTrack {
    // Seconds into the file slot at which the clip starts, including what the master slot's origin
    // takes off the source clip.
    Rational64 offset;
    // What is left of the leading filler after the origin; the start timecode is moved back by it.
    Rational64 preFiller;
    MobIDSlotID fileSlot;
};

/// What the scan of the master tracks finds. The keys are ordered by value, so that two different file slots never
/// count as one.
struct MasterTrackScan {
    // The maps of this struct share one key and are filled with try_emplace, so where two master
    // tracks play the same file slot, the first one scanned counts.
    std::map<MobIDSlotID, Rational64> masterToFileOffsets;
    // Gives a track its ID in the asset, which is that of the master slot and not of the file
    // slot.
    std::map<MobIDSlotID, SlotID> fileToMasterSlots;
    // Has no entry for a track of one segment with a zero origin, unless fillToTheEnd adds one.
    std::map<MobIDSlotID, FillerLengths> fillerLengths;
    std::map<MobIDSlotID, Rational64> trackLengths; ///< In seconds, from the origin, fillers included.
    // Each mob once, in the order in which the tracks reach them; the tracks of the asset are
    // added in this order.
    std::vector<MobID> fileMobIDs;
    std::optional<ReferenceTrack> reference;
    // Set from the mob's attribute before the scan, and cleared by a track that has only one
    // segment.
    bool isSpanned = false;
};

// The cast gives null for a mob of another kind and for a null pointer alike, so both end in the
// same exception.
const FileMobIF& fileMobOf(const ContainerIF& container, const MobID& id)
{
    const auto* fileMob = dynamic_cast<const FileMobIF*>(container.GetMob(id));
    KIV_ENFORCE(fileMob != nullptr, InvalidType, L"A master track refers to a mob that is not a file mob.");
    return *fileMob;
}

/// A track has at most a leading and a trailing filler around its source clip.
FillerLengths fillerLengthsOf(const std::vector<MediaSegment>& segments, const Rational32& slotRate)
{
    // With no segment or a single one, neither branch below applies and no filler is reported.
    const std::size_t segmentsCount = segments.size();
    KIV_ENFORCE((segmentsCount < 4), InvalidElementLength,
                L"Wrong track layout. Maximum 3 segments supported being 2 of them Fillers (start and end) and a "
                L"srcClip");
    FillerLengths lengths;
    if (segmentsCount == 2) {
        // With two segments the filler may lie on either side. Two fillers are refused, as no clip
        // would be left to play.
        const bool isFirstFiller = segments[0].isFiller();
        const bool isSecondFiller = segments[1].isFiller();
        KIV_ENFORCE(!(isFirstFiller && isSecondFiller), InvalidFormat, L"Wrong track layout.");
        if (isFirstFiller)
            lengths.preFiller = Core::convertUnitsToSeconds(segments[0].length, slotRate);
        else if (isSecondFiller)
            lengths.postFiller = Core::convertUnitsToSeconds(segments[1].length, slotRate);
    } else if (segmentsCount == 3) {
        // Three segments are accepted only as filler, clip, filler. At 25 units a second, lengths
        // of 50, 250 and 25 give a leading filler of 2 s and a trailing one of 1 s.
        const bool hasPreFiller = segments[0].isFiller();
        const bool hasMiddleClip = !segments[1].isFiller();
        const bool hasPostFiller = segments[2].isFiller();
        KIV_ENFORCE(hasPreFiller && hasMiddleClip && hasPostFiller, InvalidFormat,
                    L"Wrong track layout. Maximum 3 segments supported being 2 of them Fillers (start and end) and a "
                    L"srcClip.");
        lengths.preFiller = Core::convertUnitsToSeconds(segments[0].length, slotRate);
        lengths.postFiller = Core::convertUnitsToSeconds(segments[2].length, slotRate);
    }
    return lengths;
}

/// The origin of a master slot is the point of its segments where the clip's position 0 lies, and the edit units
/// before a positive origin are no part of the clip: a leading filler is shortened by it, and the source clip is
/// entered by what is left of it, so that the clip starts that much later in its source.
void startAtTheOrigin(const Rational64& origin, Rational64& offset, FillerLengths& fillers)
{
    // Kept apart because the next line overwrites it while the offset still needs the old value.
    // With a filler of 2 s, an origin of 1 s leaves 1 s of filler and the offset as it was; an
    // origin of 3 s leaves no filler and adds 1 s to the offset. A negative origin of 1 s
    // lengthens the filler to 3 s.
    const Rational64 filler = fillers.preFiller;
    fillers.preFiller = std::max(filler - origin, Rational64(0));
    offset += std::max(origin - filler, Rational64(0));
}

/// A track whose file mob an AAF lacks, as where its media was left behind, cannot be played and is left out; the
/// host hears of it, as the clip then has fewer tracks than its master mob. An atom's master mob plays the file mobs
/// of the clip's other atoms, which it does not hold.
void warnOfMissingMob(const ContainerIF& container, SlotID masterSlotID, const std::vector<MediaSegment>& segments)
{
    if (container.IsMediaFile())
        return;
    for (const MediaSegment& segment : segments) {
        // Fillers are passed over before the container is asked, since they play no mob.
        if (segment.isFiller() || container.MobExists(segment.sourceMobID))
            continue;
        const std::wstring text =
            KIV_TEXT(L"The master clip's track with ID " << masterSlotID << L" plays the mob '"
                                                         << segment.sourceMobID.umid().toString()
                                                         << L"', which the AAF does not hold: the track is left out.");
        Utilities::WarningHelper::pushGenericWarning(text);
        VANTREL_LOG_WARN(text);
        // One warning a track is enough, even if several of its segments lead to absent mobs.
        return;
    }
}

// Follows one master track to its file slot and records what it finds under that slot's key. A
// track that leads to no file mob records nothing, and the clip can still be described from the
// others.
void scanMasterTrack(const AAFAssetInfoExtractor::Impl& impl, const ContainerIF& container,
                     const MasterMobIF& masterMob, const TrackIndex& track, bool physicalTimecodeMissing,
                     MasterTrackScan& scan)
{
    const std::optional<SlotID> masterSlotID = masterMob.GetSlotID(track);
    KIV_ENFORCE(masterSlotID.has_value(), InvalidFormat, L"Could not get SlotId for MasterMob track.");
    const std::vector<MediaSegment> segments = masterMob.GetSegments(*masterSlotID);
    // An effect on any segment stops the whole extraction, not just this track.
    const bool effectsFound = std::any_of(segments.begin(), segments.end(),
                                          [](const MediaSegment& segment) { return segment.isEffectApplied; });
    KIV_ENFORCE(!effectsFound, OperationNotAllowed, L"Effect are not allowed in MasterMob track");

    const std::size_t segmentsCount = masterMob.GetSegmentCount(track);
    std::int64_t segmentIndex = 0;
    // In a spanned clip of two segments, the second is the one followed to the file mob.
    if (scan.isSpanned) {
        KIV_ENFORCE(segmentsCount <= 2, InvalidElementLength,
                    L"Spanned file has an invalid number of segments in the video slot.");
        if (segmentsCount == 2) {
            segmentIndex = 1;
        } else {
            VANTREL_LOG_WARN(L"Media has the _SPANNED_CLIP_FILLER_REMOVED attribute and only one segment; ignoring "
                             L"the _SPANNED_CLIP_FILLER_REMOVED.");
            // This holds for the tracks scanned after this one too, and makes fillAssetInfo take
            // the duration from the master mob instead of the file mob.
            scan.isSpanned = false;
        }
    }

    // The lengths of preceding segments are counted only where the physical source gives no valid
    // timecode.
    const std::optional<MasterMobIF::MobOffset> found =
        impl.getMobOffset(container, masterMob, physicalTimecodeMissing, *masterSlotID, segmentIndex);
    if (!found) {
        warnOfMissingMob(container, *masterSlotID, segments);
        return;
    }
    const Rational32 masterSlotRate = masterMob.GetSlotEditRate(*masterSlotID);
    Rational64 offset = Core::convertUnitsToSeconds(found->position, masterSlotRate);
    FillerLengths fillers;
    // The first of a spanned clip's two segments is not reported as a filler, so the layout check
    // is skipped for it.
    const bool hasFillers = segmentsCount > 1 && !scan.isSpanned;
    if (hasFillers)
        fillers = fillerLengthsOf(masterMob.GetSegments(*masterSlotID), masterSlotRate);
    const std::int64_t origin = masterMob.GetSlotOrigin(*masterSlotID);
    // Must run before the offset and the fillers are stored below, because it changes both of
    // them.
    startAtTheOrigin(Core::convertUnitsToSeconds(origin, masterSlotRate), offset, fillers);

    const MobIDSlotID key{found->fileMobID, found->fileSlotID};
    scan.masterToFileOffsets.try_emplace(key, offset);
    scan.fileToMasterSlots.try_emplace(key, *masterSlotID);
    if (std::find(scan.fileMobIDs.begin(), scan.fileMobIDs.end(), key.mobID) == scan.fileMobIDs.end())
        scan.fileMobIDs.push_back(key.mobID);
    // A nonzero origin needs an entry even for a single segment: a negative one turns into a
    // leading filler.
    if (hasFillers || origin != 0)
        scan.fillerLengths.try_emplace(key, fillers);
    // Counting starts below zero so that the units before the origin drop out. With an origin of
    // 10 and segments of 50, 250 and 25, the track is 315 units long.
    std::int64_t slotLength = -origin;
    for (const MediaSegment& segment : segments)
        slotLength += segment.length;
    scan.trackLengths.try_emplace(key, Core::convertUnitsToSeconds(slotLength, masterSlotRate));
    // A video track replaces whatever was the reference, so the last one scanned wins; another
    // kind of track is taken only while there is none. For sound, video, sound the video track
    // anchors the start timecode.
    if (IsVideoTrack(track) || !scan.reference)
        scan.reference = ReferenceTrack{offset, fillers.preFiller, key};
}

/// A track that ends before the clip does is followed by black, silence or empty data to the clip's end, as editors
/// play it, rather than by what its file holds beyond the track.
void fillToTheEnd(MasterTrackScan& scan, const Rational64& duration, const Rational32& masterEditRate)
{
    for (const auto& [key, length] : scan.trackLengths) {
        // The gap is expressed in units of the master edit rate, so what is added is a whole
        // number of them. A clip of 10 s with a track of 8 s at 25 units a second lacks 50 units,
        // which adds 2 s. A track as long as the clip or longer is left alone.
        const std::int64_t missing = Core::convertSecondsToUnits(duration - length, masterEditRate);
        // The subscript creates the entry for a track that had no fillers so far, and adds to a
        // trailing filler that was already there.
        if (missing > 0)
            scan.fillerLengths[key].postFiller += Core::convertUnitsToSeconds(missing, masterEditRate);
    }
}

/// The timecode that a precompute without any is given, where the toggle allows it.
TimeCode precomputeTimecode(const MasterMobIF& masterMob, const Rational32& masterEditRate, TimeCode masterTimecode)
{
    // If either condition fails, the timecode goes back as it came, still invalid, and
    // fillAssetInfo refuses the clip.
    if (Utilities::isFeatureActive(L"ALLOW_TIMECODELESS_PRECOMPUTES") &&
        masterMob.GetMobKind() == MobKind::Precompute) {
        VANTREL_LOG_WARN(L"Reading a Zuvo MXF Atom precompute file (rendered effect) without any timecode "
                         L"information. ALLOW_TIMECODELESS_PRECOMPUTES toggle is enabled, assuming 0 as a "
                         L"workaround.");
        // The nominal frame count is a whole number, so 30000/1001 becomes 30; the clamp keeps the
        // cast to 16 bits from wrapping.
        const auto framesPerSecond = static_cast<std::uint16_t>(
            std::clamp<std::int64_t>(Moravel::round(Rational64(masterEditRate)), 0, UINT16_MAX));
        masterTimecode = TimeCode(framesPerSecond, false, 0);
        // Restores the exact rate, which the rounded count above has lost.
        masterTimecode.SetEditRate(masterEditRate);
    }
    return masterTimecode;
}

/// Where the file slot starts in the physical source, in seconds.
Rational64 fileToPhysicalSourceOffset(const FileMobIF& fileMob, SlotID slotID)
{
    // Takes the first segment that is not a filler as the link to the source. A start of 1000 and
    // an origin of 25 at 25 units a second give 41 s.
    const std::vector<MediaSegment> fileSegments = fileMob.GetSegments(slotID);
    const auto fileSourceSegmentIt = std::find_if(fileSegments.begin(), fileSegments.end(),
                                                  [](const MediaSegment& segment) { return !segment.isFiller(); });
    KIV_ENFORCE(fileSourceSegmentIt != fileSegments.end(), InvalidStructure,
                L"Couldn't resolve File to Physical Source Mob reference.");
    return Core::convertUnitsToSeconds(fileSourceSegmentIt->sourceStartTime + fileMob.GetOrigin().position,
                                       fileMob.GetSlotEditRate(slotID));
}

// Carries a value from the AAF library's rational type to the one the asset model stores, without
// rounding.
MXF::SDK::Templates::Rational<long long> stored(const Rational64& value)
{
    return {value.numerator(), value.denominator()};
}

/// Fills what the master tracks say about one track of a file mob, and adds it to the asset.
void completeTrack(const AAFAssetInfoExtractor::Impl& impl, AssetInfo& assetInfo, const FileMobIF& fileMob,
                   const TrackIndex& track, const Descriptors::FileDescriptor& descriptor, SlotID fileSlotID,
                   const MasterTrackScan& scan, const std::optional<std::wstring>& mediaFile)
{
    const EssenceTrackInfo_ptr info = impl.createTrackInfo(track, descriptor, fileMob.GetEditRate(), assetInfo);
    // Has to precede the two media steps below, because mediaPathOf falls back on this name where
    // the map does not list the file mob.
    if (mediaFile)
        info->m_mediaFile = *mediaFile;
    if (auto* picture = dynamic_cast<PictureTrackInfo*>(info.get()))
        impl.deduceEncodingFromMedia(*picture, descriptor, fileMob);
    if (auto* sound = dynamic_cast<SoundTrackInfo*>(info.get()))
        impl.reconcileSoundWithMedia(*sound, fileMob);

    // The same pair of mob and slot under which scanMasterTrack recorded its findings.
    const MobIDSlotID key{fileMob.GetMobID(), fileSlotID};
    const auto masterSlot = scan.fileToMasterSlots.find(key);
    // A file slot that no scanned master track plays ends the extraction here, also where the
    // other slots of its mob are played.
    if (masterSlot == scan.fileToMasterSlots.end())
        KIV_THROW(IndexOutOfBounds,
                  L"Could not find referencing MasterMob SlotID for FileMob offset for FileMob track id = "
                      << fileSlotID);
    info->m_trackID = masterSlot->second;

    const auto offset = scan.masterToFileOffsets.find(key);
    if (offset == scan.masterToFileOffsets.end())
        KIV_THROW(IndexOutOfBounds, L"Could not find Master to FileMob offset for FileMob track id = " << fileSlotID);
    const MobIF::Origin origin = fileMob.GetOrigin();
    // Only a log entry: the two values are added below all the same.
    if (offset->second != 0 && origin.position != 0)
        VANTREL_LOG_WARN(L"mobOffsetToSource and fileMobOrigin are both non 0, please check the file!");
    // The essence to skip before the clip starts: an offset of 2 s and an origin of 25 at 25 units
    // a second give 3 s.
    info->m_essencePreCharge = stored(offset->second + Core::convertUnitsToSeconds(origin.position, origin.editRate));
    info->m_packageUID = fileMob.GetMobID().umid();
    impl.addSourceSlotIDs(fileMob, fileSlotID, *info);
    // Without an entry the filler lengths stay as createTrackInfo left them.
    if (const auto fillers = scan.fillerLengths.find(key); fillers != scan.fillerLengths.end()) {
        info->m_preFillerLength = stored(fillers->second.preFiller);
        info->m_postFillerLength = stored(fillers->second.postFiller);
    }
    assetInfo.m_tracks.push_back(info);
}

SlotID fileSlotOf(const FileMobIF& fileMob, const TrackIndex& track)
{
    const std::optional<SlotID> slotID = fileMob.GetSlotID(track);
    KIV_ENFORCE(slotID.has_value(), NotFound, "SlotID for track not found!");
    return *slotID;
}

// Adds the tracks of one file mob to the asset. A single track with a plain descriptor is
// described by the mob's own descriptor; otherwise a MultipleDescriptor is required, and each
// track is described by the subdescriptor found for it.
void describeFileMob(const AAFAssetInfoExtractor::Impl& impl, AssetInfo& assetInfo, const ContainerIF& container,
                     const FileMobIF& fileMob, const MasterTrackScan& scan)
{
    const std::vector<TrackIndex> tracks = fileMob.GetTracks();
    KIV_ENFORCE(tracks.size() > 0, InvalidElement, "SourceMob has invalid number of tracks!");
    const Descriptors::FileDescriptor& descriptor = fileMob.GetDescriptor();
    // An editor's import may keep the essence in the AAF file itself, where no atom holds it.
    if (descriptor.essenceContainer() == Descriptors::essenceInTheAAF)
        KIV_THROW(NotImplemented, L"The file mob '" << fileMob.GetMobID().umid().toString()
                                                    << L"' keeps its essence inside the AAF file, which is not read: "
                                                       L"only essence in OP-Atom files is.");
    const auto* multipleDescriptor = dynamic_cast<const Descriptors::MultipleDescriptor*>(&descriptor);

    // A mob with one track but a MultipleDescriptor takes the longer way below, as its format is
    // told by the subdescriptor.
    if (tracks.size() == 1 && !multipleDescriptor) {
        // Here a missing locator is accepted and the track keeps no file name from it, whereas the
        // tracks of a MultipleDescriptor cannot do without one.
        const std::optional<std::wstring> mediaFile = locatedMediaFile(descriptor, container);
        completeTrack(impl, assetInfo, fileMob, tracks.front(), descriptor, fileSlotOf(fileMob, tracks.front()), scan,
                      mediaFile);
        return;
    }

    KIV_ENFORCE(multipleDescriptor != nullptr, InvalidType, L"MultipleDescriptor expected");
    const std::optional<std::wstring> netLocator = locatedMediaFile(descriptor, container);
    KIV_ENFORCE(netLocator.has_value(), InvalidFormat, L"FileSourceMob without netlocator is not supported.");
    const std::wstring mediaFile = *netLocator;
    const std::size_t subDescriptorsCount = multipleDescriptor->subDescriptors.count();
    // Fewer subdescriptors than tracks are allowed, since the loop below skips a track that has
    // none.
    KIV_ENFORCE(subDescriptorsCount <= tracks.size(), InvalidValue,
                L"MultipleDescriptor's count of subdescriptors is supposed to be less or equal to tracks count");
    // A missing name leaves the asset's earlier one in place, while a missing GUID clears it; with
    // several such file mobs, the last one decides the GUID.
    if (std::optional<std::wstring> name = descriptor.zuvoMediaContainer())
        assetInfo.m_mediaContainer = std::move(name);
    if (const auto guid = BaseMoravelAssetInfoExtractorImpl::extractDescriptorContainerGUID(descriptor))
        assetInfo.m_mediaContainerGUID = *guid;
    else
        assetInfo.m_mediaContainerGUID.reset();

    bool unlinkedSoundTaken = false;
    for (const TrackIndex& track : tracks) {
        const Descriptors::FileDescriptor* trackDescriptor = fileMob.FindDescriptorForTrack(track);
        if (!trackDescriptor) {
            VANTREL_LOG_WARN(L"Ignoring track " << track.number << L" due to not having a proper descriptor");
            continue;
        }
        // Sound that names no track is interleaved in one stream, which one track of at most two channels carries.
        const auto* sound = dynamic_cast<const Descriptors::GenericSoundEssenceDescriptor*>(trackDescriptor);
        // A link that is absent and a link to track 0 both count as naming no track.
        if (sound && sound->linkedTrack().value_or(0) == 0) {
            const std::uint32_t channelCount = sound->channelCount().value_or(0);
            // Checked before the skip below, so that a later descriptor with too many channels is
            // refused as well. An absent channel count reads as 0 and passes.
            KIV_ENFORCE(channelCount <= 2, OperationNotAllowed,
                        L"Maximum 2 channels are allowed in sound descriptor without linked slot id.");
            // The first unlinked sound track stands for the whole stream; further ones would
            // describe the same samples again.
            if (unlinkedSoundTaken)
                continue;
            unlinkedSoundTaken = true;
        }
        completeTrack(impl, assetInfo, fileMob, track, *trackDescriptor, fileSlotOf(fileMob, track), scan, mediaFile);
    }
}

} // namespace

namespace {

/// The media of a file that the extraction reads, opened on the first call.
class MediaOpener {
public:
    explicit MediaOpener(std::wstring path) : m_path(std::move(path)) {}

    // The reference stays valid as long as this object lives. A failed call leaves no media
    // behind, so the next call tries again from the start.
    MediaIF& operator()()
    {
        if (m_media)
            return *m_media;
        // A path for which there is no helper is reported in the same way as a container that does
        // not open.
        const std::optional<Helper> helper = CreateHelper(m_path);
        m_container = helper ? helper->OpenContainer(m_path) : nullptr;
        if (!m_container)
            failToOpenContainer(m_path);
        m_media = m_container->CreateMedia();
        if (!m_media)
            KIV_THROW(IOError, L"Unable to obtain MediaIF from container with path " << m_path);
        return *m_media;
    }

private:
    const std::wstring m_path;
    // Declared before the media made from it, so that the media is destroyed first.
    std::unique_ptr<ContainerIF> m_container;
    std::unique_ptr<MediaIF> m_media;
};

/// Empty where the file is not known: nothing can be played from it, and whoever plays the track refuses it.
std::wstring mediaPathOf(const std::map<MXF::SDK::Types::UMID32, std::wstring>& mediaFiles, const FileMobIF& fileMob,
                         const EssenceTrackInfo& track)
{
    // The caller's map, looked up by the file mob's ID, takes precedence over the name that the
    // descriptor gave. Either may be a file URL, which is turned into a plain path.
    const auto named = mediaFiles.find(fileMob.GetMobID().umid());
    return Utilities::QVPathUtils::decodeIfFileURL(named != mediaFiles.end() ? named->second : track.m_mediaFile);
}

} // namespace

void AAFAssetInfoExtractor::Impl::deduceEncodingFromMedia(PictureTrackInfo& picture,
                                                          const Descriptors::FileDescriptor& descriptor,
                                                          const FileMobIF& fileMob) const
{
    // No map means that the extraction must not touch media; an empty map still allows reading by
    // the track's own file name.
    if (!m_mediaFilesToRead)
        return;
    const std::wstring path = mediaPathOf(*m_mediaFilesToRead, fileMob, picture);
    if (path.empty())
        return;
    // Both deductions get a reference to this one opener, so the file is opened once at most. The
    // opener holds unique pointers and could not be copied into them.
    MediaOpener open(path);
    deduceVC3Compression(picture, descriptor, std::ref(open), path);
    deduceMPEG2BitRate(picture, std::ref(open));
}

void AAFAssetInfoExtractor::Impl::reconcileSoundWithMedia(SoundTrackInfo& sound, const FileMobIF& fileMob) const
{
    // Media that may be moved or still to come is opened only where the descriptor leaves the samples in doubt;
    // whoever reads the track checks its sampling rate against it.
    if (!m_mediaFilesToRead || !SoundTrackInfoHandler::statesContradictingSampleSize(sound))
        return;
    const std::wstring path = mediaPathOf(*m_mediaFilesToRead, fileMob, sound);
    MediaOpener open(path);
    // The namespace has to be spelled out, as the member function of the same name hides the free
    // one. An empty path and a file that cannot be read both yield null; exceptions other than
    // IOError pass through.
    AAF::reconcileSoundWithMedia(sound, [&]() -> const MediaIF* {
        try {
            return path.empty() ? nullptr : &open();
        } catch (const Exceptions::IOError&) {
            // Then nothing tells which size holds, and the track is refused for that.
            return nullptr;
        }
    });
}

// Each step builds on the ones before: the timecodes decide how the tracks are scanned, the scan
// gives the reference for duration and start, and the tracks come last.
void AAFAssetInfoExtractor::Impl::fillAssetInfo(AssetInfo& assetInfo, const ContainerIF& container) const
{
    const MasterMobIF& masterMob = getMasterMob(container);
    const Rational32 masterEditRate = masterMob.GetEditRate();
    // The rate serves for the conversions between units and seconds below, so zero or less is
    // refused at the start.
    KIV_ENFORCE(masterEditRate > 0, InvalidValue, L"MasterMob edit rate cannot be zero.");

    const PhysicalMobIF* physicalMob = findPhysicalSourceMob(container, masterMob);
    const TimeCode physicalTimecode = physicalMob ? getMobTimecode(*physicalMob) : TimeCode();
    TimeCode masterTimecode = getMobTimecode(masterMob);
    // The zero timecode of a precompute is a last resort, tried only where neither mob has one; a
    // valid timecode in either is enough to go on.
    if (!physicalTimecode.isValid() && !masterTimecode.isValid())
        masterTimecode = precomputeTimecode(masterMob, masterEditRate, masterTimecode);
    KIV_ENFORCE((physicalTimecode.isValid() || masterTimecode.isValid()), InvalidElement,
                L"Couldn't find any timecode track in the both Master and Physical Mobs.");

    MasterTrackScan scan;
    scan.isSpanned = masterMob.GetAttribute(SPANNED_MOB_ATTRIBUTE).value_or(0) == 1;
    for (const TrackIndex& track : masterMob.GetTracks()) {
        if (!IsTimecodeTrack(track))
            scanMasterTrack(*this, container, masterMob, track, !physicalTimecode.isValid(), scan);
    }
    const bool offsetForInitialStartTimecodeFound = scan.reference.has_value();
    // There is no reference if none of the tracks led to a file mob of the container, and then no
    // start can be computed.
    KIV_ENFORCE(offsetForInitialStartTimecodeFound, NotImplemented,
                L"Failed to detect Master to File source mob offset.");
    const ReferenceTrack& reference = *scan.reference;

    const FileMobIF& fileMobForOffset = fileMobOf(container, reference.fileSlot.mobID);
    std::int64_t length = masterMob.GetLength();
    // Read after the scan, which may have cleared the flag. The length of a spanned clip comes
    // from its file mob but is still counted at the master's edit rate.
    if (scan.isSpanned) {
        KIV_ENFORCE(fileMobForOffset.IsOZMLinked(), InvalidElement, L"Spanned file has no OZM Linked track.");
        length = fileMobForOffset.GetLength();
    }
    assetInfo.m_duration = stored(Core::convertUnitsToSeconds(length, masterEditRate));
    // A negative length gives no end to fill up to. For a spanned clip the tracks are not extended
    // either.
    if (!scan.isSpanned && length >= 0)
        fillToTheEnd(scan, Core::convertUnitsToSeconds(length, masterEditRate), masterEditRate);

    // Without a physical mob there is no segment to follow, and only the file mob's origin counts.
    const Rational64 fileToPhysicalOffset =
        physicalMob ? fileToPhysicalSourceOffset(fileMobForOffset, reference.fileSlot.slotID)
                    : Core::convertUnitsToSeconds(fileMobForOffset.GetOrigin().position,
                                                  fileMobForOffset.GetSlotEditRate(reference.fileSlot.slotID));
    // The leading filler plays before the source clip, so the clip starts that much earlier than
    // its media. An offset of 1 s, a file start of 41 s and a filler of 2 s give 40 s.
    const Rational64 startOffset = reference.offset + fileToPhysicalOffset - reference.preFiller;
    assetInfo.m_startTimecode = computeStartTimecode(masterTimecode, physicalTimecode, startOffset);
    if (physicalMob) {
        const Rational64 physicalSourceMobOrigin(physicalMob->GetOrigin().position);
        KIV_ENFORCE(-fileToPhysicalOffset <= physicalSourceMobOrigin, InvalidFormat,
                    L"FileSourceMob refers to a invalid position in the PhysicalSourceMob.");
        // A physical mob with any other descriptor, or with none, is described as a tape.
        const bool isImport = dynamic_cast<const Descriptors::ImportDescriptor*>(physicalMob->descriptor()) != nullptr;
        fillSourceInfo(assetInfo, *physicalMob, masterTimecode, physicalTimecode, startOffset,
                       isImport ? SourceInfo::ImportDescriptor : SourceInfo::TapeDescriptor);
    } else {
        fillImportSourceInfo(assetInfo, fileMobForOffset, masterTimecode, masterEditRate, startOffset);
    }
    fillTaggedValues(assetInfo, masterMob);
    assetInfo.m_materialID = masterMob.GetMobID().umid();
    fillMaterialName(assetInfo, masterMob);

    for (const MobID& fileMobID : scan.fileMobIDs) {
        KIV_ENFORCE(container.MobExists(fileMobID), NotFound, L"Null filemob received from container is not expected.");
        describeFileMob(*this, assetInfo, container, fileMobOf(container, fileMobID), scan);
    }

    // Has to follow the loop above, which sets the GUIDs. One on the asset or on any single track
    // makes the clip a linked one.
    const bool anyTrackLinked =
        std::any_of(assetInfo.m_tracks.begin(), assetInfo.m_tracks.end(),
                    [](const EssenceTrackInfo_ptr& track) { return track->m_mediaContainerGUID; });
    assetInfo.m_containerKind = assetInfo.m_mediaContainerGUID || anyTrackLinked
                                    ? AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET
                                    : AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
}

} // namespace Vantrel::AAF
