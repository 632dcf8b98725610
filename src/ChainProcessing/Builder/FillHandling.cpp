/*
 * Gives a chain whose target takes no fillers a source without them: an edit list that supplies
 * fill where the source's tracks have no essence. Once insertFillHandlingProcessor() finds that
 * fill is needed, it settles what the source delivers, cuts each track into clips of fill and
 * source, and works out the mezzanine format in which both reach the chain. An inner session then
 * reads the list, with the outer session as the clips' source. The tracks share one FillTarget, in
 * which an earlier track may leave its label for later ones, so their order matters.
 */
#include "ChainProcessing/Builder/BaseProcessingChainBuilderImpl.h"

#include "ChainProcessing/Builder/ConvertedRange.h"
#include "DataFormats/PictureTracks.h"
#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "EditList/Mezzanine/EditTrackPictureMezzanine.h"
#include "EditList/Mezzanine/EditTrackSoundMezzanine.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Processors/EditList/EditListSourceProcessor.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/UMID.h>

#include <mutex>

namespace Vantrel::ChainProcessing {

namespace {

/// A fixed description as the source of an edit list, which inner chains read through the job's own session. Any
/// thread may ask it.
class AssetInfoToEditSource final : public EditList::IEditSource {
public:
    AssetInfoToEditSource(AssetInfo_const_ptr assetInfo, EditList::EditSourceID id)
        : m_assetInfo(std::move(assetInfo)), m_id(std::move(id))
    {
    }

    AssetInfo_const_ptr extract() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_assetInfo;
    }
    const EditList::EditSourceID& id() const override { return m_id; }

private:
    // Mutable because extract() is const and still has to lock it.
    mutable std::mutex m_mutex;
    const AssetInfo_const_ptr m_assetInfo;
    const EditList::EditSourceID m_id;
};

// The bytes of the material ID, or of a newly made UMID where the description has none. In the
// second case two calls need not agree, so the caller asks once and later reads the ID back from
// the edit source.
EditList::EditSourceID editSourceIDOf(const AssetInfo& source)
{
    if (source.m_materialID)
        return {source.m_materialID->rawBuffer(), source.m_materialID->size()};
    const Core::SharedPtr<Core::UMID> umid = Core::UMID::create();
    return {umid->buffer().ptr(), umid->buffer().size()};
}

// The clip gets a length but no source, and mezzanineProbe() tells such clips from the others by
// isFiller().
EditList::EditClip_ptr fillerClip(const Rational64& length)
{
    auto clip = std::make_shared<EditList::EditClip>();
    clip->setLength(length);
    return clip;
}

/// The clips of one track over the converted range: fill where the track has no essence, the source elsewhere. Every
/// clip lies within the range.
void appendClips(EditList::EditTrack& editTrack, const EssenceTrackInfo& track, std::size_t trackIndex,
                 const EditList::IEditSource_ptr& source, const Rational64& duration, const Core::TimeRange& range)
{
    // Times are in seconds on the source's own timeline. With a duration of 10, a front filler of
    // 2 and an end filler of 1, the range 1 to 10 gives fill of 1, source from 2 of length 7, and
    // fill of 1: together 9, the length of the range.
    const Rational64 start = range.start();
    const Rational64 end = range.end();
    const Rational64& pre = track.m_preFillerLength;
    // A negative duration means that it is unknown. No end filler can be placed then, and the
    // essence is given the length -1 instead of a computed one.
    const bool durationKnown = duration.numerator() >= 0;

    // The smaller of the two ends keeps the fill inside a range that stops within the front
    // filler: with a filler of 5 and the range 1 to 3 it is 2 long, not 4.
    if (start < pre)
        editTrack.appendClip(fillerClip(std::min(pre, end) - start));

    Core::TimeRange essence(pre, durationKnown ? duration - pre - track.m_postFillerLength : Rational64(-1));
    essence.intersect(range);
    // Also empty where the range lies wholly in a filler: the track then still counts as one that mixes fill and
    // source, whose fill must take the source's format. Normalisation removes the empty clip behind a filler.
    auto clip = std::make_shared<EditList::EditClip>();
    clip->setSource(source);
    clip->setSourceTrackIndex(trackIndex);
    // Source time includes the front filler, so behind a filler of 2 the first essence is asked
    // for at 2, not at 0. mezzanineProbe() counts the same way.
    clip->setSourceStartTime(essence.start());
    // Whatever negative length the intersection may yield becomes zero, so the clip never carries
    // one.
    clip->setLength(std::max(essence.length(), Rational64(0)));
    editTrack.appendClip(std::move(clip));

    // Meaningful only with a known duration, which is why the test below asks for that first.
    const Rational64 essenceEnd = duration - track.m_postFillerLength;
    // The later of the two starts matters when the range begins inside the end filler: with
    // essence up to 9 and the range 9.5 to 10, the fill is 0.5 long, not 1.
    if (durationKnown && essenceEnd < end)
        editTrack.appendClip(fillerClip(end - std::max(essenceEnd, start)));
}

// Overwrites the fields that describe coding, samples and layout, and leaves the rest of the
// mezzanine as it was cloned from the source. What is left still refers to the source's format, so
// pictureMezzanine() has to convert colour levels, active area and geometry boxes afterwards.
void takePictureFormat(const PictureTrackInfo& format, PictureTrackInfo& mezzanine)
{
    mezzanine.m_pictureEssenceEncoding = format.m_pictureEssenceEncoding;
    mezzanine.m_signalStandard = format.m_signalStandard;
    mezzanine.m_compressedData = format.m_compressedData;
    mezzanine.m_pixelFormat = format.m_pixelFormat;
    mezzanine.m_cdciData = format.m_cdciData;
    mezzanine.m_rgbaData = format.m_rgbaData;
    mezzanine.m_frameLayout = format.m_frameLayout;
    mezzanine.m_sampledTopness = format.m_sampledTopness;
    Processors::copyRectangles(format, mezzanine);
    mezzanine.m_codingEquations = format.m_codingEquations;
    mezzanine.m_colorPrimaries = format.m_colorPrimaries;
    mezzanine.m_alphaSampleDepth = format.m_alphaSampleDepth;
    mezzanine.m_alphaTransparency = format.m_alphaTransparency;
    mezzanine.m_alphaPremultiplied = format.m_alphaPremultiplied;
}

/// What the labels and presets of the outer target ask of the tracks that are filled.
struct FillTarget {
    // Starts as the target's own label. If that is empty, the first picture track that needs a
    // mezzanine writes the label computed from its format here; later tracks and the inner target
    // then use it.
    std::wstring pictureLabel;
    // Filled in by the first sound track in the same way.
    std::wstring soundLabel;
    // Null without presets, otherwise a pointer into them, not a copy. It and the labels must stay
    // declared before the next member, whose initializer reads them.
    const PresetsAndOverrides::TrackParameters* parameters = nullptr;
    /// The target asks nothing of the pictures: they keep their coding, and the fill takes it.
    bool keepsPictureCoding = pictureLabel.empty() && parameters == nullptr;
};

// Clones the source's picture and lays the format computed for the edit track over it.
EssenceTrackInfo_ptr pictureMezzanine(const EssenceTrackInfo& track, const EditList::EditTrack& editTrack,
                                      FillTarget& target)
{
    // A compound track gets here as well; one that the cast does not yield as a picture is
    // refused, since the fill could not stand in for its sound.
    const PictureTrackInfo* picture = qv_track_cast<PictureTrackInfo>(&track);
    KIV_ENFORCE(picture != nullptr, OperationNotAllowed,
                L"Couldn't handle filler on a compound track that carries both picture and sound.");
    // Needed even if the pictures keep their coding, because the inner target takes its label from
    // here. keepsPictureCoding was settled when the struct was initialised, so filling in the
    // label does not change it.
    if (target.pictureLabel.empty())
        target.pictureLabel = EncodingFormatInterpreter::computeEncodingLabel(*picture);
    // A label computed from the source need not describe it to the last field (a field order, a rectangle), and a
    // source that differs from it would be decoded into an uncompressed mezzanine, which the target would then have
    // to take as it is. The fill is coded into the source's own format instead, and the source passes through.
    const EditList::EditTrackPictureMezzanine mezzanineFormat =
        target.keepsPictureCoding
            ? EditList::EditTrackPictureMezzanine(editTrack)
            : EditList::EditTrackPictureMezzanine(editTrack, target.pictureLabel.c_str(), target.parameters);
    PictureTrackInfo_ptr mezzanine = picture->clone();
    // ID and edit rate come from the track itself, which need not be the object that the cast
    // returned.
    mezzanine->m_trackID = track.m_trackID;
    mezzanine->m_editRate = track.m_editRate;
    takePictureFormat(*mezzanineFormat.format(), *mezzanine);
    // These three compare the source with the mezzanine, so they have to follow
    // takePictureFormat(): before it, the clone would still show the source's own format on both
    // sides.
    PictureTrackInfoHandler::transformColorLevels(*picture, *mezzanine);
    PictureTrackInfoHandler::transformActiveAreaRectangle(*picture, *mezzanine);
    PictureTrackInfoHandler::transformGeometryBoxes(*picture, *mezzanine, true);
    return mezzanine;
}

EssenceTrackInfo_ptr soundMezzanine(const EssenceTrackInfo& track, const EditList::EditTrack& editTrack,
                                    FillTarget& target)
{
    // A cast to a reference: a track that is no SoundTrackInfo ends in std::bad_cast, not in a
    // null pointer.
    const auto& sound = dynamic_cast<const SoundTrackInfo&>(track);
    if (target.soundLabel.empty())
        target.soundLabel = EncodingFormatInterpreter::computeEncodingLabel(sound);
    const SoundTrackInfo_ptr format =
        EditList::EditTrackSoundMezzanine(editTrack, target.soundLabel.c_str(), target.parameters).format();
    // The fill has to match the source channel for channel. If the label or the presets turn a
    // track of one channel into a format of two, the job stops here.
    KIV_ENFORCE(format->m_channelsCount == sound.m_channelsCount, OperationNotAllowed,
                L"Couldn't handle filler on a sound track as computed mezzanine format has different number of "
                L"channels than the source sound track.");
    // Fields not assigned below keep the source's values, among them the channel count that was
    // just compared.
    SoundTrackInfo_ptr mezzanine = sound.clone();
    mezzanine->m_soundEssenceEncoding = format->m_soundEssenceEncoding;
    mezzanine->m_soundEssenceWrapping = format->m_soundEssenceWrapping;
    mezzanine->m_audioSamplingRate = format->m_audioSamplingRate;
    mezzanine->m_quantizationBits = format->m_quantizationBits;
    mezzanine->m_waveData = format->m_waveData;
    mezzanine->m_mpegAudioData = format->m_mpegAudioData;
    return mezzanine;
}

/// The edit track from which a mezzanine is computed. A range that lies wholly in a filler leaves no clip of the
/// source on the track, and then the source's format, as a clip of one edit unit at its essence, decides.
EditList::EditTrack_const_ptr mezzanineProbe(const EditList::EditTrack_const_ptr& editTrack,
                                             const EditList::IEditSource_ptr& source, const EssenceTrackInfo& track,
                                             std::size_t trackIndex)
{
    for (std::size_t index = 0; index < editTrack->clipsCount(); ++index) {
        // The length is tested too because appendClips() adds a source clip even when no essence
        // falls into the range, and that clip is empty.
        if (!editTrack->clip(index)->isFiller() && editTrack->clip(index)->length() > 0)
            return editTrack;
    }
    // A separate track, so that the one in the edit list keeps its fill.
    auto probe = std::make_shared<EditList::EditTrack>();
    probe->setTrackID(editTrack->trackID());
    probe->setEditRate(editTrack->editRate());
    auto clip = std::make_shared<EditList::EditClip>();
    clip->setSource(source);
    clip->setSourceTrackIndex(trackIndex);
    clip->setSourceStartTime(track.m_preFillerLength);
    // At an edit rate of 25 this is 1/25 s, starting where the front filler ends.
    clip->setLength(Core::convertUnitsToSeconds(1, track.m_editRate));
    probe->appendClip(std::move(clip));
    return probe;
}

/// What a track carries once filled. `kindSupported` says whether the target takes its kind at all.
EssenceTrackInfo_ptr fillMezzanineTrack(const EssenceTrackInfo& track, const EditList::EditTrack& editTrack,
                                        std::size_t clipsCount, FillTarget& target, bool kindSupported, bool hasPresets)
{
    const TrackInfo::TrackType kind = track.m_trackType;
    // Presets alone count as a target format for sound, but not for pictures, which need a label.
    // A label left by an earlier track counts as well.
    const bool hasTargetFormat = [&] {
        switch (kind) {
        case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        case TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND: return !target.pictureLabel.empty();
        case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: return !target.soundLabel.empty() || hasPresets;
        default: return false;
        }
    }();

    EssenceTrackInfo_ptr mezzanine;
    // appendClips() always adds one source clip, so a count of 1 means that the track has no fill.
    // Such a track keeps its format unless the target has one for its kind. A kind the target does
    // not take is never given a mezzanine format, since its track needs none.
    if (!kindSupported || (clipsCount == 1 && !hasTargetFormat)) {
        mezzanine = track.clone();
    } else {
        switch (kind) {
        case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        case TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND: mezzanine = pictureMezzanine(track, editTrack, target); break;
        case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: mezzanine = soundMezzanine(track, editTrack, target); break;
        case TrackInfo::ASSETINFO_TRACKTYPE_DATA: mezzanine = track.clone(); break;
        default: KIV_THROW(InvalidFormat, L"Unsupported track type.");
        }
    }
    // The fill is now made of clips, so lengths left here would announce the same filler a second
    // time.
    mezzanine->m_essencePreCharge = Rational64(0);
    mezzanine->m_framePreCharge = Rational64(0);
    mezzanine->m_preFillerLength = Rational64(0);
    mezzanine->m_postFillerLength = Rational64(0);
    return mezzanine;
}

} // namespace

// The early returns leave the source processor as it is. Otherwise the steps depend on each other:
// the source's output is settled before tracks are described, and the labels are complete only
// after the last track.
void BaseProcessingChainBuilderImpl::insertFillHandlingProcessor()
{
    if (targetSupportsFillers())
        return;

    const Rational32 editRate = AssetInfoHandler::computeEditRate(*m_sourceAssetInfo);
    // The rate converts the start of the range into timecode units further down, so it has to be
    // positive.
    KIV_ENFORCE(editRate > 0, InvalidFormat, L"Asset Info having zero Edit Rate is not supported.");
    const Core::TimeRange range = convertedRange(*m_sourceAssetInfo, mediaSession().inputCut());
    if (m_sourceAssetInfo->m_tracks.empty() || !needsFill(*m_sourceAssetInfo, range))
        return;

    AssetInfo_const_ptr source = settleSourceOutput(editRate);
    auto editSource = std::make_shared<AssetInfoToEditSource>(source, editSourceIDOf(*source));

    auto mezzanine = std::make_shared<AssetInfo>();
    mezzanine->m_sourceInfo = source->m_sourceInfo;
    mezzanine->m_materialID = source->m_materialID;
    mezzanine->m_materialName = source->m_materialName;
    mezzanine->m_mediaContainer = source->m_mediaContainer;
    mezzanine->m_mediaContainerGUID = source->m_mediaContainerGUID;
    mezzanine->m_multiChannelAudioInfo = source->m_multiChannelAudioInfo;
    mezzanine->m_duration = range.length();
    // The timecode moves along with a cut: a range that starts at 2 s, at a rate of 25, adds 50
    // units.
    mezzanine->m_startTimecode = source->m_startTimecode + Core::convertSecondsToUnits(range.start(), editRate);

    FillTarget target{targetAsset().videoTemplate(), targetAsset().audioTemplate(),
                      targetPresets() ? &targetPresets()->m_trackParameters : nullptr};
    auto editList = std::make_shared<EditList::EditListInfo>();
    for (std::size_t index = 0; index < source->m_tracks.size(); ++index) {
        const EssenceTrackInfo& track = *source->m_tracks[index];
        auto editTrack = std::make_shared<EditList::EditTrack>();
        editTrack->setTrackID(track.m_trackID);
        editTrack->setEditRate(track.m_editRate);
        appendClips(*editTrack, track, index, editSource, source->m_duration, range);
        // The clips are counted here, before normalize(), because the empty source clip must still
        // be there to tell a track wholly in filler from one without fill.
        mezzanine->m_tracks.push_back(
            fillMezzanineTrack(track, *mezzanineProbe(editTrack, editSource, track, index), editTrack->clipsCount(),
                               target, targetTrackKindSupported(track.m_trackType), targetPresets() != nullptr));
        editList->appendTrack(std::move(editTrack));
    }
    editList->normalize();

    JobDefinition innerJob;
    auto innerTarget = Core::makeShared<FileBasedAsset>();
    // Read only after the loop, as the tracks may have filled in labels that the target left
    // empty.
    innerTarget->videoTemplate(target.pictureLabel.c_str());
    innerTarget->audioTemplate(target.soundLabel.c_str());
    auto session = Core::makeShared<EditList::EditListMediaSession>(innerJob);
    session->jobDefinition().setTargetMediaAsset(IMediaAsset_ptr(innerTarget));

    EditList::EditListReadingObjectsContainer& container = session->getContainer();
    // Agrees with the mezzanine, whose filler lengths were all set to zero.
    container.setSourceHasFillersOverride(false);
    container.setEditListInfo(editList);
    container.setMezzanineFormat(mezzanine);
    // Registered under the ID that the clips' source reports; this is how the inner session finds
    // its way back to the job's own session.
    container.sourceSessionManager().setExternalSourceSession(editSource->id(), &mediaSession());

    auto processor = std::make_shared<Processors::EditList::EditListSourceProcessor>(
        makeNameForChainMember(L"FillInsert_EditListSourceProcessor").c_str(), *session);
    // The processor was given the session by reference, so the builder holds on to it.
    m_fillEditListSession = session;
    // Replaced last, because settleSourceOutput() still works on the previous processor, and an
    // exception on the way leaves that one in place.
    m_sourceProcessor = std::move(processor);
}

// Returns the description of what the source will really deliver. A source without several
// capabilities has nothing to choose, so its asset info already says it.
AssetInfo_const_ptr BaseProcessingChainBuilderImpl::settleSourceOutput(const Rational32& editRate)
{
    Processors::SourcePushProcessor& source = *m_sourceProcessor;
    if (!source.supportsMultiCapabilities())
        return m_sourceAssetInfo;

    if (const Processors::PreloadControl* preload = source.preloadControl()) {
        // The preload runs before the outputs are defined, so one that waits for output targets
        // could not be completed here.
        KIV_ENFORCE(!preload->preloadNeedsOutputTargets(), InvalidState,
                    L"SourcePushProcessor requiring preload with output targets is not supported.");
        // Drives the source by hand, since no chain is running yet, until its preload is complete.
        while (!preload->isPreloaded())
            source.processorControl().nextIteration();
    }
    defineSourcePictureOutput(source);
    defineSourceSoundOutput(source, editRate);

    const AssetInfo_ptr settled = m_sourceAssetInfo->clone();
    const Processors::PushOutput& output = source.pushOutput();
    // Bounded by both counts: with three tracks described and two delivered, the third keeps its
    // description from the asset info.
    for (std::size_t index = 0; index < output.trackCount() && index < settled->m_tracks.size(); ++index)
        settled->m_tracks[index] = output.trackInfo(index)->clone();
    return settled;
}

} // namespace Vantrel::ChainProcessing
