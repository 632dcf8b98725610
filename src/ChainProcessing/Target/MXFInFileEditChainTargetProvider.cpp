/*
 * Fits a chain to a file that is edited in place, where the file's existing tracks set the rules.
 * Picture and data tracks must equal the file's in number, while sound is poured channel by
 * channel into the file's sound tracks, with silence for missing channels if the configuration
 * allows it. Fitting the sound also decides whether the input must be interleaved, which
 * `requiresPCMMultiplexing` reports afterwards. The methods that read the file need `setup` first
 * and throw without it.
 */
#include "ChainProcessing/Target/MXFInFileEditChainTargetProvider.h"

#include "ChainProcessing/Target/SoundLayout.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Op1a/InFileEdit/MXFInFileEditProcessor.h"
#include "Utilities/Config.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

namespace {

std::vector<SoundTrackInfo_const_ptr> soundTracksOf(const AssetInfo& assetInfo)
{
    std::vector<SoundTrackInfo_const_ptr> tracks;
    for (std::size_t index = 0; index < AssetInfoHandler::soundTracksCount(assetInfo); ++index)
        tracks.push_back(AssetInfoHandler::soundTrack(assetInfo, index));
    return tracks;
}

// Flattens the mappings into one list of source tracks, each paired with the first target of its
// mapping. Sources of one mapping therefore share a target, and a mapping that has sources must
// have a target as well. The target pointers are not const: writing through them changes the
// tracks in the mappings.
std::vector<std::pair<SoundTrackInfo_const_ptr, SoundTrackInfo_ptr>> sourcesInOrder(const SoundTrackMappings& mappings)
{
    std::vector<std::pair<SoundTrackInfo_const_ptr, SoundTrackInfo_ptr>> sources;
    for (const SoundTrackMapping& mapping : mappings) {
        for (const SoundTrackInfo_const_ptr& source : mapping.m_sourceGroup.m_tracks)
            sources.emplace_back(source, mapping.m_targetGroup.m_tracks.front());
    }
    return sources;
}

} // namespace

void MXFInFileEditChainTargetProvider::setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
                                             const MediaParameters&)
{
    const auto* asset = dynamic_cast<const InFileEditTargetAsset*>(&targetAsset);
    KIV_ENFORCE(asset != nullptr, InvalidFormat,
                L"MXFInFileEditChainTargetProvider requires an InFileEditTargetAsset as an input.");
    m_targetAsset = asset;
    m_session = &session;
}

void MXFInFileEditChainTargetProvider::requireSetUp() const
{
    KIV_ENFORCE(m_targetAsset != nullptr, InvalidState, L"MXFInFileEditChainTargetProvider has not yet been set up.");
}

const AssetInfo& MXFInFileEditChainTargetProvider::fileAssetInfo() const
{
    requireSetUp();
    return *m_targetAsset->editSession().assetInfo();
}

void MXFInFileEditChainTargetProvider::customizeTargetPictureTracks(PictureTrackMappings& mappings) const
{
    const AssetInfo& file = fileAssetInfo();
    const std::size_t tracks = AssetInfoHandler::pictureTracksCount(file);
    // The count must agree in both directions, so an input with fewer pictures is refused too. The
    // loop below relies on this when it uses one index for both the mappings and the file's
    // tracks.
    if (mappings.size() != tracks)
        KIV_THROW(
            InvalidStructure,
            L"Vantrel specified source has "
                << mappings.size() << L" picture tracks while target file has " << tracks
                << L". An edit in place writes the file's own tracks: give it an input of as many picture tracks.");
    // With an empty template the target pictures stay as the chain computed them; otherwise they
    // take over the description of the file's picture at the same position. The structure check
    // applies in both cases.
    const bool hasLabel = *m_targetAsset->videoTemplate() != 0;
    for (std::size_t index = 0; index < mappings.size(); ++index) {
        PictureTrackMapping& mapping = mappings[index];
        if (!(mapping.m_sourceGroup.m_tracks.size() == 1 && mapping.m_targetGroup.m_tracks.size() == 1))
            KIV_THROW(InvalidStructure, L"Vantrel doesn't support picture tracks mix-up.");
        if (hasLabel)
            mapping.m_targetGroup.m_tracks.front()->copyPictureInfoFrom(*AssetInfoHandler::pictureTrack(file, index));
    }
}

void MXFInFileEditChainTargetProvider::customizeTargetDataTracks(DataTrackMappings& mappings) const
{
    // Only the number of tracks is checked; the data mappings themselves are left unchanged.
    const std::size_t tracks = AssetInfoHandler::dataTracksCount(fileAssetInfo());
    if (mappings.size() != tracks)
        KIV_THROW(InvalidStructure,
                  L"Vantrel specified source has "
                      << mappings.size() << L" data tracks while target file has " << tracks
                      << L". An edit in place writes the file's own tracks: give it an input of as many data tracks.");
}

void MXFInFileEditChainTargetProvider::customizeTargetSoundTracks(SoundTrackMappings& mappings,
                                                                  std::size_t& silentTracksToAdd) const
{
    const AssetInfo& file = fileAssetInfo();
    const auto sources = sourcesInOrder(mappings);
    std::uint32_t sourceChannels = 0;
    // Channels are added up over sources, not mappings, since one mapping can hold several source
    // tracks.
    for (const auto& [source, target] : sources)
        sourceChannels += source->m_channelsCount;
    const std::uint32_t fileChannels = AssetInfoHandler::soundChannelsCount(file);

    const std::wstring counts =
        (Kiv::TextBuilder() << L"Vantrel specified source has " << sourceChannels
                            << L" sound channels while target file has " << fileChannels << L".")
            .str();
    if (sourceChannels > fileChannels)
        KIV_THROW(InvalidStructure, counts
                                        << L" An edit in place writes the file's own channels: give it an input of as "
                                           L"many, or fewer.");
    if (sourceChannels < fileChannels) {
        const std::wstring fewer =
            L"Editing a file with more sound channels than those provided by the current source. " + counts;
        // Fewer channels are an error by default of the setting being off; with it on, the job
        // goes on with a warning and the shortfall is counted below.
        if (!Utilities::Config::instance().allowSilenceAudioTrackPatchInFileEdit()) {
            KIV_THROW(InvalidStructure,
                      fewer << L" Give an input of as many channels, or turn the setting "
                               L"AllowSilenceAudioTrackPatchInFileEdit on to write silence in the others.");
        }
        VANTREL_LOG_WARN(fewer << L" If any audio is inserted, there will be silence for the tracks that haven't been "
                                  L"provided for the edit duration.");
    }

    silentTracksToAdd = 0;
    auto cursor = sources.begin();
    // Fills the file's tracks in order from one running list of sources. Take a file with two
    // stereo tracks and three mono sources: the first track takes two sources, the second takes
    // one and still has 1 channel remaining when the list ends, so `silentTracksToAdd` becomes 1.
    for (const SoundTrackInfo_const_ptr& existing : soundTracksOf(file)) {
        for (std::uint32_t remaining = existing->m_channelsCount; remaining > 0;) {
            if (cursor == sources.end()) {
                // Counted once for each file track that runs short, because the `break` goes
                // straight on to the next track.
                ++silentTracksToAdd;
                break;
            }
            const auto& [source, target] = *cursor;
            // A source must fit whole into what is left of the current file track. A stereo source
            // is refused by a mono track, and also by a stereo track that has already taken a mono
            // source.
            if (source->m_channelsCount > remaining)
                KIV_THROW(InvalidStructure,
                          L"De-interleaving input audio for in-file-editing is not supported. Input has "
                              << source->m_channelsCount << L" channels that can't be mapped into " << remaining
                              << L" channels on the file beeing edited.");
            // The target takes the file's description at its own width.
            const std::uint32_t channels = target->m_channelsCount;
            target->copySoundInfoFrom(*existing);
            // The width was read before the copy and is put back after it, so a mono target that
            // fills part of an eight-channel track stays mono.
            setChannelCount(*target, channels);
            remaining -= source->m_channelsCount;
            ++cursor;
        }
    }
    // Runs once the channel checks have passed, so an input that cannot be placed fails with the
    // more specific message.
    decideLayout(mappings, sourceChannels);
}

void MXFInFileEditChainTargetProvider::decideLayout(const SoundTrackMappings& mappings,
                                                    std::uint32_t sourceChannels) const
{
    const std::vector<SoundTrackInfo_const_ptr> existing = soundTracksOf(fileAssetInfo());
    const auto sources = sourcesInOrder(mappings);
    // The layouts match only if mappings, source tracks and file tracks are equal in number and
    // each source is as wide as the file track at its position. Equal totals do not suffice: eight
    // mono sources do not match one track of eight channels.
    bool matches = mappings.size() == existing.size() &&
                   sourceChannels == AssetInfoHandler::soundChannelsCount(fileAssetInfo()) &&
                   sources.size() == existing.size();
    for (std::size_t index = 0; matches && index < sources.size(); ++index)
        matches = sources[index].first->m_channelsCount == existing[index]->m_channelsCount;
    if (matches)
        return;

    // The first track's width stands for the whole file, which holds only if the others agree, as
    // tested next. Sixteen mono sources for a file of two eight-channel tracks give 8 channels per
    // track and 2 tracks.
    m_requiredChannelInterleaving = existing.empty() ? 0 : existing.front()->m_channelsCount;
    m_requiredNumberOfTracks = static_cast<std::uint32_t>(existing.size());
    // Interleaving is described by one width for all tracks, so a file with tracks of 2 and 6
    // channels cannot be served from eight mono sources. An input of 2 and 6 has already returned
    // above as a match.
    const bool mixed = std::any_of(existing.begin(), existing.end(), [&](const SoundTrackInfo_const_ptr& track) {
        return track->m_channelsCount != m_requiredChannelInterleaving;
    });
    if (mixed) {
        m_requiredChannelInterleaving = 0;
        m_requiredNumberOfTracks = 0;
        KIV_THROW(InvalidStructure,
                  L"Cannot edit a file with mixed audio interleaving from a non-matching audio interleaving input.");
    }
    // Mono file tracks need no interleaving, even when the input has fewer tracks than the file.
    m_requiresPCMMultiplexing = m_requiredChannelInterleaving >= 2;
}

bool MXFInFileEditChainTargetProvider::requiresPCMMultiplexing(unsigned& channelsPerTrack,
                                                               unsigned& numberOfTracks) const
{
    // The answer comes from `decideLayout`, so the sound tracks must have been customised before
    // this is asked.
    if (m_requiresPCMMultiplexing) {
        channelsPerTrack = m_requiredChannelInterleaving;
        numberOfTracks = m_requiredNumberOfTracks;
    }
    return m_requiresPCMMultiplexing;
}

Processors::PullTargetProcessor_ptr
MXFInFileEditChainTargetProvider::createTargetProcessor(const wchar_t*, AssetInfo_const_ptr assetInfo)
{
    // One check covers both pointers used below, since `setup` stores them together. The chain's
    // name is ignored here, and the processor gets a fixed one.
    requireSetUp();
    return std::make_shared<Processors::Op1a::MXFInFileEditProcessor>(*m_session, L"MXFInFileEditProcessor",
                                                                      std::move(assetInfo), *m_targetAsset);
}

} // namespace Vantrel::ChainProcessing
