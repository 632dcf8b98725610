/*
 * Writes part of an MXF file to a temporary folder, opens it through the library and checks what
 * comes out while the rest is appended, is given up on or turns out to be damaged. The expected
 * packets are mostly read from the finished file, so a test compares two readings rather than
 * stored results. Where a file grows during the reading, one side runs in std::async and the other
 * appends, and the future is collected before the results are judged. A file that is meant to stay
 * short has to be declared finished, either by the test or by a stall that the extractor notices.
 */
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/PartitionOffsetSharingSingleton.h"
#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Op1aInput.h"
#include "tests/Support/PerformanceLogs.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/Threads.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/ProcessingState.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <random>

// Files that still grow, were cut short or are damaged.
namespace {

using namespace TestSupport;
using namespace Vantrel;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Elements = Op1aInput::Elements;

constexpr auto waiting = ProcessingState::WAITING_IN_ASSET_INFO_EXTRACTION;
constexpr auto stalled = ProcessingState::STALLED_IN_ASSET_INFO_EXTRACTION;
/// In a content package of ffmpeg's, after the two packets of the system item; the sound follows.
constexpr std::size_t picturePlace = 2;
constexpr wchar_t unexpectedEnd[] = L"' ends early: ";

// Keeps the states an extraction reports, in their order, and lets a test act from within the
// report. An exception thrown by the reaction leaves through onStateUpdate into the code that
// reported.
class StateRecorder final : public IEventNotifier {
public:
    void onStateUpdate(const ProcessingState& state) override
    {
        // Stored before the reaction runs, so that a reaction which counts the states finds the
        // current one among them: at the first report of a state its count is already 1.
        states.push_back(state.getState());
        react(state.getState());
    }
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}

    std::vector<ProcessingState::StateId> states;
    std::function<void(ProcessingState::StateId)> react = [](auto) {};
};

/// As a recorder writes it: the header states no duration, and a partition with the index so far follows every ten
/// seconds or so.
std::string recording()
{
    // Written through a pipe, in which ffmpeg cannot seek back to complete the header. 24 seconds
    // at 25 frames per second make 600 edit units, so the first half of the bytes holds about 12
    // seconds.
    return cachedFixture(
        "recording.mxf",
        "ffmpeg -v error -f lavfi -i testsrc2=s=64x48:r=25:d=24 -f lavfi -i sine=r=48000:d=24 -c:v mpeg2video "
        "-g 12 -bf 2 -c:a pcm_s16le -f mxf - | cat > \"$OUT\"");
}

// Holds the whole content in memory and a prefix of it on disk. A test calls start before it opens
// an input on the path, then growTo with rising sizes.
class UnfinishedFile : public LibraryTest {
protected:
    UnfinishedFile()
    {
        // Drops warnings left from before, since several tests expect an exact list or none. The
        // partition offsets are kept in a singleton that outlives each test, so they are cleared
        // as well.
        takeWarnings();
        Op1a::PartitionOffsetSharingSingleton::getInstance().clear();
    }

    // Keeps all bytes for later growth but writes only the first size of them. The default, npos,
    // is cut down to the length of the content and writes a complete file.
    void start(std::string bytes, std::size_t size = std::string::npos)
    {
        m_bytes = std::move(bytes);
        m_size = std::min(size, m_bytes.size());
        writeFile(path, m_bytes.substr(0, m_size));
    }

    // Takes the new total size, not the number of bytes to add: from 300, growTo(301) appends one
    // byte. The size must not lie below the present one, for the unsigned difference would wrap
    // round, nor above the content, which is why callers clamp it with std::min.
    void growTo(std::size_t size)
    {
        // The stream is a temporary that is closed at the end of the statement, so the bytes have
        // left its buffer before m_size counts them.
        std::ofstream(path, std::ios::app | std::ios::binary) << m_bytes.substr(m_size, size - m_size);
        m_size = size;
    }

    /// As the controller does with a file that has stopped growing.
    static void giveUpOnGrowth(Op1aInput& input)
    {
        input.container().getMXFGrowingSourceStatus()->signalGrowingFinished();
    }

    // Declared before the path, whose initializer uses it; members are initialized in the order of
    // their declaration.
    const TempDirectory folder;
    const std::string path = folder.file("input.mxf");
    std::string m_bytes;
    // The length of the file on disk. It has no lock: while a test grows the file, one thread
    // alone uses it.
    std::size_t m_size = 0;
};

TEST_F(UnfinishedFile, AFinishedOneNeverCountsAsGrowingNorHasItsLengthWatched)
{
    // The subtraction gives the offset at which the random index pack starts: in a file of 10,000
    // bytes whose last four bytes say 40, that is 9,960. A file cut exactly there still has its
    // whole footer partition and counts as finished.
    const std::string bytes = readFile(op1aClip({}));
    // The last four bytes of the file count those of its random index pack (ST 377-1).
    const std::size_t randomIndexPack =
        bytes.size() -
        MXF::SDK::DataIO::ByteReader({reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size() - 4, 4}).u32();
    for (const std::size_t size : {bytes.size(), randomIndexPack}) {
        start(bytes, size);
        // Counted right before the input is opened, so that the difference shows the threads which
        // opening it started and which still run.
        const std::size_t threadsBefore = threadCount();
        Op1aInput finished(path);
        EXPECT_TRUE(finished.container().getMXFGrowingSourceStatus()->isGrowingFinished());
        EXPECT_EQ(threadCount(), threadsBefore);
    }

    // One byte less than the finished case above, so the last byte before the random index pack is
    // lacking and the file has to count as growing.
    start(bytes, randomIndexPack - 1);
    const std::size_t threadsBefore = threadCount();
    Op1aInput input(path);
    EXPECT_FALSE(input.container().getMXFGrowingSourceStatus()->isGrowingFinished());
    // The length of the file and that of the footer search's view of it, and the search itself.
    EXPECT_EQ(threadCount(), threadsBefore + 3);
    EXPECT_THROW_MESSAGE(input.container().containerHelper(), Exceptions::Assertion, L"on growing file");
}

TEST_F(UnfinishedFile, IsDeliveredWholeAndEndsWithItsFooter)
{
    start(readFile(recording()), readFile(recording()).size() / 2);
    Op1aInput input(path);
    EXPECT_EQ(input.description().m_duration, -1);
    input.processor().forceDetectBoundedEditUnitSize({});
    // 200 edit units are 8 seconds, well within the half that is on disk, so these steps need no
    // growth. The available duration checked below is nearer to 10 seconds than to the 12 the
    // bytes hold, as it follows the last partition with an index.
    while (input.processor().processedEditUnitsCount() < 200)
        ASSERT_TRUE(input.harness().step());
    EXPECT_FALSE(input.processor().isSourceComplete());
    EXPECT_EQ(input.processor().availableSourceFileSize(), m_size);
    EXPECT_THAT(input.processor().availableDuration()->toDouble(), testing::DoubleNear(10, 1));

    // The reader starts before the first append and shares no variable of the growth with this
    // thread. Steps of 4,999 bytes end at arbitrary places, in the middle of keys, lengths and
    // values. Nobody signals the end: the arrival of the footer has to end the reading.
    auto reading = std::async(std::launch::async, [&] { return input.readAll(); });
    while (m_size < m_bytes.size())
        growTo(std::min(m_size + 4999, m_bytes.size()));
    // The result holds the whole streams, including the 200 edit units stepped through before the
    // file grew.
    EXPECT_TRUE(reading.get() == (std::vector{streamPackets(recording(), 0), streamPackets(recording(), 1)}));
    EXPECT_THAT(takeWarnings(), IsEmpty());
}

TEST_F(UnfinishedFile, OneIndexedOnlyInItsFooterIsReadAsItGrows)
{
    // As a finished file being copied in: its writer could seek back, and kept the whole index of its long GOPs for
    // the footer. The description, which reads the first AVC picture, and the reading take what is there without
    // waiting for the growth to end.
    for (const ClipCoding coding : {ClipCoding::MPEG2OpenGOP, ClipCoding::AVCLongGOP}) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string whole = op1aClip({.coding = coding, .frames = 100});
        start(readFile(whole), readFile(whole).size() / 2);
        Op1aInput input(path);
        StateRecorder notifier;
        Op1a::MXFAssetInfoExtractor extractor;
        // The long period keeps a slow machine from producing a stall, after which the file would
        // be taken as finished. The assertion on isGrowing below would then fail, as the test
        // would no longer show reading without an index.
        extractor.setEventNotifier(&notifier, 10'000);
        EXPECT_EQ(extractor.extract(input.session, false)->m_tracks.size(), 2u);
        ASSERT_TRUE(isGrowing(input.container().getMXFGrowingSourceStatus())) << "waited until taken as stopped";
        EXPECT_EQ(input.container().getEssenceReader().indexableDuration(), 0);
        EXPECT_FALSE(input.container().isSafeToReadAt(3));

        // A cut that starts later finds where its GOP starts by the pictures' headers, and does not wait for the
        // index either: it reads what it reads of the finished file.
        const InputMediaCut later(Core::Rational(1, 1), Core::Rational(1, 1));
        Op1aInput cut(path, later);
        Op1a::MXFAssetInfoExtractor cutExtractor;
        cutExtractor.setEventNotifier(&notifier, 10'000);
        cutExtractor.extract(cut.session, false);
        ASSERT_TRUE(isGrowing(cut.container().getMXFGrowingSourceStatus())) << "waited until taken as stopped";
        while (cut.processor().processedEditUnitsCount() < 10)
            ASSERT_TRUE(cut.harness().step());

        while (input.processor().processedEditUnitsCount() < 30)
            ASSERT_TRUE(input.harness().step());
        // The file has not grown since its indexable duration was found to be 0, so this duration
        // cannot come from an index.
        EXPECT_GT(input.processor().availableDuration()->toDouble(), 1.5) << "as a host is told it";
        // Two inputs follow the same path at once, each in its own thread, while this thread alone
        // appends.
        auto rest = std::async(std::launch::async, [&] { return input.readAll(); });
        auto restOfCut = std::async(std::launch::async, [&] { return cut.readAll(); });
        while (m_size < m_bytes.size())
            growTo(std::min(m_size + 4999, m_bytes.size()));
        EXPECT_TRUE(rest.get() == (std::vector{streamPackets(whole, 0), streamPackets(whole, 1)}));
        EXPECT_TRUE(restOfCut.get() == Op1aInput(whole, later).readAll()) << "the cut";
        EXPECT_THAT(takeWarnings(), IsEmpty());
    }
}

TEST_F(PerformanceLogs, DoNotKeepAGrowingFileFromBeingFollowed)
{
    const std::string bytes = readFile(recording());
    const std::string path = m_folder.file("input.mxf");
    writeFile(path, bytes.substr(0, bytes.size() / 2));
    Op1aInput input(path);
    // Must come before the append, so that the reading begins on the half file and needs the rest
    // to reach 600 pictures, 24 seconds of 25.
    input.harness().preload();
    std::ofstream(path, std::ios::app | std::ios::binary) << bytes.substr(bytes.size() / 2);
    input.processor().signalSourceCompletion();
    EXPECT_EQ(input.readAll()[0].size(), 600u);
    EXPECT_THAT(log("X_Read"), HasSubstr("MXFGrowingSource"));
}

TEST_F(UnfinishedFile, AReaderFarBehindFindsTheNewestPartitionWithoutWalkingThere)
{
    struct Profile final : MXF::SDK::MXFIO::ContentStorageProfile {
        std::optional<std::uint64_t> partitionSearchWindowSize() const override { return 1'000'000; }
        std::optional<std::uint32_t> partitionSearchInterval() const override { return 3'600'000; }
    };
    const std::string bytes = readFile(recording());
    FileInMemory file(bytes, bytes.size() / 2);
    file.essence().setContentStorageProfile(std::make_shared<Profile>());
    // Reset after the opening, so that the limit below applies to the reads of the refresh alone.
    file.source.reads = 0;
    file.essence().refreshSource();
    const auto* newest = file.reader.lastLoadedPartition();
    EXPECT_GT(newest->offset(), bytes.size() / 3);
    EXPECT_LT(file.source.reads, 50u);

    // Nearly the whole file becomes visible now, with newer partitions in it. That the same
    // partition is still the last one loaded shows that the second refresh did not search.
    file.source.visible = bytes.size() - 1;
    file.essence().refreshSource();
    EXPECT_EQ(file.reader.lastLoadedPartition(), newest) << "searched again within the interval";
}

TEST_F(UnfinishedFile, AnAbortEndsTheWaitForItWithoutAWarning)
{
    start(readFile(recording()), readFile(recording()).size() / 2);
    Op1aInput input(path);
    // 230 edit units are 9.2 seconds of the roughly 12 on disk, so the run that follows soon meets
    // the end of the data. Nothing here appends or signals completion; if the abort went
    // unnoticed, the wait for the future would not end.
    while (input.processor().processedEditUnitsCount() < 230)
        ASSERT_TRUE(input.harness().step());
    auto reading = std::async(std::launch::async, [&] { input.harness().run(); });
    input.processor().attemptToAbort();
    reading.get();
    EXPECT_TRUE(input.harness().output().closed());
    EXPECT_THAT(takeWarnings(), IsEmpty());
}

TEST_F(UnfinishedFile, ExtractionWaitsForItsMetadataAndTheInPoint)
{
    start(readFile(recording()), 300);
    Op1aInput input(path, InputMediaCut(Core::Rational(15, 1), Core::Rational(1, 1)));

    // Until the wait has been reported, the metadata grows too slowly to be complete.
    std::promise<void> reported;
    // The future is moved into the lambda, and its wait of 20 milliseconds doubles as the pause
    // between two bytes. Growth by single bytes goes on until the report comes or 2,000 bytes are
    // reached. Then the file jumps to nine tenths, about 21.6 of 24 seconds, which covers the in
    // point at 15.
    auto writing = std::async(std::launch::async, [&, report = reported.get_future()] {
        while (report.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout && m_size < 2000)
            growTo(m_size + 1);
        growTo(m_bytes.size() * 9 / 10);
    });
    StateRecorder notifier;
    notifier.react = [&](auto state) {
        // Only the first report may fulfil the promise, since a second set_value would throw
        // std::future_error out of the notifier and into the extraction.
        if (state == waiting && std::count(notifier.states.begin(), notifier.states.end(), waiting) == 1)
            reported.set_value();
    };
    // A period without growth is a stall, which takes the file as finished and its metadata as cut short. A busy
    // machine can hold the writer up for half a second, before its next byte or before the rest of the file that
    // follows the report: the period leaves room for that.
    Op1a::MXFAssetInfoExtractor extractor;
    extractor.setEventNotifier(&notifier, 2000);
    EXPECT_EQ(extractor.extract(input.session, false)->m_tracks.size(), 2u);
    // Joins the writer before the checks and passes on an exception it may have thrown.
    writing.get();

    EXPECT_THAT(notifier.states, testing::Contains(waiting));
    EXPECT_TRUE(input.container().isSafeToReadAt(15));
}

TEST_F(UnfinishedFile, ExtractionGivesUpAtTheFirstStallWhateverTheNotifierDoes)
{
    // The in point lies far beyond what the file holds.
    start(readFile(recording()), 100'000);
    const InputMediaCut cut(Core::Rational(15, 1), Core::Rational(1, 1));
    // Opens a fresh input for each call, because an earlier extraction has already taken its own
    // as finished. The temporary lives until extract has returned.
    const auto extractWith = [&](IEventNotifier* notifier) {
        Op1a::MXFAssetInfoExtractor extractor;
        extractor.setEventNotifier(notifier, 20);
        return extractor.extract(Op1aInput(path, cut).session, false);
    };

    StateRecorder notifier;
    {
        // Once the file is taken as finished, the work that is left may outlast a period or two on a busy machine,
        // and each is reported again; only one report may find the file still growing. An extraction that waited
        // on is ended by the test, so that it fails rather than hangs.
        const Op1aInput input(path, cut);
        int stallsWhileGrowing = 0;
        // The reaction refers to the input and the counter of this block, so it must not be called
        // after the block ends. The next extraction has no notifier, and the one after it gets a
        // new reaction first.
        notifier.react = [&](auto state) {
            DataIO::MXFGrowingSourceStatus* status = input.container().getMXFGrowingSourceStatus();
            if (state == stalled && isGrowing(status) && ++stallsWhileGrowing > 1)
                status->signalGrowingFinished();
        };
        Op1a::MXFAssetInfoExtractor extractor;
        extractor.setEventNotifier(&notifier, 20);
        EXPECT_EQ(extractor.extract(input.session, false)->m_tracks.size(), 2u);
        EXPECT_EQ(stallsWhileGrowing, 1);
    }

    EXPECT_EQ(extractWith(nullptr)->m_tracks.size(), 2u) << "the stall is only logged";
    notifier.react = [](auto) { throw std::domain_error("host"); };
    // The exact type is expected, so the host's exception has to pass through the extractor
    // without being wrapped.
    EXPECT_THROW(extractWith(&notifier), std::domain_error);

    Op1aInput input(path, cut);
    Op1a::MXFAssetInfoExtractor describer;
    describer.skipWaitingForInPoint();
    describer.extractSync(input.session, false);
    // Still growing means that the description neither waited for the in point nor declared the
    // file finished to get done.
    EXPECT_TRUE(isGrowing(input.container().getMXFGrowingSourceStatus()));
}

TEST_F(UnfinishedFile, ExtractionWithoutAPeriodLooksForStallsAtTheDefaultOne)
{
    const std::string whole = op1aClip({.coding = ClipCoding::DV25, .frames = 2});
    for (const std::int64_t unset : {0, -1}) {
        const LogCapture log(LogCapture::Level::Warn);
        StateRecorder notifier;
        // Even runs have no notifier and odd ones have the recorder, so both ways are tried with
        // each unset value. Were 0 or -1 taken literally as the period, some of the twenty runs
        // could report a stall on this finished file.
        for (int run = 0; run < 20; ++run) {
            Op1a::MXFAssetInfoExtractor extractor;
            extractor.setEventNotifier(run % 2 == 0 ? nullptr : &notifier, unset);
            extractor.extract(Op1aInput(whole).session, false);
        }
        EXPECT_THAT(notifier.states, IsEmpty()) << unset;
        // Only the stall is looked for: the clip's identifiers are random, and one in 256 of them has the instance
        // byte that the physical source's derived identifier takes, which is logged as it is switched.
        EXPECT_THAT(log.lines(), Each(Not(HasSubstr(L"Stalled")))) << unset;
    }
}

TEST_F(UnfinishedFile, OneCutShortGivesItsWholeFramesAndOneWarning)
{
    const std::string whole = op1aClip({.frames = 30});
    const Elements pictures = streamPackets(whole, 0);
    const std::string bytes = readFile(whole);
    const MxfLayout layout(whole);
    const MxfLayout::Element& picture = *layout.elementsAt(picturePlace).at(20);
    // Makes sure that the layout and the stream count pictures alike before the offsets are used
    // for cutting.
    ASSERT_EQ(picture.value, pictures[20]);
    const std::size_t picture20 = picture.valueOffset;
    const std::size_t packageStart = layout.elementsAt(0).at(20)->keyOffset;
    // Three cuts around picture 20: before its content package begins, within the key and length
    // ahead of its value, and one byte short of its end. In each case pictures 0 to 19 are whole,
    // so 20 are expected.
    for (const std::size_t size : {packageStart, picture20 - 7, picture20 + pictures[20].size() - 1}) {
        start(bytes, size);
        Op1aInput input(path);
        // Without this the reading would wait for more bytes instead of ending at the cut.
        giveUpOnGrowth(input);
        const LogCapture log;
        EXPECT_TRUE(input.readAll()[0] == Elements(pictures.begin(), pictures.begin() + 20));
        EXPECT_THAT(takeWarnings(), ElementsAre(testing::AllOf(HasSubstr(unexpectedEnd), Not(HasSubstr(L"Exception")),
                                                               HasSubstr(L" The file held " + std::to_wstring(size) +
                                                                         L" bytes when it was read."))));
        EXPECT_TRUE(log.contains(L"No Footer Partition found within the search window"));
    }
}

TEST_F(UnfinishedFile, AnElementWithADamagedKeyIsNotLostSilently)
{
    const std::string whole = op1aClip({.frames = 30});
    const MxfLayout layout(whole);
    for (const int stream : {0, 1}) {
        std::string bytes = readFile(whole);
        // Stream 0 is the picture at place 2 and stream 1 the sound at place 3. The assertion
        // confirms that the element found is the one of edit unit 20 before its key is changed.
        const MxfLayout::Element& element = *layout.elementsAt(picturePlace + stream).at(20);
        ASSERT_EQ(element.value, streamPackets(whole, stream)[20]);
        constexpr std::size_t itemType = 12;
        bytes[element.keyOffset + itemType] = 0x42;
        start(bytes);
        // The edit unit that lacks the element is passed over whole, for the next one would take its place: every
        // track loses it alone.
        const std::vector<Elements> read = Op1aInput(path).readAll();
        for (const int track : {0, 1}) {
            Elements kept = streamPackets(whole, track);
            kept.erase(kept.begin() + 20);
            EXPECT_TRUE(read[track] == kept) << stream << " " << track;
        }
        // Two warnings in this order: one at the loss, then one at the end that sums up 29 of 30
        // edit units. The container's tracks are numbered from 2 here, hence stream + 2.
        EXPECT_THAT(takeWarnings(),
                    ElementsAre(HasSubstr(L", where edit unit 20 lacks the element of track " +
                                          std::to_wstring(stream + 2) + L": edit unit 20 of the container is lost"),
                                testing::AllOf(HasSubstr(unexpectedEnd), HasSubstr(L"has 29 of the 30 edit units"),
                                               HasSubstr(L"; damage cost edit unit 20."))));
    }
}

TEST_F(UnfinishedFile, PartitionPacksWithAWrongItemSizeAreRepaired)
{
    const std::string whole = op1aClip({.frames = 30});
    std::string bytes = readFile(whole);
    constexpr std::size_t lastByteOfLength = 19;
    // The pack's value starts after 20 bytes of key and length, and the size of an item in its
    // list of labels takes bytes 84 to 87 of it. A label has 16 bytes, so the 32 written below is
    // wrong in every partition.
    constexpr std::size_t lastByteOfItemSize = 20 + 87;
    Op1aInput original(whole);
    auto& reader = original.container().getReader2();
    for (auto* partition = reader.headerPartition(); partition; partition = reader.nextPartition(*partition))
        bytes[partition->offset() + lastByteOfItemSize] = 32;
    start(bytes);
    EXPECT_TRUE(Op1aInput(path).readAll() == original.readAll());

    // Offset 19 lies in the header partition's pack, at the start of the file. A length of 84 ends
    // the value just before the item size, which leaves nothing to repair.
    bytes[lastByteOfLength] = 84;
    start(bytes);
    Op1aInput tooShort(path);
    giveUpOnGrowth(tooShort);
    EXPECT_THROW_MESSAGE(tooShort.description(), Exceptions::MXFException, L"partition pack");
}

TEST_F(UnfinishedFile, TheFootersMetadataWinsOverTheHeaders)
{
    using namespace MXF::SDK::Metadata::Structural;
    Op1aInput original(op1aClip({}));
    // Renamed before the metadata is serialized. The header copied below keeps the old name, so
    // only the footer can supply the new one.
    original.set<MaterialPackage>().name(L"Newer");
    const auto metadata = original.container().getMetadata().serialize();
    auto footer = original.container().getReader2().footerPartition()->partitionPack();
    // The counts must match what follows the pack: the metadata is appended and no index is.
    footer.headerByteCount = metadata.size();
    footer.indexByteCount = 0;

    std::string bytes = readFile(op1aClip({})).substr(0, footer.thisPartition);
    for (const auto& part : {footer.serialize(), metadata})
        bytes.append(part.begin(), part.end());
    start(bytes);
    EXPECT_EQ(Op1aInput(path).description().m_materialName, L"Newer");
}

TEST_F(UnfinishedFile, EndsWithAFooterOnceTheBytesItAnnouncesAreThere)
{
    Op1aInput original(op1aClip({}));
    const auto metadata = original.container().getMetadata().serialize();
    auto footer = original.container().getReader2().footerPartition()->partitionPack();
    const std::string before = readFile(op1aClip({})).substr(0, footer.thisPartition);
    // Sets what the pack announces apart from what is written: the pack carries its own byte
    // count, while metadataBytes says how much of the metadata really follows.
    const auto endsWith = [&](const auto& pack, std::size_t metadataBytes) {
        const auto packBytes = pack.serialize();
        std::string bytes = before + std::string(packBytes.begin(), packBytes.end());
        bytes.append(metadata.begin(), metadata.begin() + static_cast<std::ptrdiff_t>(metadataBytes));
        return bytes;
    };

    // A bare footer pack ends the file by itself.
    footer.headerByteCount = footer.indexByteCount = 0;
    start(endsWith(footer, 0));
    EXPECT_TRUE(Op1aInput(path).container().getMXFGrowingSourceStatus()->isGrowingFinished());

    // One that announces metadata ends it only when all of the metadata has been written.
    footer.headerByteCount = metadata.size();
    start(endsWith(footer, metadata.size() - 1));
    EXPECT_FALSE(Op1aInput(path).container().getMXFGrowingSourceStatus()->isGrowingFinished());
    start(endsWith(footer, metadata.size()));
    EXPECT_TRUE(Op1aInput(path).container().getMXFGrowingSourceStatus()->isGrowingFinished());
}

TEST_F(UnfinishedFile, RandomDamageToMetadataOrIndexOnlyThrows)
{
    const std::string whole =
        readFile(op1aClip({.coding = ClipCoding::AVCLongGOP, .options = "-metadata reel_name=TAPE1"}));
    // The fixed seed repeats the same damage in each run, so a failing round can be found again.
    std::mt19937 random(7);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = whole;
        for (int fault = 0; fault < 6; ++fault) {
            // Three rounds of four damage offsets 2,000 to 7,999, and every fourth one the last
            // 1,200 bytes. The clip has to be at least 8,000 bytes long for that. About half of
            // the faults write a zero, the others a random byte.
            const std::size_t offset = round % 4 ? 2000 + random() % 6000 : bytes.size() - 1 - random() % 1200;
            bytes[offset] = static_cast<char>(random() % 2 ? random() : 0);
        }
        start(bytes);
        try {
            Op1aInput input(path, InputMediaCut(Core::Rational(3, 25), Core::Rational(4, 25)));
            giveUpOnGrowth(input);
            input.processor().forceDetectBoundedEditUnitSize({});
            input.readAll();
        } catch (const Exceptions::BaseException&) {
            ++refused;
        } catch (const MXF::SDK::Exceptions::BaseException&) {
            ++refused;
        }
        takeWarnings();
    }
    EXPECT_THAT(refused, testing::AllOf(testing::Gt(0), testing::Lt(300)));
}

TEST_F(UnfinishedFile, TheFarthestPartitionOfTheLastFilesIsRemembered)
{
    auto& history = Op1a::PartitionOffsetSharingSingleton::getInstance();
    // Creates each file once, with 100 bytes, so that offsets 50 and 60 lie inside it and 101
    // beyond its end.
    const auto fileNumber = [&](std::size_t number) {
        const std::string name = folder.file(std::to_string(number));
        if (!std::ifstream(name))
            writeFile(name, std::string(100, 'x'));
        return std::wstring(name.begin(), name.end());
    };
    for (std::size_t file = 0; file < history.capacity; ++file)
        history.registerOffset(fileNumber(file), 50);
    // The larger offset wins whatever the order: 50, 60, 20 leaves 60. For file 1 the impossible
    // 101 makes the answer 0, although 50 had been registered.
    history.registerOffset(fileNumber(0), 60);
    history.registerOffset(fileNumber(0), 20);
    history.registerOffset(fileNumber(1), 101);
    history.registerOffset(L"ftp://host/clip.mxf", 10);
    EXPECT_EQ(history.largestKnownPartitionOffset(fileNumber(0)), 60u);
    EXPECT_EQ(history.largestKnownPartitionOffset(fileNumber(1)), 0u);

    // One file more than the capacity pushes out file 0, the first registered. Its later
    // registrations did not renew its place, while file 2 keeps its 50.
    history.registerOffset(fileNumber(history.capacity), 50);
    EXPECT_EQ(history.largestKnownPartitionOffset(fileNumber(0)), 0u);
    EXPECT_EQ(history.largestKnownPartitionOffset(fileNumber(2)), 50u);
}

} // namespace
