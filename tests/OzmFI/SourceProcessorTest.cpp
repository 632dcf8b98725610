/*
 * Puts the OzmFI source processor to work on small media files that the tests write, and checks
 * the units that arrive at the sinks, the requests sent to the handler and the errors raised. In
 * the fixture, makeClip comes first, because description and processor build on the tracks and the
 * session it leaves behind. The first nextIteration call preloads, sinks are connected after it,
 * and further calls deliver units until one returns false. The handler shares m_behaviour with the
 * test, which sets it up beforehand and reads the request log and counters afterwards.
 */
#include "Descriptions/MediaAssetDescription.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "OzmFI/ClipReference.h"
#include "OzmFI/OzmFIMediaSession.h"
#include "OzmFI/OzmFIRequest.h"
#include "Processors/OzmFI/OzmFISourceProcessor.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/UzoUtils.h"
#include "tests/OzmFI/Fixtures.h"
#include "tests/Support/Command.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MetadataExtractor.h>
#include <Vantrel/OzmFISource.h>

#include <gtest/gtest.h>

namespace {

using namespace Vantrel;
using MXF::SDK::Templates::Rational64;
using OzmFITest::TrackContent;
using Processors::OzmFI::OzmFISourceProcessor;
using TestSupport::CollectingSink;

// One char becomes one wchar_t without any decoding, so the result is right only for ASCII text.
std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Keeps one string per unit, so a comparison with TrackContent::units checks the unit boundaries
// as well as the bytes.
std::vector<std::string> asText(const TestSupport::Units& units)
{
    std::vector<std::string> texts;
    for (const auto& unit : units)
        texts.emplace_back(unit.begin(), unit.end());
    return texts;
}

/// A clip of the test handler's format, a job that reads it, and its description as the handler's AAF would give it.
class OzmFISource : public TestSupport::LibraryTest {
protected:
    // A null cut leaves the job without cut info. Calling this again rewrites the same two files
    // and replaces the session, which lets one test go through several clips.
    void makeClip(const std::vector<TrackContent>& tracks, std::shared_ptr<InputMediaCut> cut = nullptr)
    {
        m_tracks = tracks;
        OzmFITest::writeContainerFile(m_media, tracks);
        OzmFI::ClipReference reference;
        reference.m_mediaFilePath = wide(m_media);
        // The same ID that m_handler registers, which ties the clip to the test handler.
        reference.m_containerHandlerID =
            std::make_shared<MXF::SDK::Types::UUID>(Utilities::toMxfUuid(OzmFITest::handlerA));
        Kiv::XML::XercesXMLSerializer serializer(L"ClipReference",
                                                 Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors());
        reference.store(serializer);
        // The job below names this file and not the media, whose path is given only inside the
        // reference.
        Kiv::XML::XMLManager::saveToFile(*serializer.document(), wide(m_directory.file("clip.ozmfi")).c_str(), true);

        JobDefinition job;
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(wide(m_directory.file("clip.ozmfi")).c_str());
        if (cut)
            job.setCutInfo(Core::makeShared<InputMediaCut>(*cut));
        // The new session is built before the old one is destroyed, so on a repeated call two
        // exist for a moment.
        m_session = std::make_unique<OzmFI::OzmFIMediaSession>(job);
    }

    // Needs at least one track from makeClip, since the duration is taken from the first. The
    // coding is applied to every track.
    AssetInfo_ptr description(PictureTrackInfo::PictureEssenceEncoding coding =
                                  PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN) const
    {
        auto asset = std::make_shared<AssetInfo>();
        // Every track is described as pictures: the processor reads all kinds alike.
        for (std::size_t i = 0; i < m_tracks.size(); ++i) {
            auto track = TestSupport::samplePictureTrack(static_cast<std::uint32_t>(i + 1));
            track->m_pictureEssenceEncoding = coding;
            track->m_editRate = Core::RATE_25;
            asset->m_tracks.push_back(track);
        }
        auto timecode = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
        timecode->m_editRate = 25;
        timecode->m_timecode = {25, 900'000, false};
        asset->m_sourceInfo.m_physicalSourceTimecodeTrack = timecode;
        asset->m_startTimecode = timecode->m_timecode;
        // Counts the first track's units at 25 a second: 2500 units give 2500/25, which is 100
        // seconds.
        asset->m_duration = Rational64(static_cast<std::int64_t>(m_tracks.front().units.size()), 25);
        return asset;
    }

    // A null asset stands for the description of the current tracks, with unknown picture coding.
    std::unique_ptr<OzmFISourceProcessor> processor(AssetInfo_ptr asset = nullptr)
    {
        return std::make_unique<OzmFISourceProcessor>(L"OzmFI source", *m_session, asset ? asset : description());
    }

    /// Preloads, connects a sink to each of the given tracks and runs to the end.
    std::vector<std::shared_ptr<CollectingSink>> run(OzmFISourceProcessor& source, std::vector<std::size_t> connected)
    {
        // This call has to come before trackCount and registerOutputTrackSink, which throw
        // InvalidState on a processor that is not preloaded.
        EXPECT_TRUE(source.nextIteration());
        // One entry per track, so the result is indexed like the processor's tracks; those left
        // unconnected stay null, which the check on closed sinks allows for.
        std::vector<std::shared_ptr<CollectingSink>> sinks(source.trackCount());
        for (const std::size_t index : connected) {
            sinks[index] = std::make_shared<CollectingSink>();
            source.registerOutputTrackSink(index, sinks[index]);
        }
        for (int guard = 0; source.nextIteration(); ++guard)
            EXPECT_LT(guard, 100'000);
        for (const auto& sink : sinks)
            EXPECT_TRUE(!sink || sink->closed());
        return sinks;
    }

    // The order of these members matters. m_media is built from m_directory, and m_handler refers
    // to m_behaviour. m_session stands last so that it is destroyed first, while the handler's
    // registration and the counters that a dying handler updates still exist.
    TestSupport::TempDirectory m_directory;
    const std::string m_media = m_directory.file("clip.pkt");
    std::vector<TrackContent> m_tracks;
    OzmFITest::HandlerBehaviour m_behaviour;
    const OzmFITest::RegisteredHandler m_handler{OzmFITest::handlerA, L"Test packets", m_behaviour};
    std::unique_ptr<OzmFI::OzmFIMediaSession> m_session;
};

TEST_F(OzmFISource, ReadsALongClipThroughChainedRequestsWithoutLosingAByte)
{
    makeClip({OzmFITest::pictureTrack(2500)});
    // Taken as a baseline, so the check at the end does not depend on the count being zero here.
    const int requestsBefore = OzmFI::OzmFISampleRequest::liveObjects();
    auto source = processor();
    const auto sinks = run(*source, {0});

    EXPECT_EQ(asText(sinks[0]->units()), m_tracks[0].units);
    EXPECT_EQ(source->processedEditUnitsCount(), 2500u);
    // An entry reads track:start+duration flags, with times in seconds as reduced fractions. The
    // 2500 units last 100 seconds, which are asked for as 40, 40 and 20, each request starting
    // where the one before it ends.
    EXPECT_EQ(m_behaviour.requests, (std::vector<std::string>{"1:0/1+40/1 0", "1:40/1+40/1 1", "1:80/1+20/1 1"}));
    EXPECT_EQ(*source->trackInfo(0)->m_framePreCharge, Rational64(0, 1));

    TestSupport::TempDirectory out;
    const auto bytes = sinks[0]->bytes();
    // The units joined together must also decode as one MJPEG stream, so ffprobe has to be
    // installed where this test runs.
    TestSupport::writeFile(out.file("frames.mjpeg"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(TestSupport::outputOf("ffprobe -v error -f mjpeg -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of default=nw=1:nk=1 " +
                                    TestSupport::shellQuoted(out.file("frames.mjpeg"))),
              "2500\n");
    // The live count can be compared with the baseline only once the processor and the requests it
    // holds are gone.
    source.reset();
    EXPECT_EQ(OzmFI::OzmFISampleRequest::liveObjects(), requestsBefore);
    EXPECT_EQ(m_behaviour.pendingRequests, 0);
}

TEST_F(OzmFISource, ACutStartsAtTheKeyFrameBeforeIt)
{
    // One cut of a ten-frame clip: how the handler splits units, how far apart the key frames are,
    // and what should come out.
    struct Case {
        const char* what;
        bool split;
        std::uint32_t keyInterval;
        InputMediaCut cut;
        // The expected units as an index into the track and a count, including frames before the
        // cut that are needed for decoding.
        std::size_t firstFrame, frames;
        Rational64 preCharge;
    };
    // In the last case the key frames are 0 and 5, so a cut at frame 7 is read from frame 5.
    // Frames 5 to 9 come out, five in all for a cut of three, and the pre-charge is 7 - 5 = 2
    // frames, or 2/25.
    const Case cases[] = {
        {"one frame", true, 1, {{4, 25}, {1, 25}}, 4, 1, {0, 1}},
        // The preload reads the whole unit, and its request is then done.
        {"one frame in one description", false, 1, {{4, 25}, {1, 25}}, 4, 1, {0, 1}},
        {"the last frame", true, 1, {{9, 25}, {1, 25}}, 9, 1, {0, 1}},
        {"into a GOP", true, 5, {{7, 25}, {3, 25}}, 5, 5, {2, 25}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The handler looks at this flag while it answers, so it has to be set before the
        // processor runs.
        m_behaviour.splitUnits = each.split;
        TrackContent track = OzmFITest::pictureTrack(10);
        track.keyInterval = each.keyInterval;
        makeClip({track}, std::make_shared<InputMediaCut>(each.cut));
        auto source = processor();
        const auto sinks = run(*source, {0});

        // A half-open range: first frame 5 with 5 frames takes units 5 up to, but not including,
        // 10.
        const std::vector<std::string> expected(m_tracks[0].units.begin() + each.firstFrame,
                                                m_tracks[0].units.begin() + each.firstFrame + each.frames);
        EXPECT_EQ(asText(sinks[0]->units()), expected);
        EXPECT_EQ(*source->trackInfo(0)->m_framePreCharge, each.preCharge);
    }
}

TEST_F(OzmFISource, ReadsPictureAndSoundInStep)
{
    makeClip({OzmFITest::pictureTrack(25, 1), OzmFITest::soundTrack(25, 2)});
    ASSERT_EQ(m_tracks[1].units.size(), 25u);
    auto source = processor();
    const auto sinks = run(*source, {0, 1});

    EXPECT_EQ(asText(sinks[0]->units()), m_tracks[0].units);
    EXPECT_EQ(asText(sinks[1]->units()), m_tracks[1].units);
    // Edit units are counted once for the clip and not per track, so two tracks of 25 units give
    // 25 and not 50.
    EXPECT_EQ(source->processedEditUnitsCount(), 25u);
}

TEST_F(OzmFISource, ATrackThatTheCutLeavesInItsFillerDeliversNothing)
{
    TrackContent late = OzmFITest::pictureTrack(5, 2);
    // The track begins at 5/25, after the cut from 0 to 3/25 has ended, so no unit of it falls
    // inside the cut.
    late.start = {5, 25};
    makeClip({OzmFITest::pictureTrack(10), late},
             std::make_shared<InputMediaCut>(Core::Rational{0, 1}, Core::Rational{3, 25}));
    const AssetInfo_ptr clip = description();
    // Has to equal the start written to the file, as the preload refuses a description whose
    // pre-filler differs from the handler's StartTime.
    clip->m_tracks[1]->m_preFillerLength = Rational64(5, 25);
    auto source = processor(clip);
    const auto sinks = run(*source, {0, 1});

    EXPECT_EQ(sinks[0]->units().size(), 3u);
    EXPECT_TRUE(sinks[1]->units().empty());
    EXPECT_EQ(*source->trackInfo(1)->m_framePreCharge, Rational64(0, 1));
    // Log entries begin with the track number, so this shows that not even a pre-charge request
    // was made for container track 2.
    EXPECT_EQ(std::count_if(m_behaviour.requests.begin(), m_behaviour.requests.end(),
                            [](const std::string& request) { return request.starts_with("2:"); }),
              0);
}

TEST_F(OzmFISource, SharesAContainerTrackAndLeavesUnconnectedOnesUnread)
{
    const TrackContent first = OzmFITest::pictureTrack(30, 1);
    TrackContent other = OzmFITest::pictureTrack(30, 2);
    std::reverse(other.units.begin(), other.units.end());
    // Two of the clip's tracks carry container number 1 and equal content, so both sinks should
    // receive the same units. The third is left without a sink.
    makeClip({first, first, other});
    auto source = processor();
    const auto sinks = run(*source, {0, 1});

    EXPECT_EQ(asText(sinks[0]->units()), first.units);
    EXPECT_EQ(asText(sinks[1]->units()), first.units);
    const auto ofTrackTwo = std::count_if(m_behaviour.requests.begin(), m_behaviour.requests.end(),
                                          [](const std::string& request) { return request.starts_with("2:"); });
    EXPECT_EQ(ofTrackTwo, 1) << "only the first request, for the pre-charge";
}

TEST_F(OzmFISource, StopsOnAbortWithNoRequestLeft)
{
    // Long enough to need several requests, so the abort comes while there is still much left to
    // read.
    makeClip({OzmFITest::pictureTrack(2500)});
    const int requestsBefore = OzmFI::OzmFISampleRequest::liveObjects();
    auto source = processor();
    ASSERT_TRUE(source->nextIteration());
    const auto sink = std::make_shared<CollectingSink>();
    source->registerOutputTrackSink(0, sink);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(source->nextIteration());
    // The abort itself only has to be accepted; the next iteration then returns false, and the
    // sink must be closed by that point.
    EXPECT_TRUE(source->attemptToAbort());
    EXPECT_FALSE(source->nextIteration());
    EXPECT_TRUE(sink->closed());
    // The preload delivers nothing to the sink and each of the five iterations after it delivers
    // one unit.
    EXPECT_EQ(sink->units().size(), 5u);

    // The handler lets go of a withdrawn request in its own time; closing it waits for that.
    source.reset();
    // Releasing the session lets its handler go too, and the handler's destructor joins the worker
    // and drops what is still queued. The three counts are settled only after that.
    m_session.reset();
    EXPECT_EQ(OzmFI::OzmFISampleRequest::liveObjects(), requestsBefore);
    EXPECT_EQ(m_behaviour.pendingRequests, 0);
    EXPECT_EQ(m_behaviour.liveHandlers, 0);
}

TEST_F(OzmFISource, KeepsToItsCallingOrder)
{
    makeClip({OzmFITest::pictureTrack(3)});
    auto source = processor();
    // Until the preload has run, the tracks are unknown to callers: connecting a sink and asking
    // for the count are both refused.
    EXPECT_THROW(source->registerOutputTrackSink(0, std::make_shared<CollectingSink>()), Exceptions::InvalidState);
    EXPECT_THROW(source->trackCount(), Exceptions::InvalidState);
    EXPECT_THROW(source->forceDetectBoundedEditUnitSize({}), Exceptions::NotImplemented);
    EXPECT_FALSE(source->isPreloaded());

    ASSERT_TRUE(source->nextIteration());
    // Overrides belong before the preload; afterwards even a null one is refused.
    EXPECT_THROW(source->setOverrides(nullptr), Exceptions::InvalidState);
    // The clip has one track, so index 1 is out of range, and this is reported rather than the
    // null sink.
    EXPECT_THROW(source->registerOutputTrackSink(1, nullptr), Exceptions::IndexOutOfBounds);
    source->registerOutputTrackSink(0, std::make_shared<CollectingSink>());
    ASSERT_TRUE(source->nextIteration());
    // After delivery has begun, a second sink for the same track is refused.
    EXPECT_THROW(source->registerOutputTrackSink(0, std::make_shared<CollectingSink>()), Exceptions::InvalidState);

    EXPECT_THROW_MESSAGE(OzmFISourceProcessor(L"none", *m_session, nullptr), Exceptions::InvalidValue,
                         L"Null source asset info is not expected.");
}

TEST_F(OzmFISource, RefusesADescriptionThatTheHandlerContradicts)
{
    TrackContent track = OzmFITest::pictureTrack(3);
    // The handler will report a start of 1/25 while the description leaves the pre-filler at zero,
    // and the preload compares the two.
    track.start = {1, 25};
    makeClip({track});
    auto source = processor();
    EXPECT_THROW_MESSAGE(source->nextIteration(), Exceptions::InvalidElement,
                         L"For track at index 0, m_preFillerLength from AAF metadata (0/1) and StartTime from "
                         L"Pelk::ITrack (1/25) differ");
    // A preload that throws must not leave the processor looking ready.
    EXPECT_FALSE(source->isPreloaded());
}

TEST_F(OzmFISource, LimitsThePreChargeOfLongGOPCuts)
{
    TrackContent track = OzmFITest::pictureTrack(20);
    track.keyInterval = 10;
    // Key frames are 0 and 10, so a cut at frame 15 needs 15 - 10 = 5 frames of pre-charge. The
    // limits of 4 and 5 below lie on either side of the boundary.
    makeClip({track}, std::make_shared<InputMediaCut>(Core::Rational{15, 25}, Core::Rational{2, 25}));
    const auto longGOP = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;
    {
        TestSupport::ScopedSettings settings("<MaxAllowedCutPrecharge>4</MaxAllowedCutPrecharge>");
        EXPECT_THROW_MESSAGE(processor(description(longGOP))->nextIteration(), Exceptions::OperationNotAllowed,
                             L"exceeds the maximum allowed configured precharge.");
        EXPECT_TRUE(processor(description())->nextIteration()) << "only long-GOP AVC is limited";
        // With this feature on, the same long-GOP cut passes although its 5 frames exceed the
        // limit of 4.
        const TestSupport::ScopedFeature cutter(Utilities::Features::KX_CUTTER);
        EXPECT_TRUE(processor(description(longGOP))->nextIteration());
    }
    // A pre-charge equal to the limit is still allowed.
    TestSupport::ScopedSettings settings("<MaxAllowedCutPrecharge>5</MaxAllowedCutPrecharge>");
    auto source = processor(description(longGOP));
    EXPECT_TRUE(source->nextIteration());
    EXPECT_EQ(*source->trackInfo(0)->m_framePreCharge, Rational64(5, 25));
}

TEST_F(OzmFISource, AHostReadsThroughThePublicInterface)
{
    struct HostSink final : DataIO::IQVSink {
        bool closed() const override { return m_closed; }
        void close() override { m_closed = true; }
        void writeUnit(DataIO::QVElementUnit unit) override
        {
            // A unit may consist of several segments, as when the handler splits it, so they are
            // merged before the bytes are copied out.
            const auto buffer = unit.mergedBuffer();
            m_units.emplace_back(reinterpret_cast<const char*>(buffer.ptr()), buffer.size());
        }
        std::vector<std::string> m_units;
        bool m_closed = false;
    };

    // The host's way: the clip's description from the metadata extractor, which reads the handler's AAF.
    m_behaviour.aafBytes = OzmFITest::clipAAF(4);
    makeClip({OzmFITest::pictureTrack(4)});
    // A second session on the same job, made through the public factory; the fixture's own serves
    // here only to supply the job definition.
    const MediaSession_ptr session = createOzmFIMediaSession(m_session->jobDefinition());
    const IMediaAssetDescription_ptr clip = MetadataExtractor().extractBitStreamInformation(*session, false);
    // The qualified name is needed: the unqualified one means the internal processor brought in by
    // the using-declaration above.
    Vantrel::OzmFISourceProcessor source(L"host", *session, *clip);
    EXPECT_THROW(source.trackCount(), Exceptions::InvalidState);

    ASSERT_TRUE(source.nextIteration());
    const auto sink = Core::makeShared<HostSink>();
    source.registerOutputTrackSink(0, sink);
    while (source.nextIteration()) {
    }
    EXPECT_EQ(sink->m_units, m_tracks[0].units);
    EXPECT_TRUE(sink->m_closed);
    EXPECT_EQ(source.outputDescription()->trackCount(), 1u);
}

} // namespace
