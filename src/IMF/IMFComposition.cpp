#include "IMF/IMFComposition.h"

#include "Core/TimeUtils.h"
#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListReadingObjectsContainer.h"
#include "EditList/EditTrack.h"
#include "EditList/IEditSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/DocumentPaths.h"
#include "Model/AssetInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Model/TrackCast.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "platform/MXF/Types/Platform.h"

namespace Vantrel::IMF {
namespace {

namespace SDK = ::IMF::SDK;
namespace CPL = SDK::Metadata::CPL;
using MXF::SDK::Templates::Rational32;

/// One IMF track file as a source of clips. Its description is read once, when the source is made.
class IMFTrackFileResourceSource final : public EditList::IEditSource {
public:
    explicit IMFTrackFileResourceSource(const SDK::Types::UUID& trackFileId)
        : m_id(trackFileId.rawBuffer(), SDK::Types::UUID::size)
    {
    }

    AssetInfo_const_ptr extract() const override { return m_assetInfo; }
    const EditList::EditSourceID& id() const override { return m_id; }

    EditList::EditSourceID m_id;
    AssetInfo_ptr m_assetInfo;
    /// Held for as long as the composition may play the file.
    std::shared_ptr<const Kiv::DataIO::ConfinedFile> m_trackFile;
};

bool isAcceptedSequence(CPL::SequenceType type)
{
    return type == CPL::MAIN_IMAGE || type == CPL::MAIN_AUDIO || type == CPL::ANCILLARY_DATA;
}

/// Refuses a segment that the library cannot play before any of its track files is described: a composition of
/// thousands of resources otherwise had each one opened and described, for minutes, only to be refused.
void requirePlayableSequences(const CPL::Segment& segment)
{
    for (std::size_t s = 0; s < segment.sequenceCount(); ++s) {
        const auto sequence = segment.sequence(s);
        if (!isAcceptedSequence(sequence->sequenceType()))
            KIV_THROW(InvalidElement, L"IMFAssetInfoExtractor only supports Sequences of MAIN_IMAGE, MAIN_AUDIO or "
                                      L"ANCILLARY_DATA type.");
        KIV_REQUIRE(
            sequence->resourceCount() == 1, InvalidStructure,
            L"IMFAssetInfoExtractor doesn't support CompositionPlaylist sequences having more than 1 resource.");
    }
}

/// The track file's labels, joined to those of the composition.
void gatherChannelLabels(const AssetInfo& trackFile, AssetInfo& composition)
{
    const SoundTrackInfo_const_ptr sound = AssetInfoHandler::soundTrack(trackFile, 0);
    if (!trackFile.m_multiChannelAudioInfo || !sound)
        return;
    if (!composition.m_multiChannelAudioInfo)
        composition.m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
    const MultiChannelAudioInfo& labels = *trackFile.m_multiChannelAudioInfo;
    TrackMCAData data;
    for (const auto& [id, channel] : labels.audioChannelMap())
        data.audioChannels.push_back(channel);
    for (const auto& [id, group] : labels.soundfieldGroupMap())
        data.soundfieldGroups.push_back(group);
    for (const auto& [id, groups] : labels.groupOfSoundfieldGroupsMap())
        data.groupsOfSoundfieldGroups.push_back(groups);
    composition.m_multiChannelAudioInfo->add(*sound, data);
}

/// An IMF sound track file counts samples and need not name the rate of the pictures it goes with. Without that
/// rate a chain that plays the file alone cuts it at a default frame rate and loses the samples of a last partial
/// frame; in a composition the pictures run at the composition's rate.
void takeCompositionRateForPictures(AssetInfo& trackFile, const Rational32& compositionRate)
{
    for (const EssenceTrackInfo_ptr& track : trackFile.m_tracks) {
        auto* const sound = qv_track_cast<SoundTrackInfo>(track.get());
        if (sound && !sound->m_referenceImageEditRate)
            sound->m_referenceImageEditRate = compositionRate;
    }
}

/// Hands a queried session back on every way out.
class SessionLoan {
public:
    SessionLoan(EditList::EditListSessionManager& manager, const EditList::EditSourceID& id)
        : m_manager(manager), m_session(manager.querySourceSession(id))
    {
    }
    ~SessionLoan() { m_manager.returnSourceSession(m_session.get()); }
    SessionLoan(const SessionLoan&) = delete;
    SessionLoan& operator=(const SessionLoan&) = delete;

    const MediaSessionInternal& session() const { return *m_session; }

private:
    EditList::EditListSessionManager& m_manager;
    MediaSessionInternal_ptr m_session;
};

/// A rate of a document as the edit list holds it: each part from 0 to the largest 32-bit value, reduced, with the
/// sign on the numerator, and above zero; `InvalidCast` or `InvalidValue` otherwise, naming the part or the value and
/// the owner of the EditRate, an element of the kind `kind` (the CompositionPlaylist, a Resource) whose Id is `id`.
/// `checked` names the kind as the refusal of a rate that is not above zero does.
Rational32 positiveRate(const SDK::Types::Rational& rate, const wchar_t* checked, const wchar_t* kind,
                        const std::wstring& id)
{
    // Parts beyond the largest signed value would change sign as 32-bit values, so they are refused with the rest.
    constexpr std::int64_t largest = INT32_MAX;
    const auto check = [&](std::int64_t part, const wchar_t* name) {
        if (part < 0 || part > largest) {
            KIV_THROW(InvalidCast, L"Type size exceeded when converting signed to unsigned value: the "
                                       << name << L" " << part << L" of the EditRate of the " << kind << L" '" << id
                                       << L"' lies outside 0 to " << largest << L".");
        }
    };
    check(rate.numerator(), L"numerator");
    check(rate.denominator(), L"denominator");
    const Rational32 converted(static_cast<std::int32_t>(rate.numerator()),
                               static_cast<std::int32_t>(rate.denominator()));
    KIV_REQUIRE(converted > 0, InvalidValue,
                checked << L"'s EditRate shall be greater than 0. The " << kind << L" '" << id << L"' gives "
                        << converted << L".");
    return converted;
}

/// A count from the document can last longer than a length holds; the refusal names the resource that gave it.
Rational64 lengthOf(const CPL::TrackFileResource& resource, const Rational32& rate)
{
    try {
        return Core::convertUnitsToSeconds(resource.intrinsicDuration(), rate);
    } catch (const Exceptions::InvalidValue& failure) {
        KIV_THROW(InvalidValue,
                  L"The IntrinsicDuration of the Resource '" << resource.id().urn() << L"': " << failure.message());
    }
}

} // namespace

Rational32 compositionRateOf(const CPL::CompositionPlaylist& cpl)
{
    return positiveRate(cpl.editRate(), L"CompositionPlaylist", L"CompositionPlaylist", cpl.id().urn());
}

EditList::EditListInfo_ptr
IMFAssetInfoExtractor::Impl::extractComposition(EditList::EditListReadingObjectsContainer& container,
                                                const CPL::CompositionPlaylist& cpl, const AssetMaps& assetMaps,
                                                bool flag, AssetInfo& assetInfo)
{
    KIV_REQUIRE(cpl.segmentsCount() == 1, NotImplemented,
                L"IMFAssetInfoExtractor doesn't support CompositionPlaylists having more than 1 Segment. This one has "
                    << cpl.segmentsCount() << L": the library plays compositions of one segment.");
    auto editList = std::make_shared<EditList::EditListInfo>();
    if (const CPL::CompositionTimecode* timecode = cpl.compositionTimecode()) {
        editList->setStartTimeCode(MXF::SDK::Utils::TimeCode(timecode->timecodeRate(), timecode->toFrameCounter(),
                                                             timecode->timecodeDropFrame()));
    }

    const auto segment = cpl.segment(0);
    KIV_REQUIRE(segment->sequenceCount() > 0, InvalidStructure,
                L"CompositionPlaylist Segment shall have at least 1 Sequence.");
    const Rational32 compositionRate = compositionRateOf(cpl);
    requirePlayableSequences(*segment);
    EditList::EditListSessionManager& sessions = container.sourceSessionManager();
    for (std::size_t s = 0; s < segment->sequenceCount(); ++s) {
        const auto sequence = segment->sequence(s);
        const auto track = std::make_shared<EditList::EditTrack>();
        track->setEditRate(compositionRate);

        for (std::size_t r = 0; r < sequence->resourceCount(); ++r) {
            const auto clip = std::make_shared<EditList::EditClip>();
            const auto* const trackFileResource =
                dynamic_cast<const CPL::TrackFileResource*>(sequence->resource(r).get());
            KIV_REQUIRE(trackFileResource != nullptr, InvalidElement,
                        L"IMFAssetInfoExtractor supports only sequences referencing TrackFileResource.");
            KIV_REQUIRE(trackFileResource->repeatCount() == nullptr || *trackFileResource->repeatCount() == 1,
                        NotImplemented,
                        L"Vantrel doesn't support TrackFileResource having RepeatCount other than 1. The Resource '"
                            << trackFileResource->id().urn() << L"' gives "
                            << (trackFileResource->repeatCount() ? *trackFileResource->repeatCount() : 1) << L".");
            const Rational32 resourceEditRate = trackFileResource->editRate()
                                                    ? positiveRate(*trackFileResource->editRate(), L"TrackFileResource",
                                                                   L"Resource", trackFileResource->id().urn())
                                                    : compositionRate;
            // EntryPoint and SourceDuration are not read: the clip plays the whole file.
            clip->setLength(lengthOf(*trackFileResource, resourceEditRate));

            const auto source = std::make_shared<IMFTrackFileResourceSource>(trackFileResource->trackFileId());
            source->m_trackFile = locateResourceFilepath(assetMaps, trackFileResource->trackFileId());
            FileBasedAsset trackFile;
            trackFile.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
            trackFile.pushBackMediaFilePath(source->m_trackFile->path().c_str());
            // A package is delivered whole: a track file that ends early is cut short, not still being written.
            sessions.registerSource(source->id(), trackFile, EditList::EditListSessionManager::SourceFiles::AreFinal);
            {
                const SessionLoan loan(sessions, source->id());
                Op1a::MXFAssetInfoExtractor extractor;
                if (m_eventNotifier)
                    extractor.setEventNotifier(m_eventNotifier, m_notificationPeriod);
                source->m_assetInfo = extractor.extract(loan.session(), flag);
                KIV_REQUIRE(source->m_assetInfo->m_tracks.size() == 1, InvalidStructure,
                            L"IMFTrackFileResource shall have exactly 1 essence track.");
                takeCompositionRateForPictures(*source->m_assetInfo, track->editRate());
                gatherChannelLabels(*source->m_assetInfo, assetInfo);
            }
            clip->setSource(source);
            clip->setSourceTrackIndex(0);
            track->appendClip(clip);
        }
        editList->appendTrack(track);
    }
    return editList;
}

std::shared_ptr<const Kiv::DataIO::ConfinedFile>
IMFAssetInfoExtractor::Impl::locateResourceFilepath(const AssetMaps& assetMaps, const SDK::Types::UUID& id) const
{
    for (const auto& [assetMapPath, assetMap] : assetMaps) {
        for (std::size_t index = 0; index < assetMap->assetCount(); ++index) {
            const auto asset = assetMap->asset(index);
            if (asset->id() != id)
                continue;
            KIV_REQUIRE(asset->chunkCount() == 1, InvalidElement, L"AssetMapAsset shall contain single Chunk.");
            return Kiv::DataIO::resolveInFolder(MXF::SDK::Platform::widePath(m_cplFolder), asset->chunk(0)->path(),
                                                assetMapPath);
        }
    }
    // A host that gives the composition alone meets this first.
    KIV_THROW(NotFound, L"Failed to locate AssetMapAsset for resource ID '"
                            << id.to_string() << L"'."
                            << (assetMaps.empty() ? L" The input names no asset map: its media files are the "
                                                    L"package's asset maps, in which its track files are found."
                                                  : L""));
}

} // namespace Vantrel::IMF
