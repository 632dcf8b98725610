/*
 * Builds linked descriptions in memory, from single tracks up to a whole asset with labels and a
 * tape source. The parts refer to one another by small numbers: link ids tie sound channels to
 * their labels and the labels to their groups, and track IDs tie the asset's tracks to those of
 * the tape. sampleAsset() puts everything together and adds the tape last, because that step reads
 * the start timecode and the tracks already set. Changing a number in one place therefore means
 * changing whatever refers to it.
 */
#include "tests/Support/SampleAssets.h"

#include "Model/DataTrackInfo.h"

#include <string>

namespace TestSupport {

using namespace Vantrel;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Types::UUID;

namespace {

// Serves as the edit rate of essence and tape tracks and as the rate of the start timecode, so
// that they agree.
constexpr int frameRate = 25;

template <typename Identifier>
Identifier numbered(std::uint8_t number)
{
    // Relies on a new identifier being zero, since only the last byte is written.
    Identifier id;
    id[Identifier::size() - 1] = number;
    return id;
}

template <typename Track>
std::shared_ptr<Track> essenceTrack(std::uint32_t trackID)
{
    auto track = std::make_shared<Track>();
    track->m_trackID = trackID;
    track->m_editRate = frameRate;
    // Right for picture and data, where a sample is an edit unit; sampleSoundTrack() replaces it.
    track->m_sampleRate = frameRate;
    track->m_mediaFile = L"/media/clip.mxf";
    // All essence tracks share package 1; the tape is 2 and the asset's material 3.
    track->m_packageUID = numberedUMID(1);
    return track;
}

template <typename Label>
std::shared_ptr<Label> label(std::uint8_t linkNumber, const std::wstring& symbol)
{
    // One number supplies both the last byte of the label and the link id, so it must differ
    // between the labels of a track.
    return std::make_shared<Label>(numbered<MXF::SDK::Types::UniversalLabel>(linkNumber), numberedUUID(linkNumber),
                                   symbol);
}

template <typename Track>
std::shared_ptr<Track> physicalTrack(TrackInfo::TrackType type, std::uint32_t trackID, std::uint32_t number)
{
    auto track = std::make_shared<Track>();
    track->m_trackType = type;
    track->m_editRate = frameRate;
    track->m_trackID = trackID;
    track->m_physicalTrackNumber = number;
    return track;
}

void addTapeSource(AssetInfo& asset)
{
    SourceInfo& source = asset.m_sourceInfo;
    source.m_physicalSourceID = numberedUMID(2);
    source.m_physicalSourceName = L"Tape 1";
    source.m_physicalSourceDescriptor = SourceInfo::TapeDescriptor;
    source.m_physicalSourceTimecodeTrack =
        physicalTrack<PhysicalSourceTimecodeTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_TIMECODE, 1, 1);
    // The tape starts at the same timecode as the asset, so positions in both coincide.
    source.m_physicalSourceTimecodeTrack->m_timecode = asset.m_startTimecode;
    // The track IDs run on from the timecode track's 1, while the physical numbers start again at
    // 1 for each kind: the sound tracks are IDs 3 and 4 with numbers 1 and 2.
    source.m_physicalSourceTracks = {
        physicalTrack<PhysicalSourceTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, 2, 1),
        physicalTrack<PhysicalSourceTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_SOUND, 3, 1),
        physicalTrack<PhysicalSourceTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_SOUND, 4, 2),
        physicalTrack<PhysicalSourceTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_DATA, 5, 1),
    };
    // Needs the order picture, sound, data in m_tracks. The stereo track comes from two tape
    // tracks, the others from one.
    asset.m_tracks[0]->m_physicalSourceTrackIDs = {2};
    asset.m_tracks[1]->m_physicalSourceTrackIDs = {3, 4};
    asset.m_tracks[2]->m_physicalSourceTrackIDs = {5};
}

} // namespace

UUID numberedUUID(std::uint8_t number)
{
    return numbered<UUID>(number);
}

UMID32 numberedUMID(std::uint8_t number)
{
    return numbered<UMID32>(number);
}

PictureTrackInfo_ptr samplePictureTrack(std::uint32_t trackID)
{
    auto track = essenceTrack<PictureTrackInfo>(trackID);
    track->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50;
    track->m_videoBitRate = 50'000'000;
    track->m_compressedData = CompressedData(COLORMODEL_YUV, 8, 2, 1);
    track->m_frameLayout = 1;
    track->m_storedWidth = track->m_sampledWidth = track->m_displayWidth = 1920;
    // Heights are those of one field: 1080 / 2 = 540 lines shown, stored as 544, the next multiple
    // of 16.
    track->m_storedHeight = 544;
    track->m_sampledHeight = track->m_displayHeight = 540;
    track->m_videoLineMap = {21, 584};
    track->m_displayAspectRatio = {16, 9};
    return track;
}

SoundTrackInfo_ptr sampleSoundTrack(std::uint32_t trackID, std::uint32_t channels)
{
    constexpr int samplingRate = 48'000;
    auto track = essenceTrack<SoundTrackInfo>(trackID);
    track->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    // The edit rate stays at 25, so an edit unit holds 48,000 / 25 = 1920 samples.
    track->m_sampleRate = track->m_audioSamplingRate = samplingRate;
    track->m_channelsCount = channels;
    track->m_quantizationBits = 24;
    // 24 bits are 3 bytes, so stereo has 6 bytes for a sample of all channels and 6 * 48,000 =
    // 288,000 bytes a second.
    track->m_waveData = WaveData{static_cast<std::uint16_t>(3 * channels), 3 * channels * samplingRate};
    return track;
}

DataTrackInfo_ptr sampleDataTrack(std::uint32_t trackID)
{
    auto track = essenceTrack<DataTrackInfo>(trackID);
    track->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC;
    return track;
}

TrackMCAData sampleLabels(std::uint32_t channels)
{
    // The channels count up from 1, so fewer than 100 of them keep clear of the link numbers 100
    // and 200 used here.
    const auto parent = label<MCAGroupOfSoundfieldGroups>(200, L"ggMPg");
    const auto group = label<MCASoundfieldGroup>(100, L"sgST");
    group->m_groupOfSoundfieldGroupsLinkID = {parent->m_mcaLinkID};

    TrackMCAData labels{{parent}, {group}, {}};
    for (std::uint8_t number = 1; number <= channels; ++number) {
        const auto channel = label<MCAAudioChannel>(number, L"ch" + std::to_wstring(number));
        channel->m_mcaChannelID = number;
        // Links go upwards only: a channel names its group, and the group names its parent.
        channel->m_soundfieldGroupLinkID = group->m_mcaLinkID;
        labels.audioChannels.push_back(channel);
    }
    return labels;
}

AssetInfo_ptr sampleAsset()
{
    const SoundTrackInfo_ptr sound = sampleSoundTrack(2, 2);
    const TrackMCAData labels = sampleLabels(2);
    // The track's channels take the link ids of their labels, here 1 and 2, which is how a channel
    // finds its label.
    for (const auto& channel : labels.audioChannels)
        sound->m_channelData.emplace_back().channelUUID = channel->m_mcaLinkID;

    auto asset = std::make_shared<AssetInfo>();
    asset->m_containerKind = AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET;
    asset->m_duration = 10;
    // Counted in frames: 10 * 3600 * 25 = 900,000 is ten hours.
    asset->m_startTimecode = {frameRate, 10 * 3600 * frameRate, false};
    asset->m_tracks = {samplePictureTrack(1), sound, sampleDataTrack(3)};
    asset->m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
    asset->m_multiChannelAudioInfo->add(*sound, labels);
    asset->m_materialID = numberedUMID(3);
    asset->m_materialName = L"Clip";
    addTapeSource(*asset);
    return asset;
}

} // namespace TestSupport
