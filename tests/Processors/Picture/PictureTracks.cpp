/*
 * Builds uncompressed picture tracks and obtains raw frames from ffmpeg for the picture tests.
 * ffmpegFrames() and ffmpegFiltered() share one command builder, get the path of the result from
 * cachedFixture() and read that file whole; the former cuts it into units, the latter keeps one
 * buffer. writePng() goes the other way, from bytes to an image.
 */
#include "tests/Processors/Picture/PictureTracks.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "tests/Support/Command.h"
#include "tests/Support/Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace PictureTests {
namespace {

using namespace TestSupport;

Bytes readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// An empty filter leaves out -vf altogether. $OUT stands in double quotes, so the shell fills in
// the output path when the command runs.
std::string ffmpegCommand(const std::string& source, const std::string& filter, const std::string& pixelFormat,
                          int frames)
{
    return "ffmpeg -v error -f lavfi -i " + shellQuoted(source) +
           (filter.empty() ? "" : " -vf " + shellQuoted(filter)) + " -frames:v " + std::to_string(frames) +
           " -pix_fmt " + pixelFormat + " -f rawvideo -y \"$OUT\"";
}

} // namespace

PictureTrackInfo_ptr uncompressed(ComponentOrder order, ComponentType type, Raster raster)
{
    auto track = std::make_shared<PictureTrackInfo>();
    track->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    track->m_pixelFormat = createPixelFormat(order, type);
    track->m_storedWidth = track->m_sampledWidth = track->m_displayWidth = raster.width;
    track->m_storedHeight = track->m_sampledHeight = track->m_displayHeight = raster.height;
    track->m_frameLayout = MXF::SDK::Metadata::Structural::FRAME_LAYOUT_FULL_FRAME;
    track->m_editRate = track->m_sampleRate = 25;
    track->m_displayAspectRatio = {16, 9};
    track->m_framePreCharge = 0;
    // Comes last because the size is computed from the track itself, so its format and raster must
    // already be set.
    track->m_boundedEditUnitSize = PictureTrackInfoHandler::uncompressedBufferSize(*track);
    return track;
}

Units ffmpegFrames(const std::string& source, const std::string& pixelFormat, int frames)
{
    const std::string command = ffmpegCommand(source, "", pixelFormat, frames);
    const Bytes all = readFile(cachedFixture("frames.raw", command));
    // Raw video has no headers, so an equal division gives the frame size: ten 64x48 frames in
    // uyvy422 are 61440 bytes, 6144 each.
    return splitEvery(all.size() / frames, all);
}

Bytes ffmpegFiltered(const std::string& source, const std::string& filter, const std::string& pixelFormat, int frames)
{
    return readFile(cachedFixture("filtered.raw", ffmpegCommand(source, filter, pixelFormat, frames)));
}

void writePng(const Bytes& frame, Raster raster, const std::string& pixelFormat, const std::string& path)
{
    const std::string raw = path + ".raw";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ffmpeg reads it.
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(frame.data()), frame.size());
    runCommand("ffmpeg -v error -f rawvideo -pix_fmt " + pixelFormat + " -s " + std::to_string(raster.width) + "x" +
               std::to_string(raster.height) + " -i " + shellQuoted(raw) + " -frames:v 1 -y " + shellQuoted(path));
    std::remove(raw.c_str());
}

double meanDifference(const Bytes& a, const Bytes& b)
{
    EXPECT_EQ(a.size(), b.size());
    double sum = 0;
    // EXPECT_EQ records a size mismatch but does not stop, so the shorter length keeps the loop
    // inside both buffers.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        sum += std::abs(int{a[i]} - int{b[i]});
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

Bytes filled(std::size_t size, std::uint8_t value)
{
    return Bytes(size, value);
}

} // namespace PictureTests
