/*
 * Builds the material of the Ozm|FI tests: the AAF bytes that a handler gives out as metadata, and
 * picture and sound tracks cut into units of one frame at 25/1. Pictures and tones are made by
 * ffmpeg through a fixture cache, with the frame count in the file name so that each length has
 * its own entry. The AAF is assembled in memory and returned as a byte string.
 */
#include "tests/OzmFI/Fixtures.h"

#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/File.h"
#include "platform/AAF/Helper.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

namespace OzmFITest {

namespace Moravel = Moravel14::Zuvo::Generic;
constexpr MXF::SDK::Templates::Rational32 rate25{25, 1};

std::string clipAAF(std::int64_t frames)
{
    // Ten hours are 10 * 3600 * 25 = 900000 frames. The clip below uses the same start as its
    // tape.
    Moravel::PhysicalMobDescription tape{
        .mobName = L"TAPE 1",
        .timecode = Moravel::TimeCode(25, false, 10 * 3600 * 25),
        .tracks = {{Moravel::TrackKind::Picture, 1, 1}, {Moravel::TrackKind::Timecode, 2, 1}}};
    Moravel::Filelist clip(Moravel::TimeCode(25, false, 10 * 3600 * 25), L"Interview", rate25, tape);
    // The source mob ID is the tape's own, which links the picture to the tape given to the file
    // list.
    Moravel::MediaSegment picture{.length = frames, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    const auto descriptor = Moravel::Descriptors::Providers::DVDescriptorProvider(
        rate25, Moravel::Descriptors::Providers::DVClass::DVBased50);
    descriptor->storedWidth(64);
    descriptor->storedHeight(48);
    descriptor->frameLayout(0);
    descriptor->aspectRatio(MXF::SDK::Templates::Rational32(4, 3));
    picture.mediaDescriptor = descriptor;
    Moravel::Descriptors::addLocator(*picture.mediaDescriptor, L"file:///media/clip.pkt");
    // The reference points to the track inside the clip, so the segment added through it ends up
    // in the file. All of this has to come before PutIntoFile.
    Moravel::MediaTrack& track = clip.insertTrack(Moravel::MediaTrack({Moravel::TrackKind::Picture, 0}, rate25));
    track.setOwnerMobID(Moravel::MobID::createUnique());
    track.AddSegment(picture);

    Moravel::ContainerIF container;
    clip.PutIntoFile(container);
    const std::vector<std::uint8_t> bytes = container.serialize();
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> jpegFrames(int count)
{
    const std::string frames = std::to_string(count);
    const std::string path = TestSupport::cachedFixture(
        "ozmfi-jpeg-" + frames + ".nut",
        "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v " + frames + " -c:v mjpeg -f nut \"$OUT\"");
    return TestSupport::streamPackets(path, 0);
}

TrackContent soundTrack(int frames, std::uint32_t number)
{
    // The division is in floating point: 10 frames give 0.400000 seconds.
    const std::string seconds = std::to_string(frames / 25.0);
    const std::string path = TestSupport::cachedFixture(
        "ozmfi-tone-" + std::to_string(frames) + ".pcm",
        "ffmpeg -v error -f lavfi -i sine=frequency=1000:sample_rate=48000 -t " + seconds + " -ac 2 -f s16le \"$OUT\"");
    const std::string bytes = TestSupport::readFile(path);
    // One frame is 48000 / 25 = 1920 samples, times 2 channels and 2 bytes, which makes 7680
    // bytes.
    constexpr std::size_t unitBytes = 1920 * 2 * 2;
    TrackContent track;
    track.number = number;
    // Only whole units are taken; a shorter rest at the end of the tone is dropped.
    for (std::size_t offset = 0; offset + unitBytes <= bytes.size(); offset += unitBytes)
        track.units.push_back(bytes.substr(offset, unitBytes));
    return track;
}

TrackContent pictureTrack(int frames, std::uint32_t number)
{
    TrackContent track;
    track.number = number;
    track.units = jpegFrames(frames);
    return track;
}

} // namespace OzmFITest
