/*
 * Builds small master clips on disk for tests: one atom file per track, an AAF beside them, and a
 * description made by hand to compare readings with. The content of the tracks is prepared when
 * the writer is constructed, then written one edit unit at a time across the tracks, and finish()
 * closes the files before it derives the paths, description and AAF from them. Tracks are matched
 * by position throughout, the picture at index 0 and the sound after it. The remaining functions
 * alter the master mob of a saved AAF and set up a job that reads the files.
 */
#include "tests/OpAtom/AtomClip.h"

#include "Core/Rates.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Descriptors.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Media/MediaWriterIF.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>

#include <stdexcept>

namespace TestSupport {

namespace Moravel = Moravel14::Zuvo::Generic;
namespace Providers = Moravel::Descriptors::Providers;
using namespace Vantrel;
using namespace MXF::SDK::Types::Literals;

namespace {

// The tape's start as a frame count: 10 hours of 3600 seconds at 25 frames are 900000 frames.
constexpr int tapeStart = 10 * 3600 * 25;
// One frame of sound at 48000 Hz and 25 frames a second is 48000 / 25 = 1920 samples, of 2 bytes
// each for 16-bit mono, so 3840 bytes.
constexpr std::size_t soundUnitBytes = 1920 * 2;

std::wstring wide(const std::string& text)
{
    return Kiv::Utilities::StringHelper::fromUTF8Lossy(text);
}

// Cuts each wide character down to one char, so it keeps the text only where that is ASCII. It is
// no inverse of wide() for other text.
std::string narrow(const std::wstring& text)
{
    return {text.begin(), text.end()};
}

// Fills a unit with a pattern that tells its place: byte 3 of unit 2 on track 1 is 3 * 7 + 2 * 13
// + 101 = 148. As 13 is odd, the units of one track repeat only after 256 of them, so a unit lost
// or delivered out of place shows up in a comparison.
std::string soundUnit(int track, int unit)
{
    std::string bytes(soundUnitBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + unit * 13 + track * 101) & 0xff);
    return bytes;
}

// Sets what picture and sound descriptions share. The track's ID serves as its physical source
// track ID too, which agrees with the tape slots that the writer numbers from 1.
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

// Describes the clip from its paths and frame count without reading a file, so that tests have an
// expectation independent of the extractor. The first track must be the picture; a clip without
// sound gives a description of one track.
AssetInfo_ptr describe(const std::vector<AtomClip::Track>& tracks, int frames, AtomPicture coding)
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_containerKind = AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
    // Durations are in seconds as a fraction, so 12 frames give 12/25.
    asset->m_duration = Rational64(frames, 25);
    asset->m_startTimecode = MXF::SDK::Utils::TimeCode(25, tapeStart, false);
    auto timecode = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecode->m_editRate = 25;
    timecode->m_timecode = asset->m_startTimecode;
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack = timecode;

    auto picture = describedTrack<PictureTrackInfo>(TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, 1, tracks[0].path);
    picture->m_pictureEssenceEncoding = coding == AtomPicture::DV50
                                            ? PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50
                                            : PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1253;
    asset->m_tracks.push_back(picture);
    for (std::size_t index = 1; index < tracks.size(); ++index) {
        // Track IDs count from 1 with the picture first, so the sound at index 1 has ID 2.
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

/// The written atom, and the descriptor of its file mob in the AAF, under the private labels of VC-3, as a writer
/// that copies the atom's descriptor into its AAF has them.
void relabelPrivately(Moravel::MediaTrack& picture, const std::string& atom)
{
    // The atom is read whole and written back to the same path, so its writer must have closed it
    // before.
    writeFile(atom, withPrivateVC3Labels(readFile(atom)));
    // The cast is to a reference, so a first track without a picture descriptor throws
    // std::bad_cast instead of being skipped.
    auto& descriptor =
        dynamic_cast<Moravel::Descriptors::GenericPictureEssenceDescriptor&>(*picture.sourceClip().mediaDescriptor);
    descriptor.pictureEssenceCoding("060e2b34.04010101.0e040201.02040100"_ul);
    descriptor.essenceContainer("060e2b34.010101ff.4b464141.000d4d4f"_ul);
    descriptor.zuvoVCID(std::nullopt);
}

} // namespace

// Holds the prepared content, the clip and the writers. units[i] and writers[i] belong to the same
// track. The writers are built on tracks inside the clip, and as they are declared after it they
// are destroyed before it.
struct AtomClipWriter::Tracks {
    Tracks(const TempDirectory& folder, int frames, int soundTracks, bool growing, AtomPicture picture)
    {
        const bool isDV = picture == AtomPicture::DV50;
        const std::string source =
            op1aClip({.coding = isDV ? ClipCoding::DV50 : ClipCoding::VC3, .frames = frames, .soundTracks = 0});
        // The picture is taken from the packets of a clip made without sound, so that the atom
        // holds real coded frames. The sound needs no coding and is computed below.
        units.push_back(streamPackets(source, 0));
        for (int track = 0; track < soundTracks; ++track) {
            units.emplace_back();
            for (int unit = 0; unit < frames; ++unit)
                units.back().push_back(soundUnit(track, unit));
        }

        const Rational32 rate = 25;
        Moravel::PhysicalMobDescription tape{.mobName = L"TAPE 1", .timecode = Moravel::TimeCode(25, false, tapeStart)};
        // Slot 1 is the picture and the sound follows. With two sound tracks the slots are 1, 2
        // and 3, and the timecode below takes slot 4.
        for (int slot = 1; slot <= soundTracks + 1; ++slot)
            tape.tracks.push_back({slot == 1 ? Moravel::TrackKind::Picture : Moravel::TrackKind::Sound,
                                   static_cast<Moravel::SlotID>(slot), static_cast<std::uint32_t>(slot)});
        tape.tracks.push_back({Moravel::TrackKind::Timecode, static_cast<Moravel::SlotID>(soundTracks + 2), 1});
        clip.emplace(Moravel::TimeCode(25, false, 0), L"Clip", rate, tape);
        if (growing)
            clip->setEWC(Moravel::unknownLength, 0, false);

        for (int index = 0; index <= soundTracks; ++index) {
            const bool isPicture = index == 0;
            // Index 0 refers to slot 1 of the tape, which keeps this loop in step with the slots
            // numbered above.
            Moravel::MediaSegment segment{.sourceMobID = tape.mobID,
                                          .sourceMobSlotID = static_cast<Moravel::SlotID>(index + 1)};
            if (isPicture && isDV)
                segment.mediaDescriptor = Providers::DVDescriptorProvider(rate, Providers::DVClass::DVBased50);
            else if (isPicture)
                segment.mediaDescriptor = Providers::VC3DescriptorProvider(rate, false);
            else
                segment.mediaDescriptor = Providers::PCMDescriptorProvider(48000, 16, 1);
            // Track numbers count from 0 within each kind, so the picture and the first sound
            // track both have number 0. The segment and the writer below work on the reference
            // returned, the clip's own track, and not on the temporary passed in.
            Moravel::MediaTrack& track = clip->insertTrack(
                Moravel::MediaTrack({isPicture ? Moravel::TrackKind::Picture : Moravel::TrackKind::Sound,
                                     static_cast<std::uint32_t>(isPicture ? 0 : index - 1)},
                                    rate));
            // The segment carries the essence descriptor. It is added before the writer is made,
            // which is handed only the track and a storage place.
            track.AddSegment(segment);
            writers.push_back(std::make_unique<Moravel::MediaWriterIF>(
                track, Moravel::MediaStorage{.mediaFolder = wide(folder.path()),
                                             .creatingFolder = growing ? L"" : L"Creating"}));
            writers.back()->attachToFilelist(*clip);
        }
    }

    std::vector<std::vector<std::string>> units;
    std::optional<Moravel::Filelist> clip;
    std::vector<std::unique_ptr<Moravel::MediaWriterIF>> writers;
};

// Prepares the content of every track at once, so frames fixes how many units can be written. Only
// the path of the folder is kept, and the folder must outlive the writer.
AtomClipWriter::AtomClipWriter(const TempDirectory& folder, int frames, int soundTracks, bool growing,
                               AtomPicture picture)
    : m_folder(folder.path()), m_picture(picture),
      m_tracks(std::make_unique<Tracks>(folder, frames, soundTracks, growing, picture))
{
}

// Defined here because the header only declares Tracks, and std::unique_ptr needs the complete
// type to delete it.
AtomClipWriter::~AtomClipWriter() = default;

// The index chooses the content and not the position in the file, since the writers are not told
// it. Callers therefore go through the units in order from 0. An index past the prepared units
// throws std::out_of_range.
void AtomClipWriter::writeEditUnit(std::size_t index)
{
    for (std::size_t track = 0; track < m_tracks->writers.size(); ++track) {
        const std::string& unit = m_tracks->units[track].at(index);
        m_tracks->writers[track]->write(
            MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(unit.data()), unit.size()}));
    }
}

std::vector<std::string> AtomClipWriter::paths() const
{
    std::vector<std::string> paths;
    for (const auto& writer : m_tracks->writers)
        paths.push_back(m_folder + "/" + narrow(writer->fileName()));
    return paths;
}

// Meant to be called once, after the last unit. The tracks and the duration that it returns come
// from the prepared units and not from a count of those written, so they hold only if each unit
// was written.
AtomClip AtomClipWriter::finish()
{
    // Every writer is finalized before the first is closed and brings the clip's list up to date.
    for (const auto& writer : m_tracks->writers)
        writer->finalize();
    for (const auto& writer : m_tracks->writers) {
        writer->close();
        writer->updateFilelist();
    }

    const std::vector<std::string> files = paths();
    // This comes after the files are closed, as it rewrites the atom, and before the clip is
    // copied and saved below, so that the changed descriptor reaches both the copy and the AAF.
    if (m_picture == AtomPicture::PrivatelyLabelledVC3)
        relabelPrivately(m_tracks->clip->tracks().front(), files.front());

    AtomClip written;
    written.masterMob = m_tracks->clip->GetID();
    for (std::size_t index = 0; index < files.size(); ++index)
        written.tracks.push_back({files[index], m_tracks->units[index]});
    written.description = describe(written.tracks, static_cast<int>(m_tracks->units.front().size()), m_picture);

    written.filelist = std::make_shared<const Moravel::Filelist>(*m_tracks->clip);
    Moravel::ContainerIF aaf;
    m_tracks->clip->PutIntoFile(aaf);
    // The AAF is named after the clip, and each writer gives its clip the same name, so two clips
    // finished in one folder share this path.
    written.aafPath = m_folder + "/" + narrow(m_tracks->clip->name()) + ".aaf";
    Moravel::saveFile(wide(written.aafPath), aaf.serialize());
    return written;
}

AtomClip writeAtomClip(const TempDirectory& folder, int frames, int soundTracks, AtomPicture picture)
{
    AtomClipWriter writer(folder, frames, soundTracks, false, picture);
    for (int unit = 0; unit < frames; ++unit)
        writer.writeEditUnit(unit);
    return writer.finish();
}

// Changes the AAF in place. Slots whose ID is not in the map keep their origin, and a slot without
// an ID is looked up as 0.
void setMasterSlotOrigins(const std::string& aafPath, const Moravel::MobID& masterMob,
                          const std::map<std::uint32_t, std::int64_t>& origins)
{
    namespace Structural = MXF::SDK::Metadata::Structural;
    const auto container = Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(wide(aafPath));
    // A container that does not open and a mob that is not found both end as a null package, and
    // so in the one exception below.
    Structural::GenericPackage* package =
        container ? Structural::findPreface(container->metadata())->contentStorage()->package(masterMob.umid())
                  : nullptr;
    if (!package)
        throw std::runtime_error("The AAF " + aafPath + " has no such master mob.");
    for (Structural::TimelineTrack* track : package->tracks.ofClass<Structural::TimelineTrack>()) {
        if (const auto origin = origins.find(track->trackID().value_or(0)); origin != origins.end())
            track->origin(origin->second);
    }
    Moravel::saveFile(wide(aafPath), container->serialize());
}

// Passes the files on in the order given. An empty AAF path leaves the job without a metadata
// file, and a cut is copied, so the caller's need not outlive the call.
JobDefinition opAtomJob(const std::vector<std::string>& paths, const std::optional<InputMediaCut>& cut,
                        const std::string& aafPath)
{
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    if (!aafPath.empty())
        input.metaFilePath(wide(aafPath).c_str());
    for (const std::string& path : paths)
        input.pushBackMediaFilePath(wide(path).c_str());
    if (cut)
        job.setCutInfo(Core::makeShared<InputMediaCut>(*cut));
    return job;
}

} // namespace TestSupport
