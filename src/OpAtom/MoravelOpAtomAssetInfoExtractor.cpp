/*
 * Builds the description of an OpAtom clip from the job's input asset and its MXF atom files, one
 * track per file. With a meta file path, the AAF gives the structure and the atoms complete it;
 * without one, the first atom gives the clip and the tracks that its master mob refers to are
 * gathered from all the files. Either way the tracks are then linked to the files through the
 * session's reading container, and AssetInfoHandler::fix runs last. Where an AAF gave the
 * structure, the starts of the linked tracks are also compared with those of the atoms.
 */
#include "OpAtom/MoravelOpAtomAssetInfoExtractor.h"

#include "AAF/AAFAssetInfoExtractor.h"
#include "AAF/MoravelCommonUtils.h"
#include "Core/TimeUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"
#include "OpAtom/MoravelOpAtomEssenceReader.h"
#include "OpAtom/MoravelReadingObjectsContainer.h"
#include "OpAtom/OpAtomTrackLinking.h"
#include "Utilities/QVPathUtils.h"

#include <Vantrel/FileBasedAsset.h>

#include <map>
#include <numeric>

namespace Vantrel::OpAtom {

namespace Moravel = Moravel14::Zuvo::Generic;
using Utilities::QVPathUtils;

namespace {

// Refuses a job without a usable input before any file is opened. The cast gives null both for
// another kind of asset and for no asset at all, so the one check covers both. The reference
// points into the session's job definition and must not outlive it.
const FileBasedAsset& inputOf(const MediaSessionInternal& session)
{
    const auto* fileBasedAsset = dynamic_cast<const FileBasedAsset*>(session.jobDefinition().inputAsset());
    KIV_ENFORCE(fileBasedAsset != nullptr, OperationNotAllowed,
                L"MoravelOpAtomAssetInfoExtractor requires a FileBasedAsset as input.");
    KIV_ENFORCE(fileBasedAsset->assetKind() == FileBasedAsset::ZUVO_MASTER_CLIP_MEDIA_ASSET, InvalidFormat,
                L"The media asset is not from OpAtom type");
    return *fileBasedAsset;
}

// Collects the sound tracks in track order, without owning them: the pointers hold only while the
// asset info keeps its tracks. The tracks stay writable although the asset info is const, which is
// how reconcileChannelData can put labels back.
std::vector<SoundTrackInfo*> soundTracksOf(const AssetInfo& assetInfo)
{
    std::vector<SoundTrackInfo*> sounds;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (auto* sound = dynamic_cast<SoundTrackInfo*>(track.get()))
            sounds.push_back(sound);
    }
    return sounds;
}

} // namespace

class MoravelOpAtomAssetInfoExtractor::Impl {
public:
    // A null and an empty meta file path both lead to the branch that uses the atoms alone. The
    // start check belongs to the AAF branch only, since in the other one the description comes
    // from the atoms themselves.
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag)
    {
        const FileBasedAsset& asset = inputOf(session);
        AssetInfo_ptr assetInfo;
        if (const wchar_t* metaFilePath = asset.metaFilePath(); metaFilePath && *metaFilePath) {
            VANTREL_LOG_INFO(L"Meta file path provided in input FileBasedAsset. Extracting structural information "
                             L"from AAF and then completing with the mxf atom data.");
            assetInfo = describeFromAAF(session, extractionFlag);
            KIV_ENFORCE(assetInfo != nullptr, IOError, L"AAFAssetInfoExtractor returned NULL asset info.");
            commonExtract(*assetInfo, session, asset);
            // Must follow commonExtract: the check goes by the media file of each track and skips
            // a track that has none.
            refuseStartsThatTheAtomsDoNotShare(*assetInfo, MoravelReadingObjectsContainer::of(session));
        } else {
            VANTREL_LOG_INFO(L"No meta file path provided in input FileBasedAsset. Extracting structural information "
                             L"exclusively from the mxf atom data.");
            assetInfo = setupAssetInfoFromAtomFiles(session, asset);
            commonExtract(*assetInfo, session, asset);
        }
        AssetInfoHandler::fix(*assetInfo, extractionFlag);
        return assetInfo;
    }

    /// Completes the description that an AAF gave.
    void extract(const MediaSessionInternal& session, AssetInfo& assetInfo)
    {
        commonExtract(assetInfo, session, inputOf(session));
        refuseStartsThatTheAtomsDoNotShare(assetInfo, MoravelReadingObjectsContainer::of(session));
        AssetInfoHandler::fix(assetInfo, false);
    }

    // Describes both the AAF and, where there is none, the single atom files, so an event notifier
    // set on it serves both ways.
    AAF::AAFAssetInfoExtractor m_aafExtractor;
    bool m_allowUnlinkedTracks = false;

private:
    AssetInfo_ptr describeFromAAF(const MediaSessionInternal& session, bool extractionFlag)
    {
        return m_aafExtractor.extract(session, extractionFlag);
    }

    /// An atom file holds the mobs of its clip as an AAF does, with its own track alone.
    AssetInfo_ptr describeAtomFile(const Moravel::ContainerIF& container)
    {
        constexpr bool checkOnly = false;
        return m_aafExtractor.extract(container, checkOnly);
    }

    /// The tracks are those of the first file's master mob that some file carries, in its order.
    AssetInfo_ptr setupAssetInfoFromAtomFiles(const MediaSessionInternal& session, const FileBasedAsset& mediaAsset)
    {
        MoravelReadingObjectsContainer& container = MoravelReadingObjectsContainer::of(session);
        // Without this check an empty list would leave the pointer to the first container null
        // when its master mob is read after the loop.
        KIV_ENFORCE(mediaAsset.mediaFilePathsCount() > 0, IOError,
                    L"Attempting to extract AssetInfo from FileBasedAsset without specifying any media file path.");

        AssetInfo_ptr result;
        Moravel::ContainerIF* first = nullptr;
        // Keyed by package so that the order of the files does not matter. If two files describe
        // the same package, the later one replaces the earlier.
        std::map<MXF::SDK::Types::UMID32, EssenceTrackInfo_ptr> tracksByPackage;
        for (std::size_t index = 0; index < mediaAsset.mediaFilePathsCount(); ++index) {
            const wchar_t* mediaFilePath = mediaAsset.mediaFilePath(index);
            const std::wstring path = QVPathUtils::decodeIfFileURL(mediaFilePath);
            Moravel::ContainerIF* opened = nullptr;
            AssetInfo_ptr described;
            try {
                opened = container.getMediaContainer(path);
                described = describeAtomFile(*opened);
            } catch (...) {
                Kiv::Exceptions::rethrowNamingTheFile(path);
            }
            if (!result) {
                // The clip's own fields come from the first file. It is cloned because the track
                // list is emptied here, while the description's single track is still counted and
                // stored below.
                result = described->clone();
                result->m_tracks.clear();
                first = opened;
            }
            if (described->m_tracks.size() != 1)
                KIV_THROW(InvalidFormat, L"Expecting exactly one essence track per each Zuvo OpAtom mxf file. Loaded "
                                             << described->m_tracks.size() << L" tracks from " << mediaFilePath
                                             << L" atom file.");
            tracksByPackage[described->m_tracks.front()->m_packageUID] = described->m_tracks.front();
        }

        const Moravel::MasterMobIF& masterMob = AAF::getMasterMob(*first);
        const Rational32 editRate = masterMob.GetEditRate();
        // The master mob decides the order and the choice of tracks. If it refers to A, B and C
        // and the files hold C and A, the result has A and then C; a file whose package it does
        // not refer to adds no track.
        for (const Moravel::MobID& id : masterMob.GetReferencedMobIDs()) {
            if (const auto found = tracksByPackage.find(id.umid()); found != tracksByPackage.end()) {
                // The master mob's edit rate replaces the one found in the atom, so that all
                // tracks of the clip count in the same units.
                found->second->m_editRate = editRate;
                result->m_tracks.push_back(found->second);
            }
        }
        return result;
    }

    /// A reader finds each track in its atom by how much later the clip's timecode is than that of the atom's own
    /// master clip, and takes it as 0 where the track names no physical source: the clip that the AAF describes must
    /// start just as much later in the atom, or another part of the atom would be played in its place, as where the
    /// slots of a master mob have different origins, or an AAF that links the atoms without their tapes starts a clip
    /// later than they do. An atom that cannot be described alone is read as before.
    static void refuseStartsThatTheAtomsDoNotShare(const AssetInfo& assetInfo,
                                                   MoravelReadingObjectsContainer& container)
    {
        for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
            if (track->m_mediaFile.empty())
                continue;
            AssetInfo_ptr atom;
            try {
                // A separate extractor is used, as this function is static and has no access to
                // the member; a notifier set on the member does not see this work.
                atom = AAF::AAFAssetInfoExtractor().extract(*container.getMediaContainer(track->m_mediaFile), false);
            } catch (const Exceptions::BaseException& failure) {
                VANTREL_LOG_WARN(L"The atom '" << track->m_mediaFile << L"' could not be described alone, so that "
                                               << L"where it starts its track is not checked: " << failure.message());
                continue;
            }
            if (atom->m_tracks.size() != 1)
                continue;
            const EssenceTrackInfo& own = *atom->m_tracks.front();
            // Both differences say how far into its material a track starts once leading filler is
            // taken off. With a pre-charge of 4 s and filler of 1 s for the clip, and 1 s and none
            // for the atom, the clip starts 3 - 1 = 2 s later.
            const Rational64 later = (track->m_essencePreCharge - track->m_preFillerLength) -
                                     (own.m_essencePreCharge - own.m_preFillerLength);
            // This is the shift that a reader will work out from the timecodes. In the example
            // above the clip passes if its start offset is 2 s later than the atom's; with equal
            // offsets, or without a physical source, the shift is 0 and the clip is refused.
            const Rational64 found = track->m_physicalSourceTrackIDs.empty()
                                         ? Rational64(0)
                                         : startOffsetOf(assetInfo) - startOffsetOf(*atom);
            // No tolerance is applied: a difference smaller than one edit unit is refused too.
            if (later == found)
                continue;
            // Only the message needs edit units; at 25 units per second, 2 s is shown as 50.
            const auto units = [&](const Rational64& seconds) {
                return Core::convertSecondsToUnits(seconds, track->m_editRate);
            };
            KIV_THROW(NotImplemented, L"The master clip of the AAF starts its track with ID "
                                          << track->m_trackID << L" " << units(later)
                                          << L" edit units later in the atom '" << track->m_mediaFile
                                          << L"' than the atom's own master clip does, and its timecode is "
                                          << units(found)
                                          << L" edit units later than the atom's: a track is found in its atom by "
                                             L"the timecode that a physical source gives, so that the clip is "
                                             L"refused rather than played from another edit unit.");
        }
    }

    // Shared by all ways of extraction. The edit rate is computed only to refuse a clip without a
    // positive one before its atoms are linked.
    void commonExtract(AssetInfo& assetInfo, const MediaSessionInternal& session, const FileBasedAsset& asset)
    {
        MoravelReadingObjectsContainer& container = MoravelReadingObjectsContainer::of(session);
        const Rational32 editRate = AssetInfoHandler::computeEditRate(assetInfo);
        KIV_ENFORCE(editRate > 0, InvalidFormat, L"Failed to determine container edit rate.");
        // One incomplete atom makes the duration of the whole clip -1, whatever was described
        // before. A negative duration is accepted in that case alone; with complete atoms it is an
        // error.
        if (!fillTrackInfos(assetInfo, asset, container))
            assetInfo.m_duration = -1;
        else
            KIV_ENFORCE(assetInfo.m_duration >= 0, InvalidValue,
                        L"We support negative duration only with incomplete OpAtom.");
    }

    /// Whether every atom file is complete.
    bool fillTrackInfos(AssetInfo& assetInfo, const FileBasedAsset& asset, MoravelReadingObjectsContainer& container)
    {
        // Holds the indices of the tracks that still lack an atom: 0, 1 and 2 for three tracks.
        // Linking works on this list, and what is left after the last file is checked below.
        UnlinkedTracks unlinked(assetInfo.m_tracks.size());
        std::iota(unlinked.begin(), unlinked.end(), 0);

        // Only the atom files may give the labels again.
        const std::shared_ptr<MultiChannelAudioInfo> savedMultiChannelAudio =
            std::exchange(assetInfo.m_multiChannelAudioInfo, nullptr);
        // One entry per sound track, in track order, so that the labels can be matched by position
        // after linking.
        std::vector<std::vector<SoundChannelData>> savedChannelData;
        for (const SoundTrackInfo* sound : soundTracksOf(assetInfo))
            savedChannelData.push_back(sound->m_channelData);

        bool complete = true;
        for (std::size_t index = 0; index < asset.mediaFilePathsCount(); ++index) {
            const std::wstring path = QVPathUtils::decodeIfFileURL(asset.mediaFilePath(index));
            try {
                // The call stands left of the && on purpose: the other way round, the first
                // incomplete atom would stop all later files from being linked.
                complete = linkMediaTrack(container, path, unlinked, assetInfo) && complete;
            } catch (...) {
                // The atoms' layer knows offsets only, and a clip has several atoms.
                Kiv::Exceptions::rethrowNamingTheFile(path);
            }
        }

        // The pointer was emptied before the loop, so a value found here came from linking the
        // atoms. That value wins, even where it differs, and the saved one is only a fallback. The
        // comparison is of the contents, not of the pointers.
        if (savedMultiChannelAudio) {
            if (!assetInfo.m_multiChannelAudioInfo) {
                VANTREL_LOG_WARN(L"No Multi-Channel Audio information was present in the given OPAtom files. "
                                 L"Preserving information from the AAF file that was provided.");
                assetInfo.m_multiChannelAudioInfo = savedMultiChannelAudio;
            } else if (!(*assetInfo.m_multiChannelAudioInfo == *savedMultiChannelAudio)) {
                VANTREL_LOG_WARN(L"Multi-Channel Audio information was present in both the given OPAtom files and the "
                                 L"AAF differs. Preserving the information from the OPAtom files.");
            }
        }
        reconcileChannelData(assetInfo, savedChannelData);

        // Checked only after all files had their turn, because any of them may hold the missing
        // track. The message names just the first track left over.
        if (!m_allowUnlinkedTracks && !unlinked.empty())
            KIV_THROW(InvalidFormat, L"The clip's track with ID "
                                         << assetInfo.m_tracks.at(unlinked.front())->m_trackID
                                         << L" has no atom among the media files that the job gives: each atom of "
                                            L"the clip is one of them.");
        return complete;
    }

    // Applies the same precedence to the labels of each sound track: those present after linking
    // stay, and the saved ones fill in only where there are none. Where nothing was saved, nothing
    // happens. Pairs are formed by position and end with the shorter list.
    static void reconcileChannelData(const AssetInfo& assetInfo,
                                     const std::vector<std::vector<SoundChannelData>>& savedChannelData)
    {
        const std::vector<SoundTrackInfo*> sounds = soundTracksOf(assetInfo);
        for (std::size_t index = 0; index < sounds.size() && index < savedChannelData.size(); ++index) {
            SoundTrackInfo& sound = *sounds[index];
            const std::vector<SoundChannelData>& saved = savedChannelData[index];
            if (sound.m_channelData.empty() && !saved.empty()) {
                VANTREL_LOG_WARN(L"No Sound Channel Data information for sound track "
                                 << sound.m_trackID
                                 << L" was present in the given OPAtom files. Preserving information from the AAF "
                                    L"file that was provided.");
                sound.m_channelData = saved;
            } else if (!sound.m_channelData.empty() && !saved.empty() && sound.m_channelData != saved) {
                VANTREL_LOG_WARN(L"Sound Channel Data information for sound track "
                                 << sound.m_trackID
                                 << L" was present in both the given OPAtom files and the AAF differs. Preserving the "
                                    L"information from the OPAtom files.");
            }
        }
    }
};

MoravelOpAtomAssetInfoExtractor::MoravelOpAtomAssetInfoExtractor() : m_impl(std::make_unique<Impl>()) {}

MoravelOpAtomAssetInfoExtractor::~MoravelOpAtomAssetInfoExtractor() = default;

// The function-level try also covers the input checks, so whatever is thrown inside leaves this
// class through the same normalisation.
AssetInfo_ptr MoravelOpAtomAssetInfoExtractor::extract(const MediaSessionInternal& session, bool extractionFlag)
try {
    return m_impl->extract(session, extractionFlag);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Reaches the member extractor only, and so should be set before extraction starts.
void MoravelOpAtomAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t hangDetectionMilliseconds)
{
    m_impl->m_aafExtractor.setEventNotifier(notifier, hangDetectionMilliseconds);
}

void MoravelOpAtomAssetInfoExtractor::extract(const MediaSessionInternal& session, AssetInfo& assetInfo)
try {
    m_impl->extract(session, assetInfo);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Read near the end of each extraction, after linking. When set, tracks without an atom stay in
// the description instead of causing InvalidFormat.
void MoravelOpAtomAssetInfoExtractor::setAllowUnlinkedTracks(bool allow)
{
    m_impl->m_allowUnlinkedTracks = allow;
}

bool MoravelOpAtomAssetInfoExtractor::allowUnlinkedTracks() const
{
    return m_impl->m_allowUnlinkedTracks;
}

} // namespace Vantrel::OpAtom
