/*
 * Checks the assets through which a host exchanges samples with a job, one stream for each track.
 * For a push input the host writes to a track's sink and the test reads the matching source as the
 * job would; for a pull output the two ends are swapped, and for a push output the host supplies
 * the sinks itself. Much of this concerns how a stream ends: by the host's close, by the asset's
 * close or by an abort. Second threads appear where a full or an empty queue makes a call wait.
 */
#include "tests/Support/SampleAssets.h"
#include "DataIO/Interop.h"
#include "DataIO/PushPullAdapter.h"
#include "Handlers/AssetInfoHandler.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Sample/SampleBasedInputAsset.h"
#include "Sample/SampleBasedPullOutputAsset.h"
#include "Sample/SampleBasedPushInputAsset.h"
#include "Sample/SampleBasedPushOutputAsset.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/JobDefinition.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace Vantrel;
using namespace TestSupport;
using DataIO::QVBufferHolder;
using DataIO::QVElementUnit;

/// The media-asset description of `sampleAsset`: picture, stereo sound and data.
std::string sampleDescription()
{
    // The string copies the XML, as the holder releases its hold on the buffer at the end of this
    // function.
    const QVBufferHolder xml = AssetInfoHandler::mediaAssetDescriptionXML(*sampleAsset());
    return {reinterpret_cast<const char*>(xml.ptr()), xml.size()};
}

// The pointer refers to the string's own storage, so `text` must outlive its use; the fixture's
// `description` lasts for the whole test.
const unsigned char* bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

class SampleInput : public LibraryTest {
protected:
    const std::string description = sampleDescription();
};

TEST_F(SampleInput, PushInputHasASinkForEachTrack)
{
    const Sample::SampleBasedPushInputAsset input(bytes(description), description.size());
    EXPECT_EQ(input.trackSinkCount(), 3u);
    EXPECT_EQ(input.assetInfo()->m_tracks.size(), 3u);
    EXPECT_THROW_MESSAGE(
        input.trackSink(3), Exceptions::IndexOutOfBounds,
        L"Requested trackIndex doesn't match the number of tracks provided in the MediaAssetDescription XML. "
        L"There is no track 3 to push: the media-asset description gives 3 tracks, counted from 0.");
}

TEST_F(SampleInput, ADescriptionThatCannotBeReadMakesNoAsset)
{
    // The size is that of a real description, so the null pointer alone is what gets refused.
    EXPECT_THROW_MESSAGE(Sample::SampleBasedPushInputAsset(nullptr, description.size()), Exceptions::InvalidValue,
                         L"given without its bytes");
    EXPECT_THROW(Sample::SampleBasedPullOutputAsset(nullptr, 0), Exceptions::BaseException);
    // Half of the XML leaves its elements unclosed, so it cannot be parsed.
    EXPECT_THROW(Sample::SampleBasedPushInputAsset(bytes(description), description.size() / 2),
                 Exceptions::BaseException);
}

TEST_F(SampleInput, PushInputQueuesSixteenMebibytesOfSound)
{
    Sample::SampleBasedPushInputAsset input(bytes(description), description.size());
    const DataIO::IQVSink_ptr sink = input.trackSink(1);
    const DataIO::ElementUnitSource_ptr source = input.trackSource(1);

    constexpr std::size_t unitSize = 1 << 20;
    std::atomic<std::size_t> started = 0;
    std::thread writer([&] {
        for (int unit = 0; unit < 20; ++unit) {
            // Counted before the write, so 17 means that sixteen writes have returned and the
            // seventeenth is about to start or is waiting. With room for fewer units, the loop
            // below would never end.
            ++started;
            sink->write(QVBufferHolder(unitSize, 0));
        }
    });
    // The seventeenth write finds the queue full.
    while (started < 17)
        std::this_thread::yield();
    EXPECT_EQ(started, 17u);
    // Taking one unit out makes room for the seventeenth, which lets the writer go on to count 18
    // and meet a full queue again.
    source->read();
    while (started < 18)
        std::this_thread::yield();

    // Has to come before the join: closing releases the writer from its eighteenth write, and the
    // last two writes then return without queuing anything. Seventeen units went in and one was
    // read, which leaves the 16 counted below.
    input.close();
    writer.join();
    std::size_t queued = 0;
    while (const auto unit = source->read()) {
        // An empty unit marks the end of the stream and is not one of those queued.
        if (unit->size() == 0)
            break;
        ++queued;
    }
    EXPECT_EQ(queued, 16u) << "what was queued stays readable, and the blocked write was dropped";
    EXPECT_TRUE(source->endOfStream());
}

TEST_F(SampleInput, AClosedTrackDrainsAndThenEndsAndRefusesTheHostsLaterUnits)
{
    Sample::SampleBasedPushInputAsset input(bytes(description), description.size());
    const DataIO::IQVSink_ptr sink = input.trackSink(0);
    sink->write(QVBufferHolder(3, 0));
    // Here the host itself closes the sink, so a later write throws; after the asset's own close,
    // tested below, such a write is dropped instead.
    sink->close();
    // Dropped, the unit would be lost without a word to the host that gave it.
    EXPECT_THROW_MESSAGE(sink->write(QVBufferHolder(5, 0)), Exceptions::OperationNotAllowed,
                         L"The host closed the sink of track 0 and then wrote a unit into it: a closed sink takes no "
                         L"more units, so this one is not taken.");

    const DataIO::ElementUnitSource_ptr source = input.trackSource(0);
    EXPECT_EQ(source->read()->size(), 3u);
    // The unit queued before the close comes out first, and then the empty one that marks the end.
    EXPECT_EQ(source->read()->size(), 0u);
    EXPECT_TRUE(source->endOfStream());
}

TEST_F(SampleInput, CloseEndsEveryTrackOnce)
{
    Sample::SampleBasedPushInputAsset input(bytes(description), description.size());
    // One track is already closed by the host, which must not disturb the closing of the other
    // two.
    input.trackSink(2)->close();

    const LogCapture log;
    input.close();
    EXPECT_EQ(std::ranges::count(log.lines(LogCapture::Level::Info),
                                 L"SampleBasedPushInputAsset received 'close' signal. Closing input sinks."),
              1);
    for (std::size_t track = 0; track < 3; ++track)
        EXPECT_TRUE(input.trackSink(track)->closed()) << track;
    // The job's own end closes the sinks for a job that has failed or been stopped, which its result tells: a unit
    // that the host writes then is dropped.
    EXPECT_NO_THROW(input.trackSink(0)->write(QVBufferHolder(5, 0)));
    // The five bytes written after the close were not queued: the first read already gives the
    // end.
    EXPECT_EQ(input.trackSource(0)->read()->size(), 0u);
}

TEST_F(SampleInput, PullInputTakesTheSourcesItIsGiven)
{
    Sample::SampleBasedPullInputAsset input(sampleAsset());
    EXPECT_EQ(input.trackSource(2), nullptr);
    EXPECT_THROW_MESSAGE(input.setTrackSource(3, nullptr), Exceptions::IndexOutOfBounds,
                         L"Requested trackIndex doesn't match the number of tracks provided in the AssetInfo.");

    auto first = std::make_shared<DataIO::PushPullAdapter>(1, -1);
    const std::weak_ptr<DataIO::PushPullAdapter> released = first;
    // Moved, so that the input holds the only reference. A copy left in `first` would keep the
    // adapter alive and `released` would not expire when the next call replaces it.
    input.setTrackSource(1, std::move(first));
    input.setTrackSource(1, std::make_shared<DataIO::PushPullAdapter>(1, -1));
    EXPECT_TRUE(released.expired());

    EXPECT_THROW_MESSAGE(Sample::SampleBasedPullInputAsset{AssetInfo_ptr()}, Exceptions::InvalidState,
                         L"Cannot instantiate SampleBasedInputAsset with null AssetInfo.");
}

TEST_F(SampleInput, AssetsOfEitherFormWithTheSameTemplatesAreEqual)
{
    // One asset is read from XML and the other is given the model directly, so equality cannot
    // depend on how the tracks were supplied.
    Sample::SampleBasedPushInputAsset push(bytes(description), description.size());
    Sample::SampleBasedPullInputAsset pull(sampleAsset());
    push.audioTemplate(L"PCM");
    // Only one side has the template so far. The cast picks the comparison of the common
    // interface, as the two classes differ.
    EXPECT_FALSE(static_cast<IMediaAsset&>(push) == pull);
    pull.audioTemplate(L"PCM");
    EXPECT_TRUE(static_cast<IMediaAsset&>(push) == pull);
}

class SampleOutput : public LibraryTest {};

TEST_F(SampleOutput, PullSourcesAreMadeOnceAndNameTheirTrack)
{
    Sample::SampleBasedPullOutputAsset output(sampleAsset());
    EXPECT_TRUE(output.fillersSupported());
    // Has to come before the first trackSource call, which fixes the read-ahead.
    output.setMaximumReadAhead(10);
    const DataIO::IQVSource_ptr source = output.trackSource(0);
    EXPECT_EQ(output.trackSource(0).get(), source.get());
    EXPECT_EQ(output.trackSourceCount(), 3u);
    EXPECT_THROW_MESSAGE(
        output.trackSource(3), Exceptions::IndexOutOfBounds,
        L"Trying to retrieve an ISampleBasedPullOutputAsset track source for an index that doesn't exist. "
        L"There is no track 3 to pull: the target has 3 tracks, counted from 0.");
    EXPECT_THROW_MESSAGE(output.setMaximumReadAhead(2), Exceptions::OperationNotAllowed,
                         L"Read ahead can only be changed before retrieving the pull sources.");
    // Zero is refused for its value even now that the sources exist, so the value is checked
    // before the state.
    EXPECT_THROW_MESSAGE(output.setMaximumReadAhead(0), Exceptions::InvalidValue, L"Cannot set read ahead to '0'.");

    const LogCapture log;
    output.logBufferStates();
    EXPECT_TRUE(log.contains(
        L"Push-pull adapters filling level for SampleBasedPullOutputAsset: trackId: 1 - 0% (0 units - 0 bytes);"));
}

TEST_F(SampleOutput, AnUndescribedPullOutputWaitsForItsListener)
{
    Sample::SampleBasedPullOutputAsset output(IMediaAssetDescriptionListener_ptr{});
    EXPECT_EQ(output.trackCount(), 0u);
    EXPECT_THROW_MESSAGE(output.trackSource(0), Exceptions::InvalidState, L"Please wait for the listener event");
    // Starts as null so that the last check can tell whether the call for a track without a
    // descriptor has written to it.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    EXPECT_THROW_MESSAGE(output.trackDescriptorRegXML(0, data, size), Exceptions::IndexOutOfBounds,
                         L"Out of bounds request of RegXML descriptor for track with index '0'.");

    // This stands for the moment at which the tracks become known; from here on the sources can be
    // retrieved.
    output.setAssetInfo(sampleAsset());
    EXPECT_NE(output.trackSource(2), nullptr);
    output.trackDescriptorRegXML(2, data, size);
    EXPECT_EQ(data, nullptr) << "a track without a descriptor leaves the outputs alone";
}

TEST_F(SampleOutput, AbortEndsAPullAtOnce)
{
    Sample::SampleBasedPullOutputAsset output(sampleAsset());
    const DataIO::IQVSource_ptr source = output.trackSource(1);
    // Track 1 gets a four-byte unit and then an empty one. Without the abort, the read at the end
    // would return the first of them.
    output.trackSink(1)->write(DataIO::ElementUnit(DataIO::adapt_elementUnit(QVElementUnit(QVBufferHolder(4, 0), {}))));
    output.trackSink(1)->write(DataIO::ElementUnit());
    const DataIO::IQVSource_ptr reader = output.trackSource(0);

    // Nothing is written to track 0, so this read waits until the abort. Whether it starts before
    // or after that, it must return no unit; if the abort did not wake it, the join would hang.
    std::thread blocked([&] { EXPECT_FALSE(reader->readUnit().has_value()); });
    output.abort();
    blocked.join();
    EXPECT_FALSE(source->readUnit().has_value()) << "what was queued is gone";
    EXPECT_TRUE(source->endOfStream());
}

TEST_F(SampleOutput, PushAbortClosesTheHostsSinks)
{
    Sample::SampleBasedPushOutputAsset output(sampleAsset());
    // A host's sink reduced to its closed flag: it discards units, as only the closing matters
    // here.
    struct Sink final : DataIO::IQVSink {
        bool closed() const override { return m_closed; }
        void close() override { m_closed = true; }
        void writeUnit(QVElementUnit) override {}
        std::atomic<bool> m_closed = false;
    };
    const auto first = Core::makeShared<Sink>();
    const auto second = Core::makeShared<Sink>();
    output.setTrackSink(0, first);
    output.setTrackSink(2, second);
    EXPECT_THROW_MESSAGE(output.setTrackSink(3, first), Exceptions::IndexOutOfBounds,
                         L"Cannot map track index '3' in SampleBasedPushOutputAsset as it is out of bounds.");
    // The refused null leaves track 1 without a sink, between two tracks that have one, so the
    // abort must pass over the gap to close the sink of track 2.
    EXPECT_THROW_MESSAGE(output.setTrackSink(1, DataIO::IQVSink_ptr()), Exceptions::InvalidElement,
                         L"Invalid null sink being set to ISampleBasedPushOutputAsset.");

    output.abort();
    EXPECT_TRUE(first->closed() && second->closed());
}

TEST_F(SampleOutput, ATargetDescriptionMayHoldOnePictureTrack)
{
    JobDefinition job;
    ISampleBasedPullOutputAsset& first = job.setupSampleBasedPullTarget(IMediaAssetDescriptionListener_ptr{});

    const AssetInfo_ptr twoPictures = sampleAsset();
    // The sample already has one picture track, so this makes two. Writing the XML does not object
    // to that; the refusal comes when the job reads it.
    twoPictures->m_tracks.push_back(samplePictureTrack(9));
    const QVBufferHolder xml = AssetInfoHandler::mediaAssetDescriptionXML(*twoPictures);
    EXPECT_THROW_MESSAGE(job.setupSampleBasedPullTarget(xml.ptr(), xml.size()), Exceptions::InvalidStructure,
                         L"Vantrel doesn't support more than one picture track.");
    // The refused description must leave the earlier target in place. The addresses are compared
    // through the interface, as a base class may lie at another address than the whole object.
    EXPECT_EQ(job.targetAsset(), &static_cast<IMediaAsset&>(first));

    // Built from a new sampleAsset() call, which does not carry the picture track added above: the
    // count is 3 again.
    const std::string description = sampleDescription();
    EXPECT_EQ(job.setupSampleBasedPullTarget(bytes(description), description.size()).trackCount(), 3u);
}

} // namespace
