/*
 * Checks how the metadata in a handler's AAF is reconciled with the tracks the same handler
 * reports, and how a media file is listed as a volume with one clip. A test writes a small
 * container file through the fixture, lets a media session find the registered handler for it and
 * passes that handler to the extractor. The AAF length and the track contents are set separately,
 * so the two sides can agree or differ. Differences in placing and length are expected as
 * warnings, a different track count as an exception. The last test follows a written reference
 * file back into a new session.
 */
#include "Model/AssetInfo.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Model/EssenceTrackInfo.h"
#include "OzmFI/OzmFIAssetInfoExtractor.h"
#include "OzmFI/OzmFIMediaSession.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/UzoCreate.h"
#include "Utilities/UzoUtils.h"
#include "tests/OzmFI/Fixtures.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MetadataExtractor.h>
#include <Vantrel/VolumeInfo.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using namespace Vantrel;
using MXF::SDK::Templates::Rational64;
using OzmFI::OzmFIAssetInfoExtractor;
using OzmFITest::TrackContent;

// Members are built in the order of their declaration: the directory before the path inside it,
// and the behaviour before the handler registered with it. Destruction runs backwards, so the
// session goes while the handler's registration and behaviour still exist.
class OzmFIDescription : public TestSupport::LibraryTest {
protected:
    /// The handler of a file of those tracks, whose metadata is an AAF of `aafFrames` frames.
    UzoPtr<Pelk::IContainerBase> handlerOf(const std::vector<TrackContent>& tracks, std::int64_t aafFrames)
    {
        // The handler is already registered by now and reads the bytes through the shared
        // behaviour. A second call in one test therefore replaces the AAF, the clip file and the
        // session of the first.
        m_behaviour.aafBytes = OzmFITest::clipAAF(aafFrames);
        OzmFITest::writeContainerFile(m_media, tracks);
        OzmFI::ClipReference reference;
        // Only the path is set, with no handler ID, so the session has to find the handler by
        // probing.
        reference.m_mediaFilePath = std::filesystem::path(m_media).wstring();
        m_session = std::make_unique<OzmFI::OzmFIMediaSession>(JobDefinition());
        return m_session->getContainer().queryContainerHandler(reference);
    }

    TestSupport::TempDirectory m_directory;
    const std::string m_media = m_directory.file("clip.pkt");
    OzmFITest::HandlerBehaviour m_behaviour;
    const OzmFITest::RegisteredHandler m_handler{OzmFITest::handlerA, L"Test packets", m_behaviour};
    std::unique_ptr<OzmFI::OzmFIMediaSession> m_session;
};

TEST_F(OzmFIDescription, DescribesTheClipFromItsAAFAsTheHandlerPlacesIt)
{
    TestSupport::LogCapture log(TestSupport::LogCapture::Level::Warn);
    const auto agreeing = handlerOf({OzmFITest::pictureTrack(10)}, 10);
    const AssetInfo_ptr clip = OzmFIAssetInfoExtractor().extract(*agreeing, false);
    ASSERT_EQ(clip->m_tracks.size(), 1u);
    // Durations are in seconds: 10 frames at 25/1 are 10/25.
    EXPECT_EQ(clip->m_duration, Rational64(10, 25));
    EXPECT_EQ(clip->m_materialName, L"Interview");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NO_THROW(OzmFIAssetInfoExtractor::validateCompatibility(*clip, *agreeing));

    // What the handler says wins, with a warning for each difference.
    TrackContent placed = OzmFITest::pictureTrack(12);
    // The start of one frame becomes the pre-filler and the origin of two frames the pre-charge.
    // The AAF has 0/1 for both, so each gives its own warning. The start does not lengthen the
    // clip, which stays at 10/25.
    placed.start = {1, 25};
    placed.origin = {2, 25};
    const auto differing = handlerOf({placed}, 10);
    const AssetInfo_ptr fixed = OzmFIAssetInfoExtractor().extract(*differing, false);
    EXPECT_EQ(fixed->m_duration, Rational64(10, 25));
    EXPECT_EQ(fixed->m_tracks[0]->m_preFillerLength, Rational64(1, 25));
    EXPECT_EQ(fixed->m_tracks[0]->m_essencePreCharge, Rational64(2, 25));
    // This has to be checked before the longer clip below, because the same capture then receives
    // a duration warning.
    EXPECT_FALSE(log.contains(L"The values of duration")) << "12 frames less an origin of 2 are the AAF's 10";
    EXPECT_TRUE(log.contains(L"For track at index 0, m_preFillerLength from AAF metadata (0/1) and StartTime from "
                             L"Pelk::ITrack (1/25) differ; using the latter"));
    EXPECT_TRUE(log.contains(L"m_essencePreCharge from AAF metadata (0/1) and Origin from Pelk::ITrack (2/25) differ"));

    // With no origin to subtract, all 12 frames count against the AAF's 10. The message shows the
    // AAF's 10/25 reduced to 2/5.
    const auto longer = handlerOf({OzmFITest::pictureTrack(12)}, 10);
    EXPECT_EQ(OzmFIAssetInfoExtractor().extract(*longer, false)->m_duration, Rational64(12, 25));
    EXPECT_TRUE(log.contains(L"The values of duration calculated on the base of AAF metadata (2/5) and duration from "
                             L"IContainerBase (12/25) differ; using the latter"));
    // The same difference that extraction settles with a warning is an error here: the first clip
    // still has a pre-filler of 0/1, and this handler starts its track at 1/25.
    EXPECT_THROW_MESSAGE(OzmFIAssetInfoExtractor::validateCompatibility(*clip, *differing), Exceptions::InvalidElement,
                         L"and StartTime from Pelk::ITrack (1/25) differ");
}

TEST_F(OzmFIDescription, RefusesAHandlerWithAnotherTrackCount)
{
    // The AAF describes one picture track whatever the file holds, so a second track in the file
    // is enough to make the counts differ.
    const auto handler = handlerOf({OzmFITest::pictureTrack(10, 1), OzmFITest::pictureTrack(10, 2)}, 10);
    EXPECT_THROW_MESSAGE(OzmFIAssetInfoExtractor().extract(*handler, false), Exceptions::InvalidElement,
                         L"The values of track count from AAF metadata (1) and track count from IContainerBase (2) "
                         L"differ");
    // The session left behind by handlerOf was made from an empty job, so it has no file-based
    // input to extract from.
    EXPECT_THROW_MESSAGE(OzmFIAssetInfoExtractor().extract(*m_session, false), Exceptions::OperationNotAllowed,
                         L"The input media asset is not file-based.");
    // A session of another type is turned away for its type, with a different exception from the
    // one for a missing input.
    EXPECT_THROW_MESSAGE(OzmFIAssetInfoExtractor().extract(Utilities::MediaSessionGeneric(JobDefinition()), false),
                         Exceptions::InvalidElement,
                         L"OzmFIAssetInfoExtractor requires Ozm|FI media session instance.");
}

TEST_F(OzmFIDescription, ListsTheClipOfAFileWithItsReference)
{
    // The clip file does not carry this magic, so the second handler refuses it whenever it is
    // probed.
    OzmFITest::HandlerBehaviour refusing;
    refusing.magic = "NONE";
    const OzmFITest::RegisteredHandler other(OzmFITest::handlerB, L"Refuses", refusing);
    // Called for the file and the AAF it sets up; the handler it returns is released at once.
    handlerOf({OzmFITest::pictureTrack(10)}, 10);
    const std::string folder = m_directory.file("refs");
    const TestSupport::LogCapture log;
    const IVolumeInfo_ptr listed = MetadataExtractor().extractOzmFIVolumeInfo(
        std::filesystem::path(m_media).wstring().c_str(), std::filesystem::path(folder).wstring().c_str(), L"cam");
    EXPECT_TRUE(log.contains(L"Extracting Ozm|FI Volume Info from: " + std::filesystem::path(m_media).wstring()));
    const auto& volume = dynamic_cast<const VolumeInfo&>(*listed);
    EXPECT_EQ(std::wstring(volume.volumeName()), L"Unknown");
    ASSERT_EQ(volume.clipInfoCount(), 1u);
    const ClipInfo& clip = volume.clipInfoAt(0);
    EXPECT_EQ(std::wstring(clip.clipName()), L"Interview");
    // Counted in frames here, unlike the rational seconds of the asset info.
    EXPECT_EQ(clip.duration(), 10);
    EXPECT_EQ(std::wstring(clip.masterMobId()).size(), 68u);

    // Despite its name, aafPath leads to the XML clip reference written to the output folder, not
    // to an AAF.
    const std::filesystem::path written(clip.aafPath());
    EXPECT_EQ(written.parent_path(), std::filesystem::path(folder));
    // Only the shape of the name can be checked: the prefix passed in, groups of digits and the
    // extension.
    EXPECT_TRUE(std::regex_match(written.filename().string(),
                                 std::regex(R"(cam_\d\d-\d\d-\d{4}_\d\d-\d\d-\d\d-\d{6}\.ozmfi)")));
    const std::string xml = TestSupport::readFile(written.string());
    EXPECT_EQ(TestSupport::schemaViolations(xml, Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors()), "");
    EXPECT_EQ(TestSupport::textAt(xml, "MediaURI"), "file://" + m_media);
    EXPECT_EQ(TestSupport::textAt(xml, "ContainerHandler/Name"), "Test packets");
    EXPECT_EQ(TestSupport::textAt(xml, "ContainerHandler/ID"), "6e.7f.1a.20.0b.3c.4d.5e.8f.90.a1.b2.c3.d4.e5.f1");

    // The reference names the handler, so opening the clip asks no other.
    const int probes = refusing.initializations;
    JobDefinition job;
    FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET);
    input.metaFilePath(clip.aafPath());
    OzmFI::OzmFIMediaSession session(job);
    EXPECT_TRUE(session.getContainer().queryInputContainerHandler());
    EXPECT_EQ(refusing.initializations, probes);
}

} // namespace
