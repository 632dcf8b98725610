/*
 * Fills an `AssetInfo` from the metadata of an MXF file and, if asked, waits until the in point of
 * a growing file can be read. `runSequence` wraps `describeFile`, which has `describeAsset` build
 * the description, refines the picture's encoding and then sees to the container. Within
 * `describeAsset` the steps share one `Context` and their order matters: the tracks are listed
 * first, PCM sound is then checked against the essence, and the source packages are collected
 * before the start timecode, duration and source are filled in. Errors leave as exceptions that
 * name the file.
 */
#include "Op1a/Extraction/ExtractionSequence.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "Model/TrackCast.h"
#include "Op1a/Extraction/EssenceTrack.h"
#include "Op1a/Extraction/PhysicalSource.h"
#include "Op1a/Extraction/StartTimecode.h"
#include "Op1a/MXFContainerHelper.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/EssenceReader.h"

#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <algorithm>

namespace Vantrel::Op1a::Extraction {

using namespace Structural;

namespace {

// In bits per second. In the table below, each exact value is the rounded one cut down to a
// multiple of 1024: 9,000,000 / 1024 is 8789.06, and 8789 * 1024 is 8,999,936.
struct BitRateFix {
    std::uint64_t rounded;
    std::uint64_t exact;
};

/// Maximum AVC bit rates as makers document them, and as ST 381-3 wants them.
constexpr BitRateFix g_bitrateFixMap[] = {
    {9'000'000, 8'999'936},   {18'000'000, 17'999'872}, {36'000'000, 35'999'744},
    {37'500'000, 37'499'904}, {75'000'000, 74'999'808},
};

std::wstring mediaFileOf(const JobDefinition& job)
{
    // The checks run from the kind of the asset to its number of paths, so that path 0 is known to
    // exist and to be the only one when it is read.
    const auto* fileBasedAsset = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    KIV_ENFORCE(fileBasedAsset != nullptr, OperationNotAllowed,
                L"MXFAssetInfoExtractor requires a FileBasedAsset as input.");
    KIV_ENFORCE(fileBasedAsset->assetKind() == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, OperationNotAllowed,
                L"MXFAssetInfoExtractor can only be used to read information from a Single Item MXF MediaAsset.");
    KIV_ENFORCE(fileBasedAsset->mediaFilePathsCount() == 1, InvalidStructure,
                L"Single-Item MXF file-based asset shall have a single MediaFilePath specified.");
    // The path may be given as a file URL, so it is decoded before it is stored as the tracks'
    // media file.
    return Utilities::QVPathUtils::decodeIfFileURL(fileBasedAsset->mediaFilePath(0));
}

const SourceClip& clipOf(const TimelineTrack& materialTrack)
{
    const SourceClip& clip = MXFUtilities::getMaterialSourceClip(materialTrack);
    // Tested on its own first, because an absent position also compares unequal to 0 and would be
    // refused below for the wrong reason.
    KIV_ENFORCE(
        clip.startPosition(), InvalidFormat,
        L"Found an essence track in MateriaPackage that contains a SourceClip that doesn't define a Start Position.");
    // Only clips that begin at the start of the file package's track are read: a start position of
    // 10 is refused, not skipped over.
    KIV_ENFORCE(
        clip.startPosition() == 0, NotImplemented,
        L"Found an essence track in MaterialPackage that has an offset different from '0' to the SourcePackage.");
    return clip;
}

/// Null for a track that is left out.
EssenceTrackInfo_ptr describeTrack(Context& context, const TimelineTrack& materialTrack, const SourceClip& clip)
{
    // The track ID and the data definition are dereferenced in the call at the end, so both must
    // be present. The clip's package ID and source track were already dereferenced by
    // `describeTracks`.
    KIV_REQUIRE(materialTrack.trackID(), InvalidElement, L"MaterialPackage track doesn't have TrackID.");
    KIV_ENFORCE(clip.dataDefinition(), InvalidElement,
                L"MaterialPackage track's SourceClip shall have a DataDefinition.");

    const ContentStorage* storage = context.preface.contentStorage();
    KIV_REQUIRE(storage != nullptr, InvalidFormat, L"No ContentStorage defined in preface.");
    // Null when the storage has no package of this ID or the package is not a source package. The
    // track is then left out and the extraction goes on.
    const auto* package = dynamic_cast<const SourcePackage*>(storage->package(*clip.sourcePackageUID()));
    if (!package)
        return nullptr;
    return extractEssenceTrack(context, *clip.dataDefinition(), *package, *clip.sourceTrack(),
                               *materialTrack.trackID());
}

void identify(EssenceTrackInfo& track, const TimelineTrack& materialTrack, const std::wstring& mediaFile)
{
    track.m_trackID = *materialTrack.trackID();
    KIV_ENFORCE(materialTrack.editRate(), InvalidElement,
                L"MaterialPackage Track with TrackID '" << track.m_trackID << L"' doesn't have EditRate set.");
    // The edit rate of the material package's track, which may differ from that of the file
    // package's track by which `extractTimes` converts.
    track.m_editRate = *materialTrack.editRate();
    track.m_mediaFile = mediaFile;
    // The picture and sound of a compound track share its ID, edit rate and file. The recursion
    // ends there, because `partsOf` gives nothing for a track that is not compound.
    for (EssenceTrackInfo* part : partsOf(track))
        identify(*part, materialTrack, mediaFile);
}

/// A track of the material package whose kind cannot be told (it has no segment, or its segment's data definition is
/// neither of a kind that is read nor one of the timecode and descriptive kinds) is not read: where its metadata was
/// damaged, its essence would be left out without a word. Timecode and descriptive tracks are passed over as before.
void warnAboutTracksOfNoKind(const MaterialPackage& package)
{
    using namespace MXF::SDK::Types;
    constexpr auto timecodeAndDescriptive = "060e2b34.04010101.01030201.00000000"_ul;
    // Compares 12 of the label's 16 bytes, so labels that differ from this one only in the last
    // four bytes, or in the version, are passed over too.
    constexpr std::size_t upToTheirNode = 12;
    for (const TimelineTrack* track : package.tracks.ofClass<TimelineTrack>()) {
        const StructuralComponent* segment = track->segment();
        const std::optional<UniversalLabel> definition = segment ? segment->dataDefinition() : std::nullopt;
        // A missing definition never passes this test, so a track without a segment always gets
        // the warning.
        if (definition && (trackKind(*definition) != TrackKind::Other ||
                           equalIgnoringVersion(*definition, timecodeAndDescriptive, upToTheirNode)))
            continue;
        const std::wstring what =
            segment ? L"a data definition of no known kind (" + definition.value_or(UniversalLabel()).toString() + L")"
                    : std::wstring(L"no segment");
        const std::wstring text =
            KIV_TEXT(L"Track " << track->trackID().value_or(0) << L" of the material package has " << what
                               << L", so the essence it may describe is left out, and the target holds the other "
                                  L"tracks in their order without it; the file's metadata may be damaged.");
        // Goes both to the queue of warnings and to the log. Nothing is thrown, so the other
        // tracks are still described.
        Utilities::WarningHelper::pushGenericWarning(text);
        VANTREL_LOG_WARN(text);
    }
}

void describeTracks(Context& context, const std::wstring& mediaFile)
{
    // Comes before the loop, so the warning is given even if one of the tracks below is refused.
    warnAboutTracksOfNoKind(context.materialPackage);
    std::set<std::pair<MXF::SDK::Types::UMID32, std::uint32_t>> sourceTracksSeen;
    for (const TimelineTrack* materialTrack : getAllEssenceTracks(context.materialPackage)) {
        const SourceClip& clip = clipOf(*materialTrack);
        // Several material tracks may point to the same track of a file package. The first one
        // describes it, under its own track ID, and the later ones are passed over, so the same
        // essence is not listed twice. `clipOf` has run by then, so the clip of a repeated track
        // must be valid too.
        if (!sourceTracksSeen.emplace(*clip.sourcePackageUID(), *clip.sourceTrack()).second)
            continue;
        EssenceTrackInfo_ptr track = describeTrack(context, *materialTrack, clip);
        if (!track)
            continue;

        const bool hasPictures = track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE ||
                                 track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND;
        // The count is taken before this track is added to the list, so the first track with
        // pictures finds 0. A compound track is held to the same limit, as it carries a picture.
        KIV_ENFORCE(!hasPictures || AssetInfoHandler::pictureTracksCount(context.assetInfo) == 0, NotImplemented,
                    L"MaterialPackage having multiple picture tracks is not supported.");
        identify(*track, *materialTrack, mediaFile);
        track->m_packageUID = *clip.sourcePackageUID();
        // The pointer is moved from and null afterwards, so everything that is set through it has
        // to come before.
        context.assetInfo.m_tracks.push_back(std::move(track));
    }
}

/// Whether an element of the track that holds one of its edit units holds the samples of a frame: beside pictures at
/// their edit rate, or alone at an edit rate well below the sampling rate, as in sound track files. An edit rate of
/// the sampling rate counts samples, whatever an element holds.
bool elementsHoldFrames(const SoundTrackInfo& sound, const std::optional<Rational32>& pictureRate)
{
    // With pictures in the file the rates must be equal; the sampling rate plays no part.
    if (pictureRate)
        return *pictureRate == sound.m_editRate;
    constexpr std::int64_t fewestSamplesOfAFrame = 2;
    const Rational32& rate = sound.m_audioSamplingRate;
    const Rational32& editRate = sound.m_editRate;
    // Zero or negative terms are ruled out before the rates are compared. At 48000 Hz, an edit
    // rate of 25 needs 48000 >= 50 and holds frames, while an edit rate of 48000 needs 48000 >=
    // 96000 and does not.
    return rate.denominator() > 0 && editRate.numerator() > 0 && editRate.denominator() > 0 &&
           Rational64(rate) >= Rational64(editRate) * fewestSamplesOfAFrame;
}

/// The first element of a sound track whose elements hold frames, or its one clip, shows which sample size and rate
/// the descriptor states rightly. A track whose essence is not in the file tells nothing.
std::optional<SoundTrackInfoHandler::SoundElement> soundElementOf(const MXFContainerHelper& helper,
                                                                  const SoundTrackInfo& sound,
                                                                  const std::optional<Rational32>& pictureRate)
{
    try {
        // The element is preferred. If the elements do not hold frames, or no first element is
        // found, the sound is judged by its clip instead.
        if (elementsHoldFrames(sound, pictureRate)) {
            // The element's length is that of one edit unit, hence the count of 1 beside the
            // track's edit rate.
            if (const auto element = helper.firstElement(sound.m_trackID))
                return SoundTrackInfoHandler::SoundElement{element->valueLength, 1, sound.m_editRate};
        }
        if (const auto clip = helper.clipOf(sound.m_trackID))
            return SoundTrackInfoHandler::SoundElement{clip->valueLength, clip->editUnits, clip->editRate,
                                                       clip->describedEditUnits};
    } catch (const Exceptions::InvalidElement&) {
        VANTREL_LOG_INFO(L"Sound track " << sound.m_trackID << L" has no essence in the file to judge it by.");
    }
    return std::nullopt;
}

/// A growing file has no element to read yet. Where the BlockAlign is mended, a clip is cut by the size that holds.
void reconcileSoundWithElements(Context& context)
{
    // Found in a pass of its own, because the picture track may come after the sound tracks in the
    // list.
    std::optional<Rational32> pictureRate;
    for (const EssenceTrackInfo_ptr& track : context.assetInfo.m_tracks) {
        if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE ||
            track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND)
            pictureRate = track->m_editRate;
    }
    const bool readable = !isGrowing(context.container.getMXFGrowingSourceStatus());
    for (const EssenceTrackInfo_ptr& track : context.assetInfo.m_tracks) {
        auto* sound = dynamic_cast<SoundTrackInfo*>(track.get());
        // Sound that is not PCM, or that is AES3 by ST 331, keeps what its descriptor states.
        if (!sound || !SoundTrackInfoHandler::isPCMAudio(*sound) || SoundTrackInfoHandler::isAES3_331(*sound))
            continue;
        std::optional<SoundTrackInfoHandler::SoundElement> evidence;
        if (readable)
            evidence = soundElementOf(context.container.containerHelper(), *sound, pictureRate);
        // Copied before the reconciliation, which may change the wave data in place; without the
        // copy there would be nothing to compare with.
        const std::optional<WaveData> stated = sound->m_waveData;
        // Called even without evidence, as for a growing file, so the handler has to cope with an
        // empty value.
        SoundTrackInfoHandler::reconcileWithElement(*sound, evidence);
        // The reader is told only of a real change: a BlockAlign of 4 that becomes 6 is passed on
        // as 6, and one that stays 4 is not.
        if (sound->m_waveData && stated && sound->m_waveData->m_blockAlign != stated->m_blockAlign)
            context.container.getEssenceReader().settleSampleSize(sound->m_trackID, sound->m_waveData->m_blockAlign);
    }
}

Rational64 getDuration(const MaterialPackage& package)
{
    // With pictures, the first picture track alone sets the duration, so sound that runs longer
    // does not extend the asset. The duration of the whole package counts only where there is no
    // picture.
    const std::vector<TimelineTrack*> pictureTracks = MXFUtilities::getPackagePictureTracks(package);
    return pictureTracks.empty() ? packageDurationInSeconds(package)
                                 : MXFUtilities::computeTrackDuration(*pictureTracks.front());
}

void extractNonTrackInfoFromHeaderMetadata(Context& context)
{
    AssetInfo& assetInfo = context.assetInfo;
    assetInfo.m_startTimecode = getStartTimecode(context);
    assetInfo.m_duration = getDuration(context.materialPackage);
    fillSourceInfo(context);

    assetInfo.m_materialID = context.materialPackage.packageUID();
    // The ID is required, whereas the name is taken as it is and can be turned off by the feature
    // below.
    KIV_ENFORCE(assetInfo.m_materialID, InvalidStructure, L"Material package ID not present.");
    if (!Utilities::isFeatureActive(Utilities::Features::IGNORE_MXF_OP1A_MATERIAL_PACKAGE_NAME))
        assetInfo.m_materialName = context.materialPackage.name();
}

void updateSupportedPictureEssenceEncodingToDetailed(PictureTrackInfo& track)
{
    // Comes first, so that the test for AVC long GOP sees the refined encoding.
    Utilities::Media::PictureEssenceCodingMapping::refineEncoding(track);
    if (!PictureTrackInfoHandler::isAVCLongGOP(track) || !isHDSignal(PictureTrackInfoHandler::signalStandard(track)))
        return;

    VANTREL_LOG_INFO(L"Fixing MaximumBitRate in AVCSubDescriptor from Panasonic documented rounded value to SMPTE ST "
                     L"381-3 compliant specific one.");
    // Only an exact match is replaced: 18,000,000 becomes 17,999,872, and a rate not in the table
    // stays. No exact value is also a rounded one, so a replaced rate is not changed again by a
    // later entry.
    for (const auto& [rounded, exact] : g_bitrateFixMap) {
        if (track.m_maxBitRate == rounded)
            track.m_maxBitRate = exact;
    }
}

void waitForInPoint(const JobDefinition& job, Op1aReadingObjectsContainer& container, const PictureTrackInfo* picture)
{
    // Set for files that do not grow as well, and before any wait. It is false only for MPEG-2
    // pictures; a file without pictures gets true.
    container.setForceRandomAccessInSeekFlag(!picture || !PictureTrackInfoHandler::isMPEG2(*picture));
    const InputMediaCut_ptr cut = job.cutInfo();
    // Without a cut the in point is 0, and a negative one is raised to 0, so the wait never asks
    // for a time before the start.
    const Rational64 inPoint = cut ? std::max<Rational64>(Core::toRational64(cut->m_inPoint), 0) : 0;
    if (isGrowing(container.getMXFGrowingSourceStatus()))
        container.waitForInPointToBeAvailable(inPoint);
}

void describeAsset(AssetInfo& assetInfo, Op1aReadingObjectsContainer& container, const std::wstring& mediaFile,
                   bool check)
{
    assetInfo.m_containerKind = AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET;
    VANTREL_LOG_INFO(L"Getting metadata in MXFAssetInfoExtractor::ExtractSync.");
    const PartitionMetadata& metadata = container.getMetadata();
    VANTREL_LOG_INFO(L"Finding preface in MXFAssetInfoExtractor::ExtractSync.");
    const Preface& preface = MXFUtilities::getPreface(metadata);
    VANTREL_LOG_INFO(L"Getting MaterialPackage in MXFAssetInfoExtractor::ExtractSync.");
    const MaterialPackage* materialPackage = MXFUtilities::getMaterialPackage(preface);
    KIV_ENFORCE(materialPackage != nullptr, InvalidFormat, L"Material Package not found.");

    // The context holds references to the container, the metadata and the asset, so it must not
    // outlive this call. What the steps find goes straight into the caller's `assetInfo`.
    Context context{container, check, preface, *materialPackage, assetInfo};
    describeTracks(context, mediaFile);
    // Needs the finished track list with its edit rates and track IDs, by which the elements are
    // looked up.
    reconcileSoundWithElements(context);

    VANTREL_LOG_INFO(L"Getting TopLevelSourcePackages in MXFAssetInfoExtractor::ExtractSync.");
    // Must be filled before the next step, which receives it through the context.
    context.topLevelSourcePackages = MXFUtilities::getTopLevelSourcePackages(metadata, preface);
    KIV_ENFORCE(!context.topLevelSourcePackages.empty(), InvalidFormat, L"Top Level Source Package not found.");
    extractNonTrackInfoFromHeaderMetadata(context);
}

/// The reader knows offsets only, and the checks of a description know no file: `runSequence` names it.
AssetInfo_ptr describeFile(const JobDefinition& job, Op1aReadingObjectsContainer& container, const Options& options)
{
    VANTREL_LOG_INFO(L"Starting MXFAssetInfoExtractor::ExtractSync thread.");
    auto assetInfo = std::make_shared<AssetInfo>();
    describeAsset(*assetInfo, container, mediaFileOf(job), options.check);
    // Null for a file without pictures; the refinement is then skipped, and `waitForInPoint` takes
    // the null as it is.
    const PictureTrackInfo_ptr picture = AssetInfoHandler::pictureTrack(*assetInfo, 0);
    if (picture)
        updateSupportedPictureEssenceEncodingToDetailed(*picture);
    VANTREL_LOG_INFO(L"MXFAssetInfoExtractor::ExtractSync header metadata extraction complete.");

    if (const auto* status = container.getMXFGrowingSourceStatus())
        VANTREL_LOG_INFO(L"Current available file size: " << status->availableFileSize() << L" bytes.");
    // Follows the refinement of the picture, whose encoding decides the seek flag.
    if (options.waitForInPoint)
        waitForInPoint(job, container, picture.get());
    container.storeLastPartitionLoadedForOptimization();
    VANTREL_LOG_INFO(L"Exiting MXFAssetInfoExtractor::ExtractSync thread.");
    return assetInfo;
}

} // namespace

AssetInfo_ptr runSequence(const JobDefinition& job, Op1aReadingObjectsContainer& container, const Options& options)
{
    try {
        return describeFile(job, container, options);
    } catch (...) {
        // Has to be called inside the handler, as it rethrows the exception in flight. It does not
        // come back, so this path needs no return value.
        Kiv::Exceptions::rethrowNamingTheFile(container.path());
    }
}

} // namespace Vantrel::Op1a::Extraction
