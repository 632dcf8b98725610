/*
 * Exercises AAFCreator from end to end: an asset is turned into its XML description, a creator is
 * built from that text, and the AAF it produces is checked. The checks go through outside tools,
 * through the Moravel container reader and through the AAF extractor. The other tests fix the
 * order of calls: options and notification channels go in before the first createAAF, which
 * settles the result, and later calls hand back the same buffer or, for setters, throw. Numbered
 * UMIDs tie each track to its file mob, so the tests can tell kept identities from new ones.
 */
#include <Vantrel/AAFCreator.h>

#include "AAF/AAFAssetInfoExtractor.h"
#include "Handlers/AssetInfoHandler.h"
#include "Notifications/IChainNotificationChannel.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/MediaParameters.h>
#include <Vantrel/Notifications/NotificationChannelFactory.h>
#include <Vantrel/UserProductInfo.h>

#include <gmock/gmock.h>

#include <fstream>
#include <functional>

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;
using testing::ElementsAre;
using testing::Pair;

// Shared by all creators that creatorOf builds. No test reads these values back from the AAF.
const ProductInfo product(UserProductInfo(L"Maker", L"Logger", L"desk 2",
                                          {1, 2, 3, 4, ProductVersion::RELEASE_RELEASED},
                                          L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));

/// Ten seconds of picture, labelled stereo and data, which start ten frames into the clip, each with a package of its
/// own.
AssetInfo_ptr describedClip()
{
    const AssetInfo_ptr asset = sampleAsset();
    for (std::uint8_t i = 0; i < asset->m_tracks.size(); ++i) {
        // The filler is a fraction of a second: 2/5 s at the clip's 25 frames per second gives the
        // ten frames the tests look for.
        asset->m_tracks[i]->m_preFillerLength = {2, 5};
        // The tracks get the UMIDs 10, 11 and 12 in order, so a file mob found in the AAF can be
        // traced to its track by number.
        asset->m_tracks[i]->m_packageUID = numberedUMID(10 + i);
    }
    asset->m_taggedValues = {{L"Scene", L"12"}, {L"Take", L"3"}};
    return asset;
}

// The creator is given only the XML text and its size, not the AssetInfo, so a value can reach the
// AAF only if the description carries it.
std::unique_ptr<AAF::AAFCreator> creatorOf(const AssetInfo& asset)
{
    const DataIO::QVBufferHolder document = AssetInfoHandler::mediaAssetDescriptionXML(asset);
    return std::make_unique<AAF::AAFCreator>(document.ptr(), document.size(), product);
}

// Reads the AAF straight from memory, without a file. Tests that use the result at length first
// assert that it is not null.
std::unique_ptr<Moravel::ContainerIF> opened(const DataIO::QVBufferHolder& aaf)
{
    return Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer({aaf.ptr(), aaf.size()});
}

class AAFCreatorTest : public LibraryTest {};

// Checks the file from outside in: first that independent tools recognise it, then the master mob,
// the physical source, each track and finally the audio labels.
TEST_F(AAFCreatorTest, WritesTheDescribedClipAsAnAAFThatReadsBack)
{
    const std::unique_ptr<AAF::AAFCreator> creator = creatorOf(*describedClip());
    // Without this the file mobs would get new identities, and the lookups by UMID 10 to 12 below
    // would find nothing.
    creator->setKeepFileMobIDs(true);
    MediaParameters parameters;
    parameters.tapeName(L"TAPE 9");
    parameters.masterMobID(Moravel::MobID(numberedUMID(3)).to_string().c_str());
    creator->setMediaParameters(parameters);
    const DataIO::QVBufferHolder aaf = creator->createAAF();

    TempDirectory folder;
    const std::string path = folder.file("clip.aaf");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tools below open the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(aaf.ptr()), aaf.size());
    // Needs Python with the olefile module on the machine. The expected text includes the newline
    // that print adds.
    EXPECT_EQ(outputOf("/usr/bin/python3 -c 'import olefile, sys; print(olefile.OleFileIO(sys.argv[1]).exists("
                       "\"Header-2/Content-3b03\"))' " +
                       shellQuoted(path)),
              "True\n");
    EXPECT_EQ(outputOf("mediainfo --Inform='General;%Format%' " + shellQuoted(path)), "AAF\n");

    const std::unique_ptr<Moravel::ContainerIF> container = opened(aaf);
    ASSERT_NE(container, nullptr);
    // Comparing with a whole list also proves that there is exactly one master mob, with the ID
    // set in the parameters above.
    ASSERT_EQ(container->GetMasterMobIDs(), std::vector<Moravel::MobID>{numberedUMID(3)});
    // The cast to a reference throws if the mob is of another kind, so the test fails here instead
    // of reading a wrong object.
    const auto& master = dynamic_cast<const Moravel::MasterMobIF&>(*container->GetMob(numberedUMID(3)));
    EXPECT_EQ(master.GetName(), L"Clip");
    EXPECT_THAT(master.GetStringAttributes(Moravel::userAttributeGroup),
                ElementsAre(Pair(L"Scene", L"12"), Pair(L"Take", L"3")));
    // Ten hours in frames: 10 * 3600 * 25 = 900000, a start timecode of 10:00:00:00.
    EXPECT_EQ(master.GetTimeCode().Position64(), 10 * 3600 * 25);

    const auto& physical = *container->GetMob(master.GetPhysicalSourceMobID());
    EXPECT_EQ(physical.GetMobID(), Moravel::MobID(numberedUMID(2)));
    EXPECT_EQ(physical.GetName(), L"TAPE 9");

    // Each track starts after its filler of ten frames and plays the file mob of its own package.
    const std::vector<Moravel::SlotID> slots = master.GetSlotIDs();
    for (std::uint8_t i = 0; i < 3; ++i) {
        // The plus promotes the 8-bit counter to int, so that a failure message shows a number and
        // not a character.
        SCOPED_TRACE(+i);
        const std::vector<Moravel::MediaSegment> segments = master.GetSegments(slots.at(i));
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_TRUE(segments[0].isFiller());
        EXPECT_EQ(segments[0].length, 10);
        // Ten seconds at 25 frames per second. The filler is a segment of its own and does not
        // shorten the media.
        EXPECT_EQ(segments[1].length, 250);
        EXPECT_EQ(master.GetSlotEditRate(slots[i]), Moravel::Rational32(25));
        // Position 0 must lead to position 0 of the file mob, so the filler does not shift where
        // the media starts to play.
        const auto offset = master.GetMobOffsetAdvanced(true, slots[i], 0);
        ASSERT_TRUE(offset.has_value());
        EXPECT_EQ(offset->fileMobID, Moravel::MobID(numberedUMID(10 + i)));
        EXPECT_EQ(offset->position, 0);
    }
    // UMID 11 belongs to the second track, the labelled stereo.
    const auto& sound = dynamic_cast<const Moravel::FileMobIF&>(*container->GetMob(numberedUMID(11)));
    const auto labels =
        sound.GetDescriptor().linkedSubDescriptors.ofClass<Moravel::Descriptors::MCALabelSubDescriptor>();
    // Asserted, not just expected, because the checks below index up to the fourth label. They
    // also fix the order of the labels.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0]->mcaTagSymbol(), L"ch1");
    EXPECT_EQ(labels[3]->mcaTagSymbol(), L"ggMPg");
}

// A round trip: what the extractor reads from the AAF is compared with the asset that went into
// it, so the description is kept in a variable of its own.
TEST_F(AAFCreatorTest, ItsAAFDescribesTheClipAsTheAAFExtractorReadsIt)
{
    const AssetInfo_ptr described = describedClip();
    const std::unique_ptr<AAF::AAFCreator> creator = creatorOf(*described);
    creator->setKeepFileMobIDs(true);
    MediaParameters parameters;
    parameters.tapeName(L"TAPE 9");
    creator->setMediaParameters(parameters);
    const std::unique_ptr<Moravel::ContainerIF> container = opened(creator->createAAF());
    ASSERT_NE(container, nullptr);
    const AssetInfo_ptr read = AAF::AAFAssetInfoExtractor().extract(*container, true);

    // The media plays the described ten seconds, after its filler.
    EXPECT_EQ(read->m_duration, MXF::SDK::Templates::Rational<long long>(52, 5));
    EXPECT_EQ(read->m_startTimecode, described->m_startTimecode);
    EXPECT_EQ(read->m_taggedValues, described->m_taggedValues);
    EXPECT_EQ(read->m_sourceInfo.m_physicalSourceName, L"TAPE 9");
    ASSERT_EQ(read->m_tracks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->m_tracks[i]->m_trackType, described->m_tracks[i]->m_trackType);
        EXPECT_EQ(read->m_tracks[i]->m_packageUID, described->m_tracks[i]->m_packageUID);
        EXPECT_EQ(read->m_tracks[i]->m_preFillerLength, MXF::SDK::Templates::Rational<long long>(2, 5));
    }
    ASSERT_NE(read->m_multiChannelAudioInfo, nullptr);
    // Compares the contents, since the two pointers refer to separate objects. The assertion above
    // guards the dereference.
    EXPECT_EQ(*read->m_multiChannelAudioInfo, *described->m_multiChannelAudioInfo);
}

TEST_F(AAFCreatorTest, KeepsItsFirstAAFAndRefusesChangesAfterIt)
{
    const std::unique_ptr<AAF::AAFCreator> creator = creatorOf(*describedClip());
    const DataIO::QVBufferHolder first = creator->createAAF();
    const DataIO::QVBufferHolder second = creator->createAAF();
    // Both holders are alive here, so equal addresses mean one shared buffer and not memory that
    // was freed and used again.
    EXPECT_EQ(first.ptr(), second.ptr());
    EXPECT_EQ(first.size(), second.size());

    // Each entry pairs the name expected in the message with the call that must fail;
    // setEWCFinished is reported under the name setWriteState. The null channel shows that the
    // state is checked before the argument: here the message speaks of the late call, while a
    // creator that has not yet run complains about the null pointer.
    const std::pair<const wchar_t*, std::function<void()>> setters[] = {
        {L"setMediaParameters", [&] { creator->setMediaParameters(MediaParameters()); }},
        {L"setFileWritingPolicy", [&] { creator->setFileWritingPolicy(FileWritingPolicy_ptr()); }},
        {L"registerNotificationChannel", [&] { creator->registerNotificationChannel({}); }},
        {L"setNotificationTimeout", [&] { creator->setNotificationTimeout(30'000); }},
        {L"setKeepFileMobIDs", [&] { creator->setKeepFileMobIDs(false); }},
        {L"setWriteState", [&] { creator->setEWCFinished(false); }},
    };
    for (const auto& [name, set] : setters) {
        EXPECT_THROW_MESSAGE(set(), Exceptions::InvalidState,
                             std::wstring(L"Calling AAFCreator::") + name + L" after AAFCreator::createAAF ()");
    }
}

TEST_F(AAFCreatorTest, RefusesToKeepFileMobIDsThatAreMissingOrShared)
{
    const AssetInfo_ptr asset = describedClip();
    // The tracks now carry the UMIDs 10, 11 and 10. Two file mobs in one AAF cannot share an
    // identity, so keeping them is refused by the setter itself, before any AAF is made.
    asset->m_tracks[2]->m_packageUID = asset->m_tracks[0]->m_packageUID;
    const std::unique_ptr<AAF::AAFCreator> shared = creatorOf(*asset);
    EXPECT_THROW_MESSAGE(shared->setKeepFileMobIDs(true), Exceptions::InvalidValue, L"non-unique");
    EXPECT_THROW_MESSAGE(shared->registerNotificationChannel({}), Exceptions::InvalidState,
                         L"Null pointer received when attempting to register an INotificationChannel.");

    // A default UMID counts as missing. The first two tracks keep 10 and 11, so a single track
    // without an ID is enough for the refusal.
    asset->m_tracks[2]->m_packageUID = MXF::SDK::Types::UMID32();
    EXPECT_THROW_MESSAGE(creatorOf(*asset)->setKeepFileMobIDs(true), Exceptions::InvalidValue, L"are null");
    // Without them the file mobs get new identities.
    const std::unique_ptr<Moravel::ContainerIF> container = opened(creatorOf(*asset)->createAAF());
    for (const Moravel::MobID& id : container->GetFileMobIDs())
        EXPECT_NE(id, Moravel::MobID(numberedUMID(10)));
}

TEST_F(AAFCreatorTest, MarksAFinishedCaptureInTheMasterMob)
{
    const std::unique_ptr<AAF::AAFCreator> creator = creatorOf(*describedClip());
    creator->setEWCFinished(true);
    // The explicit return type makes the lambda hand out a reference into the container, which
    // must outlive its use. The count is checked with EXPECT because ASSERT returns no value and
    // would not compile here; at() then throws if the list is empty.
    const auto masterOf = [](const Moravel::ContainerIF& container) -> const Moravel::MobIF& {
        const std::vector<Moravel::MobID> ids = container.GetMasterMobIDs();
        EXPECT_EQ(ids.size(), 1u);
        return *container.GetMob(ids.at(0));
    };
    const std::unique_ptr<Moravel::ContainerIF> container = opened(creator->createAAF());
    EXPECT_THAT(masterOf(*container).GetIntAttributes(L"_EWC"), testing::Contains(Pair(L"FINISHED", 1)));

    // The counterpart without the call: the attribute group stays empty, so an unfinished capture
    // is marked by absence and not by a zero.
    const std::unique_ptr<Moravel::ContainerIF> snapshot = opened(creatorOf(*describedClip())->createAAF());
    EXPECT_TRUE(masterOf(*snapshot).GetIntAttributes(L"_EWC").empty());
}

TEST_F(AAFCreatorTest, HandsTheAAFToANativeChannelOnce)
{
    // Records the size of each delivery, so the length of the list tells how often the host was
    // called. It is declared before the creator and so is destroyed after it.
    struct Host : Notifications::INotification {
        void onNotification(const DataIO::QVBufferHolder& aaf) override { sizes.push_back(aaf.size()); }
        std::vector<std::size_t> sizes;
    } host;
    // Has to exist before the AAF is created, or the message checked at the end would be missed.
    const LogCapture log;
    const std::unique_ptr<AAF::AAFCreator> creator = creatorOf(*describedClip());
    creator->registerNotificationChannel(
        Notifications::NotificationChannelFactory::getInstance().createNativeChannel(host));
    const DataIO::QVBufferHolder aaf = creator->createAAF();
    // The second call returns the kept AAF and must not notify the host again; the list below
    // would otherwise hold two sizes.
    creator->createAAF();

    EXPECT_THAT(host.sizes, ElementsAre(aaf.size()));
    EXPECT_TRUE(log.contains(L"NativeNotificationChannel received AAF update of size: " + std::to_wstring(aaf.size())));
}

/// A chain channel whose one run fails.
struct FailingChannel final : Notifications::IChainNotificationChannel, ChainProcessing::IChainListener {
    void setNotificationInterval(Core::UInt32) override {}
    void checkSupressedErrors() override {}
    // The channel is its own listener, so registrations made through the chain are counted in this
    // object.
    ChainProcessing::IChainListener& chainListener() override { return *this; }
    void registerChainObject(VantrelObject&) override { ++registered; }
    void unregisterChainObject(VantrelObject&) override { --registered; }
    bool requiresMainThread() const override { return false; }
    void setTrigger(Utilities::Thread::IJobTrigger*) override {}
    // Due at once until it has run, and never again after that.
    std::int64_t timeUntilRun() override { return ran ? never : 0; }
    void abort() override {}
    void run() override
    {
        // Set before the throw, so that the failed run still counts as the one run. Otherwise
        // timeUntilRun would keep returning 0.
        ran = true;
        throw Exceptions::IOError(L"The host is gone.");
    }

    // Goes up and down with each registration, so zero at the end means that they balance. Atomic,
    // as is the flag below, so that the chain may work on another thread than the one that reads
    // them.
    std::atomic<int> registered = 0;
    std::atomic<bool> ran = false;
};

TEST_F(AAFCreatorTest, PassesOnAChannelsFailureButKeepsTheAAF)
{
    // The plain pointer is kept only to read the counter later; ownership passes to the channel
    // pointer given to the creator.
    auto* channel = new FailingChannel;
    const std::unique_ptr<AAF::AAFCreator> creator = creatorOf(*describedClip());
    creator->registerNotificationChannel(Notifications::INotificationChannel_ptr(channel));
    EXPECT_THROW_MESSAGE(creator->createAAF(), Exceptions::IOError, L"The host is gone.");
    // The objects are unregistered even when the run ends in an exception.
    EXPECT_EQ(channel->registered, 0);
    // The AAF was complete before the channel failed, so a second call returns it without
    // repeating the exception.
    EXPECT_NE(opened(creator->createAAF()), nullptr);
}

} // namespace
