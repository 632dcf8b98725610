#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <regex>

// Whole jobs that change the raster, the scan or the frame rate on the way between a decoder and an encoder, checked by
// ffprobe and ffmpeg.

namespace {

using namespace TestSupport;

/// The mean PSNR of the luma of the pictures of `path` against those of `source`, each first through its filter, the
/// source's then brought to the raster of the other.
double meanPsnr(const std::string& path, const std::string& codedFilter, const std::string& source,
                const std::string& sourceFilter)
{
    const TempDirectory folder;
    const std::string stats = folder.file("psnr.txt");
    outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -i " + shellQuoted(source) + " -lavfi \"[0:v]" +
             codedFilter + ",setsar=1[coded];[1:v]" + sourceFilter +
             "[source];[source][coded]scale2ref=flags=bicubic[scaled][reference];"
             "[scaled][reference]psnr=shortest=1:stats_file=" +
             stats + "\" -f null -");
    const std::string text = readFile(stats);
    const std::regex luma("psnr_y:([0-9.]+|inf)");
    double sum = 0;
    int count = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), luma); match != std::sregex_iterator(); ++match) {
        sum += (*match)[1] == "inf" ? 100.0 : std::stod((*match)[1]);
        ++count;
    }
    return count ? sum / count : 0;
}

struct Change {
    const char* name;
    Clip source;
    const char* label;
    const char* size;       ///< As ffprobe gives width and height.
    const char* fieldOrder; ///< As ffprobe states it.
    int frames;
    /// The parts of the pictures that should match: in D10 the picture starts below 32 lines of blanking.
    const char* codedFilter;
    const char* sourceFilter;
};

std::ostream& operator<<(std::ostream& stream, const Change& change)
{
    return stream << change.name;
}

class PictureTransforms : public testing::TestWithParam<Change> {
protected:
    std::string transcode(const Change& change, const std::string& source)
    {
        HostJob job(source, m_folder.file("out.mxf"));
        job.target().videoTemplate(wide(change.label).c_str());
        job.target().audioTemplate(L"PCM");
        job.complete();
        return job.writtenFiles().at(0);
    }

    TempDirectory m_folder;
};

TEST_P(PictureTransforms, ReachTheRasterScanAndRateOfTheLabel)
{
    const Change& change = GetParam();
    const std::string source = op1aClip(change.source);
    const std::string written = transcode(change, source);

    EXPECT_EQ(probe(written, "stream=width,height", "-select_streams v"), change.size);
    EXPECT_EQ(probe(written, "stream=field_order", "-select_streams v"), change.fieldOrder);
    EXPECT_EQ(probe(written, "stream=nb_read_frames", "-count_frames -select_streams v"),
              std::to_string(change.frames));
    // A picture a line off, or squeezed into the wrong part of the raster, stays far below this.
    EXPECT_GE(meanPsnr(written, change.codedFilter, source, change.sourceFilter), 30);
}

using enum ClipCoding;

INSTANTIATE_TEST_SUITE_P(Jobs, PictureTransforms,
                         testing::Values(Change{"HDToSD",
                                                {.coding = MPEG2HD422, .frames = 6},
                                                "IMX 50 - 576i/25",
                                                "720 608",
                                                "tt",
                                                6,
                                                "crop=720:576:0:32",
                                                "null"},
                                         Change{"SDToHD",
                                                {.coding = D10, .frames = 6},
                                                "XDCAM-HD 50 - 1080i/25",
                                                "1920 1080",
                                                "tt",
                                                6,
                                                "null",
                                                "crop=720:576:0:32"},
                                         Change{"UHDToHD",
                                                {.coding = ProRes, .frames = 4, .options = "-s 3840x2160"},
                                                "ProRes 422-HQ - 1080p/25",
                                                "1920 1080",
                                                "progressive",
                                                4,
                                                "null",
                                                "null"}),
                         testing::PrintToStringParamName());

TEST_F(PictureTransforms, WeaveTwoProgressiveFramesIntoTheFieldsOfOneWithTheEarlierOnTop)
{
    const Change change{"", {}, "XDCAM-HD 50 - 1080i/25", "1920 1080", "tt", 4, "", ""};
    const std::string source = op1aClip({.coding = ProRes, .frames = 8, .rate = "50", .options = "-s 1920x1080"});
    const std::string written = transcode(change, source);

    EXPECT_EQ(probe(written, "stream=field_order", "-select_streams v"), "tt");
    EXPECT_EQ(probe(written, "stream=nb_read_frames", "-count_frames -select_streams v"), "4");
    const std::string even = "select='not(mod(n\\,2))'", odd = "select='mod(n\\,2)'";
    const double top = meanPsnr(written, "field=top", source, even);
    const double bottom = meanPsnr(written, "field=bottom", source, odd);
    EXPECT_GE(top, 30);
    EXPECT_GE(bottom, 30);
    // The frames of a pair differ: swapped fields would match each other's frame worse.
    EXPECT_GT(top, meanPsnr(written, "field=top", source, odd) + 1);
}

} // namespace
