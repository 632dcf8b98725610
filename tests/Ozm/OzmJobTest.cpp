#include "tests/Ozm/TestClips.h"
#include "tests/Ozm/TestPlugin/VoskTestPlugin.h"
#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/Plugins/VoskTypes.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Vantrel;
using namespace TestSupport;

/// Writes OP1a from a clip that the test plug-in reads, through the clip's AAF as a host would name it.
class OzmJob : public ::testing::Test {
protected:
    OzmJob()
    {
        registerTestPlugin();
        writeTestClip(m_clip, testPackageUMID(), testClipAAF(wide(m_clip), testPackageUMID(), true, 0, L"Clip"));
        writeFile(m_aaf, testClipAAF(wide(m_clip), testPackageUMID(), true, 0, L"Clip"));
    }
    ~OzmJob() override { voskTestPluginSetAccessModes(7); }

    std::string run(std::uint32_t modes, const std::string& videoLabel = "", long long cutIn = 0,
                    long long cutLength = 0, const Rational32& rate = Core::RATE_25)
    {
        voskTestPluginSetAccessModes(modes);
        const std::string target = m_folder.file("out" + std::to_string(modes) + ".mxf");
        HostJob job(m_aaf, target);
        job.input().assetKind(AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET);
        job.input().metaFilePath(wide(m_aaf).c_str());
        if (cutLength > 0)
            job.cut({cutIn * rate.denominator(), rate.numerator()}, {cutLength * rate.denominator(), rate.numerator()});
        if (!videoLabel.empty())
            job.target().videoTemplate(wide(videoLabel).c_str());
        job.complete();
        return target;
    }

    TempDirectory m_folder;
    const std::string m_clip = m_folder.file("clip.vtc");
    const std::string m_aaf = m_folder.file("clip.aaf");
};

std::string joined(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& part : parts)
        all += part;
    return all;
}

/// The clip's tone is the same on both channels, and the target holds a mono track for each.
std::string leftChannel(const std::string& stereo)
{
    std::string mono;
    for (std::size_t offset = 0; offset + 6 <= stereo.size(); offset += 6)
        mono += stereo.substr(offset, 3);
    return mono;
}

TEST_F(OzmJob, RewrapsTheCodedPicturesAndThePCMByteForByte)
{
    const ClipMedia& media = clipMedia();
    for (const std::uint32_t modes : {1u, 4u, 7u}) {
        const std::string target = run(modes);
        expectPlayableMxf(target);
        EXPECT_EQ(streamBytes(target, 0), joined(media.pictures)) << modes;
        EXPECT_EQ(streamBytes(target, 1), leftChannel(media.pcm)) << modes;
        EXPECT_EQ(streamBytes(target, 2), leftChannel(media.pcm)) << modes;
    }
}

/// ffmpeg's average PSNR of the written pictures against the clip's from picture `first` on.
double psnrAgainstClip(const std::string& path, int first)
{
    const std::string report = outputOf(
        "ffmpeg -v info -nostats -i " + shellQuoted(path) + " -f rawvideo -pix_fmt uyvy422 -s " +
        std::to_string(ClipMedia::width) + "x" + std::to_string(ClipMedia::height) + " -i " +
        shellQuoted(clipPictures()) + " -lavfi \"[1:v]trim=start_frame=" + std::to_string(first) +
        ",setpts=PTS-STARTPTS[clip];[0:v]format=uyvy422[written];[written][clip]psnr=shortest=1\" -f null - 2>&1");
    const std::size_t average = report.find("average:");
    return average == std::string::npos ? 0 : std::stod(report.substr(average + 8));
}

TEST_F(OzmJob, TranscodesACutInSyncInEveryMode)
{
    const ClipMedia& media = clipMedia();
    for (const std::uint32_t modes : {1u, 2u, 4u}) {
        const std::string target = run(modes, "ProRes 422-HQ", 17, 10);
        expectDecodableMxf(target);
        EXPECT_EQ(pictureChecksums(target).size(), 10u) << modes;
        const double atCut = psnrAgainstClip(target, 17);
        EXPECT_GT(atCut, 35) << modes;
        EXPECT_GT(atCut, psnrAgainstClip(target, 16) + 3) << "the first picture is that of the cut";
        EXPECT_EQ(streamBytes(target, 1), leftChannel(media.pcm.substr(17 * 1920 * 6, 10 * 1920 * 6))) << modes;
    }
}

/// 24-bit samples as ffmpeg decodes them, to 32 bits.
std::string widened(const std::string& samples)
{
    std::string wide;
    for (std::size_t offset = 0; offset + 3 <= samples.size(); offset += 3)
        wide += '\0' + samples.substr(offset, 3);
    return wide;
}

TEST_F(OzmJob, CutsLongGOPPicturesFromTheirKeyPictureInBothCodedModesAndKeepsTheSoundInStep)
{
    const ClipMedia& media = clipMedia();
    const std::vector<std::string> cut(media.pictures.begin() + 12, media.pictures.begin() + 27);
    const std::string cutSound = widened(leftChannel(media.pcm.substr(17 * 1920 * 6, 10 * 1920 * 6)));
    for (const std::uint32_t modes : {1u, 4u}) {
        const std::string target = run(modes, "", 17, 10);
        expectPlayableMxf(target);
        // ffmpeg shows the five pictures of pre-charge before the origin too.
        EXPECT_EQ(streamBytes(target, 0), joined(cut)) << modes;
        const std::vector<std::string> played = playedSoundChannels(target);
        ASSERT_EQ(played.size(), 2u);
        for (const std::string& track : played)
            EXPECT_TRUE(track == cutSound) << modes << ": " << track.size() << " bytes played";
    }
}

// At 30000/1001 the file counts its samples 1602, 1601, 1602, 1601, 1602 from its first edit unit, pre-charge
// included: the silence that stands for the pre-charge of sound that the plug-in gives from the cut on must hold as
// many, or all of the cut's sound lies a sample late.
TEST_F(OzmJob, KeepsTheSoundOfALongGOPCutAt30000Over1001InStepAfterEachPreCharge)
{
    writeTestClip(m_clip, testPackageUMID(),
                  testClipAAF(wide(m_clip), testPackageUMID(), true, 0, L"Clip", Core::RATE_2997), true, SIZE_MAX,
                  UINT64_MAX, Core::RATE_2997);
    writeFile(m_aaf, testClipAAF(wide(m_clip), testPackageUMID(), true, 0, L"Clip", Core::RATE_2997));
    const std::string source = leftChannel(clipMedia().pcm);
    for (const long long cutIn : {13, 14, 15, 16}) {
        SCOPED_TRACE("in point " + std::to_string(cutIn));
        const std::string target = run(1, "", cutIn, 10, Core::RATE_2997);
        const std::vector<std::string> played = playedSoundChannels(target);
        ASSERT_EQ(played.size(), 2u);
        // The plug-in's first sample of the frame, by either rounding of 1601.6 samples a frame.
        const std::size_t floor = static_cast<std::size_t>(cutIn * 8008 / 5);
        const std::size_t ceiling = static_cast<std::size_t>((cutIn * 8008 + 4) / 5);
        const auto from = [&](std::size_t sample) { return widened(source.substr(3 * sample, 3 * 10 * 1601)); };
        for (const std::string& track : played) {
            const std::string start = track.substr(0, 4 * 10 * 1601);
            EXPECT_TRUE(start == from(floor) || start == from(ceiling))
                << "the cut's sound lies at sample "
                << static_cast<long long>(widened(source).find(track.substr(4000, 64))) / 4 - 1000 << ", not " << floor
                << " or " << ceiling;
        }
    }
}

} // namespace
