/*
 * Works out one common format per track of an edit list and gathers them as one asset, each format
 * at the same index as its track. Without a target, a track is described from its own clips and
 * keeps its own edit rate. With a target, the formats are chosen towards it, one edit rate is
 * computed for all tracks, and data tracks that cannot follow it are erased from the caller's edit
 * list as well. The asset's duration comes from the track lengths.
 */
#include "EditList/Mezzanine/EditListInfoMezzanine.h"

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "EditList/Mezzanine/EditTrackPictureMezzanine.h"
#include "EditList/Mezzanine/EditTrackSoundMezzanine.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "PresetsAndOverrides/Parameters.h"

#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::EditList {

namespace {

using Rational64 = MXF::SDK::Templates::Rational<long long>;

/// The kind of the first clip's source track that a clip describes; unknown for a track of fillers.
TrackInfo::TrackType kindOf(const EditTrack& track)
{
    // The first clip that is not a filler decides for the whole track; later clips are not looked
    // at here.
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        const EssenceTrackInfo_const_ptr source = clip.sourceEssenceTrack();
        return source ? source->m_trackType : TrackInfo::ASSETINFO_TRACKTYPE_UNKNOWN;
    }
    return TrackInfo::ASSETINFO_TRACKTYPE_UNKNOWN;
}

bool hasOnlyFillers(const EditTrack& track)
{
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        if (!track.clip(i)->isFiller())
            return false;
    }
    return true;
}

void requireClips(const EditTrack& track)
{
    KIV_ENFORCE(track.clipsCount() > 0, InvalidElement, L"EditTrack without clips is not supported.");
}

/// The length of the shortest track; tracks without length before the first with one do not count.
void addToDuration(Rational64& duration, const Rational64& trackLength)
{
    // -1 stands for no length found yet. Lengths 0, 10 and 8 leave it at -1, then give 10, then 8;
    // if no track has a length, -1 remains.
    const Rational64 undefined{-1, 1};
    if (duration == undefined) {
        if (trackLength > 0)
            duration = trackLength;
    } else if (trackLength < duration) {
        duration = trackLength;
    }
}

// Gives a format computed from source media its place in the composition, overwriting the ID and
// rate it brought along.
void describeAsTrack(EssenceTrackInfo& format, const EditTrack& track, const Rational32& editRate)
{
    format.m_trackID = track.trackID();
    format.m_editRate = editRate;
    format.m_framePreCharge = Rational64(0);
}

} // namespace

class EditListInfoMezzanine::Impl {
public:
    explicit Impl(const EditListInfo& editList)
    {
        m_assetInfo->m_containerKind = AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET;
        m_assetInfo->m_startTimecode = editList.startTimeCode();
    }

    /// `index` is the track's in the edit list, for messages.
    EssenceTrackInfo_ptr computeMezzanine(const EditTrack& track, std::size_t index, const IMediaAsset* target,
                                          const PresetsAndOverrides::TrackParameters* parameters);
    // Null means that the track is to be dropped, which happens only with a target.
    DataTrackInfo_ptr computeDataTrackMezzanine(const EditTrack& track, const IMediaAsset* target) const;

    AssetInfo_ptr m_assetInfo = std::make_shared<AssetInfo>();
    // Filled while the tracks are walked from last to first, so the rules stand in reverse track
    // order; sound and data tracks add none.
    std::vector<IEditSourceOverrideRule_ptr> m_sourceOverrideRules;
};

EssenceTrackInfo_ptr
EditListInfoMezzanine::Impl::computeMezzanine(const EditTrack& track, std::size_t index, const IMediaAsset* target,
                                              const PresetsAndOverrides::TrackParameters* parameters)
{
    const TrackInfo::TrackType kind = kindOf(track);
    switch (kind) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE: {
        if (!target)
            return EditTrackPictureMezzanine(track).format()->clone();
        const EditTrackPictureMezzanine picture(track, target->videoTemplate(), parameters);
        if (IEditSourceOverrideRule_ptr rule = picture.sourceOverrideRule())
            m_sourceOverrideRules.push_back(std::move(rule));
        // A copy, as the track gets its place and rate here and the rule keeps the target it was given.
        return picture.format()->clone();
    }
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
        if (!target)
            return EditTrackSoundMezzanine(track).format();
        return EditTrackSoundMezzanine(track, target->audioTemplate(), parameters).format();
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA: return computeDataTrackMezzanine(track, target);
    default:
        // Unknown also results when the deciding clip has no source track, so the longer message
        // is kept for tracks that hold fillers alone.
        KIV_THROW(InvalidFormat, L"Unsupported EditTrack track type "
                                     << static_cast<int>(kind)
                                     << (kind == TrackInfo::ASSETINFO_TRACKTYPE_UNKNOWN && hasOnlyFillers(track)
                                             ? KIV_TEXT(L": " << editTrackName(track, index)
                                                              << L" holds fillers alone, and a track's kind of "
                                                                 L"essence is known only from its clips.")
                                             : std::wstring(L".")));
    }
}

DataTrackInfo_ptr EditListInfoMezzanine::Impl::computeDataTrackMezzanine(const EditTrack& track,
                                                                         const IMediaAsset* target) const
{
    auto mezzanine = std::make_shared<DataTrackInfo>();
    mezzanine->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN;
    mezzanine->m_dataEssenceEncoding = DataTrackInfo::ASSETINFO_DATAESSENCEENCODING_UNKNOWN;
    // Zero means that no clip has set a rate yet, as unknown does for the family and the encoding.
    mezzanine->m_editRate = Rational32(0);
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        // Null both for a clip without a source track and for one whose track is not data; either
        // ends the whole computation.
        const auto data = std::dynamic_pointer_cast<const DataTrackInfo>(clip.sourceEssenceTrack());
        if (!data)
            KIV_THROW(InvalidFormat, L"Failed to query source DataTrackInfo from clip " << i << L".");

        // Unknown on the mezzanine accepts the first value. After that each clip must match it, so
        // a clip of unknown family behind one of a known family is refused too.
        KIV_ENFORCE(
            mezzanine->m_dataEssenceEncodingFamily == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN ||
                mezzanine->m_dataEssenceEncodingFamily == data->m_dataEssenceEncodingFamily,
            InvalidFormat, L"Mixing EditClips having different data essence encoding families is not supported.");
        mezzanine->m_dataEssenceEncodingFamily = data->m_dataEssenceEncodingFamily;
        KIV_ENFORCE(mezzanine->m_dataEssenceEncoding == DataTrackInfo::ASSETINFO_DATAESSENCEENCODING_UNKNOWN ||
                        mezzanine->m_dataEssenceEncoding == data->m_dataEssenceEncoding,
                    InvalidFormat, L"Mixing EditClips having different data essence encodings is not supported.");
        mezzanine->m_dataEssenceEncoding = data->m_dataEssenceEncoding;

        // Mixed rates cost only this track, where mixed encodings throw. With clips at 25, 25 and
        // 30 the third returns null. Without a target the check is skipped, and the constructor
        // then puts the track's own rate in place of the last clip's.
        if (target && mezzanine->m_editRate != Rational32(0) && mezzanine->m_editRate != data->m_editRate) {
            VANTREL_LOG_WARN(L"Mixing EditClips having different edit rates is not supported. Discarding data track "
                             L"from the output.");
            return nullptr;
        }
        mezzanine->m_editRate = data->m_editRate;
        mezzanine->m_sampleRate = data->m_sampleRate;
    }
    return mezzanine;
}

EditListInfoMezzanine::EditListInfoMezzanine(const EditListInfo& editList) : m_impl(std::make_unique<Impl>(editList))
{
    AssetInfo& asset = *m_impl->m_assetInfo;
    for (std::size_t i = 0; i < editList.tracksCount(); ++i) {
        requireClips(*editList.track(i));
        // A data track yields null only with a target, so no track is dropped here and the index
        // of a format stays that of its track.
        asset.m_tracks.push_back(m_impl->computeMezzanine(*editList.track(i), i, nullptr, nullptr));
    }
    Rational64 duration{-1, 1};
    for (std::size_t i = 0; i < editList.tracksCount(); ++i) {
        const EditTrack& track = *editList.track(i);
        addToDuration(duration, track.length());
        describeAsTrack(*asset.m_tracks[i], track, track.editRate());
    }
    asset.m_duration = duration;
}

EditListInfoMezzanine::EditListInfoMezzanine(EditListInfo& editList, const IMediaAsset& target)
    : m_impl(std::make_unique<Impl>(editList))
{
    // Stays at its defaults for a target that is not file based or carries no presets.
    PresetsAndOverrides::TrackParameters parameters;
    if (const auto* file = dynamic_cast<const FileBasedAsset*>(&target)) {
        if (const auto presets = PresetsAndOverrides::DocumentParser::presetsOf(*file))
            parameters = presets->m_trackParameters;
    }

    AssetInfo& asset = *m_impl->m_assetInfo;
    asset.m_tracks.reserve(editList.tracksCount());
    // Walking backwards, erasing track i moves only tracks already handled, and inserting at the
    // front restores the order. With track 1 of 0, 1 and 2 dropped, both lists end as 0 and 2, and
    // i is still the caller's index in messages.
    for (std::size_t i = editList.tracksCount(); i-- > 0;) {
        requireClips(*editList.track(i));
        if (EssenceTrackInfo_ptr format = m_impl->computeMezzanine(*editList.track(i), i, &target, &parameters))
            asset.m_tracks.insert(asset.m_tracks.begin(), std::move(format));
        else
            editList.eraseTrack(i);
    }

    // Needs the formats with the rates they were computed with, so it comes before describeAsTrack
    // overwrites them.
    const Rational32 rate = AssetInfoHandler::computeEditRate(asset);
    KIV_ENFORCE(rate > 0, InvalidFormat, L"Computed edit list mezzanine format edit rate is zero.");

    Rational64 duration{-1, 1};
    for (std::size_t i = editList.tracksCount(); i-- > 0;) {
        const EditTrack& track = *editList.track(i);
        EssenceTrackInfo& format = *asset.m_tracks[i];
        // The format still has the rate of its clips here. A data track at 30 in a composition at
        // 25 goes, while picture and sound tracks are given the common rate below.
        if (format.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_DATA && format.m_editRate != rate) {
            VANTREL_LOG_WARN(L"Composition data track's source edit rate "
                             << format.m_editRate << L" doesn't match target required edit rate " << rate
                             << L". Discarding data track from the output.");
            // Both lists lose the entry together, or the remaining indexes would pair formats with
            // the wrong tracks.
            asset.m_tracks.erase(asset.m_tracks.begin() + static_cast<std::ptrdiff_t>(i));
            editList.eraseTrack(i);
            continue;
        }
        // Reached only by tracks that stay, so a discarded one cannot shorten the asset.
        addToDuration(duration, track.length());
        describeAsTrack(format, track, rate);
    }
    asset.m_duration = duration;
}

EditListInfoMezzanine::~EditListInfoMezzanine() = default;

AssetInfo_ptr EditListInfoMezzanine::assetInfo() const
{
    return m_impl->m_assetInfo;
}

const std::vector<IEditSourceOverrideRule_ptr>& EditListInfoMezzanine::sourceOverrideRules() const
{
    return m_impl->m_sourceOverrideRules;
}

} // namespace Vantrel::EditList
