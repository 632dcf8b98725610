#include "tests/Ozm/TestClips.h"
#include "tests/Ozm/TestPlugin/VoskTestPlugin.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/Plugins/VoskTypes.h>

#include <gtest/gtest.h>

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

    std::string run(std::uint32_t modes, const std::string& videoLabel = "")
    {
        voskTestPluginSetAccessModes(modes);
        const std::string target = m_folder.file("out" + std::to_string(modes) + ".mxf");
        HostJob job(m_aaf, target);
        job.input().assetKind(AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET);
        job.input().metaFilePath(wide(m_aaf).c_str());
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

} // namespace
