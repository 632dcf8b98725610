#include "tests/OzmFI/Fixtures.h"

#include "tests/Support/Fixture.h"
#include "tests/Support/MediaFixtures.h"

namespace OzmFITest {

std::vector<std::string> jpegFrames(int count)
{
    const std::string frames = std::to_string(count);
    const std::string path = TestSupport::cachedFixture(
        "ozmfi-jpeg-" + frames + ".nut",
        "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v " + frames + " -c:v mjpeg -f nut \"$OUT\"");
    return TestSupport::streamPackets(path, 0);
}

TrackContent pictureTrack(int frames, std::uint32_t number)
{
    TrackContent track;
    track.number = number;
    track.units = jpegFrames(frames);
    return track;
}

} // namespace OzmFITest
