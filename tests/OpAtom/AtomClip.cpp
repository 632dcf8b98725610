#include "tests/OpAtom/AtomClip.h"

#include "Core/Rates.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Media/MediaWriterIF.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>

namespace TestSupport {

namespace Moravel = Moravel14::Zuvo::Generic;
namespace Providers = Moravel::Descriptors::Providers;
using namespace Vantrel;

namespace {

constexpr int tapeStart = 10 * 3600 * 25;
constexpr std::size_t soundUnitBytes = 1920 * 2;

std::wstring wide(const std::string& text)
{
    return Kiv::Utilities::StringHelper::fromUTF8Lossy(text);
}

std::string narrow(const std::wstring& text)
{
    return {text.begin(), text.end()};
}

std::string soundUnit(int track, int unit)
{
    std::string bytes(soundUnitBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + unit * 13 + track * 101) & 0xff);
    return bytes;
}

template <class Track>
std::shared_ptr<Track> describedTrack(TrackInfo::TrackType type, std::uint32_t trackID, const std::string& path)
{
    auto track = std::make_shared<Track>();
    track->m_trackType = type;
    track->m_trackID = trackID;
    track->m_editRate = 25;
    track->m_mediaFile = wide(path);
    track->m_physicalSourceTrackIDs = {trackID};
    return track;
}

AssetInfo_ptr describe(const std::vector<AtomClip::Track>& tracks, int frames)
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_containerKind = AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
    asset->m_duration = Rational64(frames, 25);
    asset->m_startTimecode = MXF::SDK::Utils::TimeCode(25, tapeStart, false);
    auto timecode = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecode->m_editRate = 25;
    timecode->m_timecode = asset->m_startTimecode;
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack = timecode;

    auto picture = describedTrack<PictureTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, 1, tracks[0].path);
    picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50;
    asset->m_tracks.push_back(picture);
    for (std::size_t index = 1; index < tracks.size(); ++index) {
        auto sound = describedTrack<SoundTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_SOUND,
                                                    static_cast<std::uint32_t>(index + 1), tracks[index].path);
        sound->m_audioSamplingRate = 48000;
        sound->m_channelsCount = 1;
        sound->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
        sound->m_quantizationBits = 16;
        asset->m_tracks.push_back(sound);
    }
    return asset;
}

} // namespace

AtomClip writeAtomClip(const TempDirectory& folder, int frames, int soundTracks)
{
    const std::string source = op1aClip({.coding = ClipCoding::DV50, .frames = frames, .soundTracks = 0});
    std::vector<std::vector<std::string>> units{streamPackets(source, 0)};
    for (int track = 0; track < soundTracks; ++track) {
        units.emplace_back();
        for (int unit = 0; unit < frames; ++unit)
            units.back().push_back(soundUnit(track, unit));
    }

    const Rational32 rate = 25;
    Moravel::PhysicalMobDescription tape{.mobName = L"TAPE 1", .timecode = Moravel::TimeCode(25, false, tapeStart)};
    for (int slot = 1; slot <= soundTracks + 1; ++slot)
        tape.tracks.push_back({slot == 1 ? Moravel::TrackKind::Picture : Moravel::TrackKind::Sound,
                               static_cast<Moravel::SlotID>(slot), static_cast<std::uint32_t>(slot)});
    tape.tracks.push_back({Moravel::TrackKind::Timecode, static_cast<Moravel::SlotID>(soundTracks + 2), 1});
    Moravel::Filelist clip(Moravel::TimeCode(25, false, 0), L"Clip", rate, tape);

    std::vector<Moravel::MediaTrack*> tracks;
    for (int index = 0; index <= soundTracks; ++index) {
        const bool isPicture = index == 0;
        Moravel::MediaSegment segment{.sourceMobID = tape.mobID,
                                      .sourceMobSlotID = static_cast<Moravel::SlotID>(index + 1)};
        if (isPicture)
            segment.mediaDescriptor = Providers::DVDescriptorProvider(rate, Providers::DVClass::DVBased50);
        else
            segment.mediaDescriptor = Providers::PCMDescriptorProvider(48000, 16, 1);
        Moravel::MediaTrack& track =
            clip.insertTrack(Moravel::MediaTrack({isPicture ? Moravel::TrackKind::Picture : Moravel::TrackKind::Sound,
                                                  static_cast<std::uint32_t>(isPicture ? 0 : index - 1)},
                                                 rate));
        track.AddSegment(segment);
        tracks.push_back(&track);
    }

    std::vector<std::unique_ptr<Moravel::MediaWriterIF>> writers;
    for (Moravel::MediaTrack* track : tracks) {
        writers.push_back(std::make_unique<Moravel::MediaWriterIF>(
            *track, Moravel::MediaStorage{.mediaFolder = wide(folder.path()), .creatingFolder = L"Creating"}));
        writers.back()->attachToFilelist(clip);
    }
    for (std::size_t index = 0; index < writers.size(); ++index) {
        for (const std::string& unit : units[index])
            writers[index]->write(
                MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(unit.data()), unit.size()}));
    }
    for (const auto& writer : writers)
        writer->finalize();

    AtomClip written;
    written.masterMob = clip.GetID();
    for (std::size_t index = 0; index < writers.size(); ++index) {
        writers[index]->close();
        writers[index]->updateFilelist();
        written.tracks.push_back({folder.path() + "/" + narrow(writers[index]->fileName()), units[index]});
    }
    written.description = describe(written.tracks, frames);
    return written;
}

JobDefinition opAtomJob(const std::vector<std::string>& paths, const std::optional<InputMediaCut>& cut)
{
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    for (const std::string& path : paths)
        input.pushBackMediaFilePath(wide(path).c_str());
    if (cut)
        job.setCutInfo(Core::makeShared<InputMediaCut>(*cut));
    return job;
}

} // namespace TestSupport
