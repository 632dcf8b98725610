/*
 * Fits the chain's target tracks to the ones that the host has described, and makes the processor
 * that serves the host's output asset. `setup` borrows the session and the asset; the customising
 * methods then ask the asset for its description at each call and change no tracks when there is
 * none. Pictures and data are replaced one for one, while sound is regrouped until the channel
 * counts of sources and host tracks agree.
 */
#include "ChainProcessing/Target/ExternalChainTargetProvider.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Sample/ExternalTargetProcessor.h"
#include "Sample/SampleBasedOutputAsset.h"

namespace Vantrel::ChainProcessing {

namespace {

/// Gives each target entry, in order, the host's next track of the kind; entries beyond the host's tracks are left
/// empty. True when the host has tracks left over.
template <typename Track, typename Lookup>
bool replaceByHostTracks(std::vector<TrackMapping<Track>>& mappings, const AssetInfo& host, const Lookup& hostTrack)
{
    // Counts across all mappings, not within one, so that the second mapping goes on where the
    // first stopped.
    std::size_t next = 0;
    for (TrackMapping<Track>& mapping : mappings) {
        for (std::shared_ptr<Track>& target : mapping.m_targetGroup.m_tracks) {
            // The index moves on even when the lookup gives null, which is how the end of the
            // host's tracks is recognised.
            const auto track = hostTrack(host, next++);
            // A clone gives each entry a track of its own, so that later changes to the target do
            // not reach the host's description.
            target = track ? track->clone() : nullptr;
        }
    }
    // With two entries and three host tracks, `next` is 2 here and the third track is found, so
    // the answer is true. With one host track the second entry became null and nothing is found at
    // 2, so it is false.
    return hostTrack(host, next) != nullptr;
}

// The channel count is left out on purpose of the comparison: host tracks that share one source
// may differ in width, since their channels are added up.
bool sameSoundKind(const SoundTrackInfo& one, const SoundTrackInfo& other)
{
    return one.m_soundEssenceEncoding == other.m_soundEssenceEncoding &&
           one.m_soundEssenceWrapping == other.m_soundEssenceWrapping &&
           one.m_audioSamplingRate == other.m_audioSamplingRate && one.m_quantizationBits == other.m_quantizationBits;
}

} // namespace

void ExternalChainTargetProvider::setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
                                        const MediaParameters&)
{
    const auto* asset = dynamic_cast<const Sample::SampleBasedOutputAsset*>(&targetAsset);
    KIV_ENFORCE(asset != nullptr, InvalidFormat,
                L"ExternalChainTargetProvider requires a SampleBasedPushOutputAsset as an input.");
    // Assigned only after the check, and together with the session, so a non-null asset tells the
    // other methods that both pointers can be used.
    m_targetAsset = asset;
    m_session = &session;
}

AssetInfo_const_ptr ExternalChainTargetProvider::hostTracks() const
{
    // Null before `setup` too, in which case the customising methods return early instead of
    // throwing.
    return m_targetAsset ? m_targetAsset->assetInfo() : nullptr;
}

bool ExternalChainTargetProvider::fillerSupported() const
{
    return m_targetAsset && m_targetAsset->fillersSupported();
}

void ExternalChainTargetProvider::customizeTargetPictureTracks(PictureTrackMappings& mappings) const
{
    const AssetInfo_const_ptr host = hostTracks();
    if (!host)
        return;
    const auto pictureTrack = [](const AssetInfo& asset, std::size_t index) {
        return AssetInfoHandler::pictureTrack(asset, index);
    };
    if (replaceByHostTracks(mappings, *host, pictureTrack)) {
        KIV_THROW(InvalidStructure, L"Source doesn't have enough picture tracks to map to the specified external "
                                    L"sample-based target ones.");
    }
}

void ExternalChainTargetProvider::customizeTargetDataTracks(DataTrackMappings& mappings) const
{
    const AssetInfo_const_ptr host = hostTracks();
    if (!host)
        return;
    const auto dataTrack = [](const AssetInfo& asset, std::size_t index) {
        return AssetInfoHandler::dataTrack(asset, index);
    };
    if (replaceByHostTracks(mappings, *host, dataTrack)) {
        KIV_THROW(InvalidStructure,
                  L"Source doesn't have enough data tracks to map the specified sample-based target ones.");
    }
}

void ExternalChainTargetProvider::customizeTargetSoundTracks(SoundTrackMappings& mappings,
                                                             std::size_t& silentTracksToAdd) const
{
    silentTracksToAdd = 0;
    const AssetInfo_const_ptr host = hostTracks();
    if (!host || mappings.empty())
        return;

    // Index of the next host track to hand out. It never goes back, so a host track is used at
    // most once.
    std::size_t next = 0;
    bool regrouped = false;
    for (std::size_t current = 0; current < mappings.size(); ++current) {
        SoundTrackMapping& mapping = mappings[current];
        mapping.m_targetGroup.m_tracks.clear();
        const SoundTrackInfo_const_ptr first = AssetInfoHandler::soundTrack(*host, next++);
        // The host has no track left for this mapping, whose target group stays empty, as it was
        // just cleared.
        if (!first)
            continue;
        mapping.m_targetGroup.m_tracks.push_back(first->clone());

        // The mapping must hold at least one source track, and the sum starts from the first one
        // alone.
        std::uint32_t sourceChannels = mapping.m_sourceGroup.m_tracks.front()->m_channelsCount;
        std::uint32_t targetChannels = first->m_channelsCount;
        bool grew = false;
        // Adds to the narrower side until both are equal. A source of 8 channels against host
        // tracks of 2 takes four of them: 2, 4, 6, 8. The sides can also take turns: a source of 3
        // takes host tracks of 2 and 2, making 4, and then a following source of 1 joins to make 4
        // as well.
        while (sourceChannels != targetChannels) {
            grew = true;
            if (sourceChannels > targetChannels) {
                // The source is wider: more host tracks of the same kind share it.
                const SoundTrackInfo_const_ptr further = AssetInfoHandler::soundTrack(*host, next++);
                // Running out of host tracks is no error here: the group keeps those it has,
                // though they are narrower than the source.
                if (!further)
                    break;
                if (!sameSoundKind(*first, *further))
                    KIV_THROW(InvalidStructure,
                              L"Re-muxing source sound track to a different kinds of target ones is not "
                              L"supported. The host's description gives sound tracks of other codings or "
                              L"sampling for one source track: describe them alike.");
                mapping.m_targetGroup.m_tracks.push_back(further->clone());
                targetChannels += further->m_channelsCount;
            } else {
                // The host track is wider: the next mapping's source joins this one.
                if (current + 1 >= mappings.size())
                    KIV_THROW(InvalidStructure,
                              L"Source doesn't have enough sound tracks to map the specified sample-based "
                              L"target ones.");
                const SoundTrackInfo_const_ptr joining = mappings[current + 1].m_sourceGroup.m_tracks.front();
                mapping.m_sourceGroup.m_tracks.push_back(joining);
                sourceChannels += joining->m_channelsCount;
                // The joined mapping is removed because its source is now fed through this one;
                // left in place, it would be given a host track a second time.
                mappings.erase(mappings.begin() + static_cast<std::ptrdiff_t>(current + 1));
            }
        }
        regrouped |= grew;
    }

    // Leftover host tracks are refused only if some mapping needed regrouping. When each pair had
    // equal channel counts, the tracks stay paired one to one and further host tracks are passed
    // over.
    if (regrouped && AssetInfoHandler::soundTrack(*host, next)) {
        KIV_THROW(InvalidStructure,
                  L"Source doesn't have enough sound tracks to map the specified sample-based target ones.");
    }
}

Processors::PullTargetProcessor_ptr ExternalChainTargetProvider::createTargetProcessor(const wchar_t* name,
                                                                                       AssetInfo_const_ptr assetInfo)
{
    KIV_ENFORCE(m_targetAsset != nullptr, InvalidState, L"ExternalChainTargetProvider has not yet been set up.");
    return std::make_shared<Processors::Sample::ExternalTargetProcessor>(
        *m_session, std::wstring(name) + L"_ExternalTargetProcessor", std::move(assetInfo), *m_targetAsset);
}

} // namespace Vantrel::ChainProcessing
