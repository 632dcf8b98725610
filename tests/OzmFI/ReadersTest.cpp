/*
 * Tests the layer that asks a container handler for samples and reads its answers from an
 * asynchronous queue. It works upwards: events and buffers, the puller that waits on a queue, the
 * request objects, the response reader, the reader of access unit descriptions and the one that
 * covers a range with requests. In the reader tests the test plays the handler: it takes the queue
 * of the last request and enqueues the responses itself. As they are enqueued before the read, a
 * timeout of 0 is enough. Times are rational seconds, mostly in steps of 1/25.
 */
#include "OzmFI/OzmFIAUDescriptionReader.h"
#include "OzmFI/OzmFIRequest.h"
#include "Utilities/UzoCreate.h"
#include "tests/OzmFI/TestContainerHandler.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace Vantrel;
using namespace Vantrel::OzmFI;
using MXF::SDK::Templates::Rational64;
using OzmFITest::fillerResponse;
using OzmFITest::sampleResponse;
using Utilities::Internal::uzoCreate;

UzoPtr<Pelk::IAsyncQueue> newQueue()
{
    return uzoCreate<Pelk::IAsyncQueue>(Pelk::UzoCompID_AsyncQueue, Pelk::IID_IAsyncQueue, L"IAsyncQueue");
}

// Each request gets a new queue, so answers to different requests cannot mix. A continuation is
// passed on as flag 1.
UzoPtr<Pelk::ISampleRequest> sampleRequest(_uzoRational64 start, _uzoRational64 duration, bool continuation)
{
    return OzmFISampleRequest::create(newQueue(), nullptr, 0, Pelk::PriorityClass_Normal, 1, start, duration,
                                      continuation ? 1 : 0);
}

class OzmFILayer : public TestSupport::LibraryTest {};

TEST_F(OzmFILayer, EventKeepsASignalGivenBeforeTheWaitAndResetsIt)
{
    const auto event = uzoCreate<Pelk::IEvent>(Pelk::UzoCompID_Event, Pelk::IID_IEvent, L"IEvent");
    // A timeout of 0 only polls, so this shows that a new event is not signalled.
    EXPECT_EQ(event->Wait(0), Pelk::UzoResult_TimedOut);
    event->Signal();
    EXPECT_EQ(event->Wait(0), UzoResult_OK);
    // The wait before this one used up the signal, so a single Signal() lets a single wait
    // through.
    EXPECT_EQ(event->Wait(10), Pelk::UzoResult_TimedOut);

    // The pause makes it likely that the main thread is already waiting. If it is not, the event
    // keeps the signal and the test still passes.
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event->Signal();
    });
    EXPECT_EQ(event->Wait(Pelk::IEvent::infinite), UzoResult_OK);
    signaller.join();
}

TEST_F(OzmFILayer, BigBufferManagerKeepsToItsBudget)
{
    const auto manager = uzoCreate<Pelk::IBigBufferManager>(Pelk::UzoCompID_BigBufferManager,
                                                            Pelk::IID_IBigBufferManager, L"IBigBufferManager");
    // Refused because the first value is above the second. The failed call leaves the manager
    // uninitialized but usable, so the next call can succeed.
    EXPECT_LT(manager->Initialize(200, 100), 0);
    ASSERT_EQ(manager->Initialize(10, 100), UzoResult_OK);
    UzoPtr<Pelk::IBuffer> first, second;
    ASSERT_EQ(manager->Allocate(60, first.outArg()), UzoResult_OK);
    EXPECT_EQ(first->GetSize(), 60u);
    // 60 are in use, and 60 more would make 120 against a limit of 100. Releasing the first buffer
    // gives its share back, and the same request then succeeds.
    EXPECT_EQ(manager->Allocate(60, second.outArg()), UzoResult_OutOfMemory);
    first.reset();
    EXPECT_EQ(manager->Allocate(60, second.outArg()), UzoResult_OK);
}

// Has no LibraryTest fixture, so the library is started by hand, as in the tests below.
TEST(OzmFIPuller, TimesOutOrWaitsForTheHandlersItem)
{
    TestSupport::startLibrary();
    const auto queue = newQueue();
    OzmFIAsyncQueuePuller puller(queue);

    OzmFIAsyncQueuePuller::ms_timeout_t timeout = 0;
    EXPECT_TRUE(puller.pullEx(timeout).isNull());
    // The timeout is passed by reference and comes back as the time left: the 30 are used up
    // waiting on the empty queue.
    timeout = 30;
    EXPECT_TRUE(puller.pullEx(timeout).isNull());
    EXPECT_EQ(timeout, 0u);

    std::thread handler([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue->Enqueue(fillerResponse(0, {1, 25}).inArg());
    });
    // An unlimited timeout is not counted down, so the caller can pass the same variable again.
    timeout = OzmFIAsyncQueuePuller::UNLIMITED;
    EXPECT_FALSE(puller.pullEx(timeout).isNull());
    EXPECT_EQ(timeout, OzmFIAsyncQueuePuller::UNLIMITED);
    handler.join();

    puller.discard();
    EXPECT_FALSE(puller.isPullable());
    // The timeout is still unlimited here, so the puller has to throw before it waits; otherwise
    // this line would hang.
    EXPECT_THROW(puller.pullEx(timeout), UzoResult);
}

TEST(OzmFIRequests, AnswerTheirInterfacesAndCodes)
{
    TestSupport::startLibrary();
    // Compared with the count at the start, so objects that live elsewhere do not disturb the
    // test.
    const int liveBefore = OzmFISampleRequest::liveObjects();
    auto sample = sampleRequest({1, 25}, {2, 1}, true);
    EXPECT_EQ(OzmFISampleRequest::liveObjects(), liveBefore + 1);
    EXPECT_EQ(sample->Flags(), 1u);
    EXPECT_EQ(sample->GetOutputQueue(nullptr), UzoResult_InvalidArgument);
    UzoPtr<IUzoUnknown> info;
    EXPECT_EQ(sample->GetDebugInfo(info.outArg()), UzoResult_NothingHeld);
    EXPECT_TRUE(info.isNull());
    EXPECT_FALSE(uzoQuery<Pelk::IPriority>(sample).isNull());
    EXPECT_FALSE(uzoQuery<Pelk::IRequest>(sample).isNull());

    const auto plain = OzmFIRequest::create(newQueue(), nullptr, 0, Pelk::PriorityClass_Normal);
    // Starts as a non-null pointer, so the check below proves that a failed query clears it.
    void* found = &info;
    EXPECT_EQ(plain->QueryInterface(Pelk::IID_ISampleRequest, &found), UzoResult_NoInterface);
    EXPECT_EQ(found, nullptr);

    // The interfaces queried above were temporaries and are gone, so this drops the last reference
    // and the count has to fall back.
    sample.reset();
    EXPECT_EQ(OzmFISampleRequest::liveObjects(), liveBefore);
}

/// A response reader on a handler that the test answers itself.
struct Scripted {
    UzoPtr<Pelk::IContainerBase> container = OzmFITest::scriptedContainer();
    UzoPtr<Pelk::IAsyncQueue> queue;

    // The reader sends its request while it is constructed, so the queue can only be fetched
    // afterwards. It belongs to the latest request; another call to start() replaces it.
    OzmFIResponseReader start(_uzoRational64 begin, _uzoRational64 duration, bool continuation)
    {
        OzmFIResponseReader reader(container, sampleRequest(begin, duration, continuation));
        queue = OzmFITest::lastRequestQueue(*container);
        return reader;
    }

    // Enqueues before reading, so the read finds its item at once and needs neither a thread nor
    // any waiting time.
    UzoPtr<Pelk::IResponse> next(OzmFIResponseReader& reader, UzoPtr<Pelk::IResponse> response)
    {
        queue->Enqueue(response.inArg());
        OzmFIAsyncQueuePuller::ms_timeout_t timeout = 0;
        return reader.readEx(timeout);
    }
};

// The first argument of a response is its result: 2 opens a sequence, 0 carries on and 1 ends the
// track, and 2 | 1 does both. The request covers 3/25 to 13/25, and the responses walk through it
// up to its end.
TEST(OzmFIResponseReader, FollowsTheTrackThroughSequencesAndFillers)
{
    TestSupport::startLibrary();
    Scripted handler;
    OzmFIResponseReader reader = handler.start({3, 25}, {10, 25}, false);

    // A first sequence may begin before the request: it holds the pre-charge.
    handler.next(reader, sampleResponse(2, {0, 1}, {5, 25}, {"a"}));
    // The position jumps to the end of the sequence, 0/1 + 5/25, as soon as its first response is
    // read.
    EXPECT_EQ(reader.lastPosition(), Rational64(5, 25));
    handler.next(reader, sampleResponse(0, {0, 1}, {5, 25}, {"b"}));
    // A further response of the same sequence repeats its range, so the position does not move
    // again.
    EXPECT_EQ(reader.lastPosition(), Rational64(5, 25));
    ASSERT_NE(reader.currentSequence(), nullptr);

    // Even a filler of no length closes the open sequence, but it leaves the position at 5/25. The
    // next one has a length and moves it to 5/25 + 3/25 = 8/25.
    handler.next(reader, fillerResponse(0, {0, 1}));
    EXPECT_EQ(reader.currentSequence(), nullptr);
    handler.next(reader, fillerResponse(0, {3, 25}));
    EXPECT_EQ(reader.lastPosition(), Rational64(8, 25));
    // Starts exactly at the position reached and runs to 8/25 + 5/25 = 13/25, where the track
    // ends.
    handler.next(reader, sampleResponse(2 | 1, {8, 25}, {5, 25}, {"c"}));

    EXPECT_FALSE(reader.isReadable());
    EXPECT_EQ(reader.lastPosition(), Rational64(13, 25));
    OzmFIAsyncQueuePuller::ms_timeout_t timeout = 0;
    EXPECT_THROW(reader.readEx(timeout), UzoResult);
    // The handler has ended the track itself, so there is no request left to withdraw.
    EXPECT_EQ(OzmFITest::cancelledRequests(*handler.container), 0);
}

TEST(OzmFIResponseReader, RefusesResponsesThatBreakTheOrderOfTheTrack)
{
    TestSupport::startLibrary();
    // The last response of a case is the one to be refused; those before it have to be accepted
    // and only prepare the state.
    struct Case {
        const char* what;
        bool continuation;
        std::vector<UzoPtr<Pelk::IResponse>> responses;
        const wchar_t* message;
    };
    // The request starts at 3/25 in each case. A continuation may not begin before that point,
    // while a first sequence may, though not after it. Inside a sequence the range has to stay the
    // same: 3/25 + 2/25 is 5/25, which the message shows as 1/5, where the open sequence ends at
    // 4/25.
    const Case cases[] = {
        {"a continuation that starts early", true, {sampleResponse(2, {0, 1}, {5, 25})}, L"unexpected start"},
        {"a start after the position", false, {sampleResponse(2, {4, 25}, {5, 25})}, L"unexpected start"},
        {"a continuation of no length", true, {sampleResponse(2, {3, 25}, {0, 1})}, L"has end"},
        {"a new sequence within one",
         false,
         {sampleResponse(2, {3, 25}, {1, 25}), sampleResponse(2, {3, 25}, {1, 25})},
         L"in-sequence response with unexpected result 2"},
        {"another range within a sequence",
         false,
         {sampleResponse(2, {3, 25}, {1, 25}), sampleResponse(0, {3, 25}, {2, 25})},
         L"in-sequence response with unexpected sequence range [3/25; 1/5)"},
        {"a negative filler",
         false,
         {fillerResponse(0, {-1, 25})},
         L"in filler response of duration -1/25, negative length"},
        {"descriptions in no time", false, {sampleResponse(2, {3, 25}, {0, 1}, {"x"})}, L"zero length but 1"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        Scripted handler;
        OzmFIResponseReader reader = handler.start({3, 25}, {10, 25}, each.continuation);
        // Written as i + 1 < size so that the last response is left for the checked read.
        for (std::size_t i = 0; i + 1 < each.responses.size(); ++i)
            handler.next(reader, each.responses[i]);
        const auto readLast = [&] { handler.next(reader, each.responses.back()); };
        EXPECT_THROW_MESSAGE(readLast(), Exceptions::InvalidElement, each.message);
    }
}

TEST(OzmFIResponseReader, WithdrawsAPendingRequestWhenDestroyed)
{
    TestSupport::startLibrary();
    Scripted handler;
    {
        OzmFIResponseReader reader = handler.start({0, 1}, {1, 1}, false);
        // The request moves along with the reader. The source must not withdraw it as well, which
        // is why exactly one cancellation is expected after both are destroyed.
        OzmFIResponseReader moved = std::move(reader);
        EXPECT_FALSE(reader.isReadable());
        EXPECT_TRUE(moved.isReadable());
    }
    EXPECT_EQ(OzmFITest::cancelledRequests(*handler.container), 1);
}

TEST(OzmFIResponseReader, SkipsWhatIsNoResponseAndKeepsItsPositionUnlessCancelled)
{
    TestSupport::startLibrary();
    TestSupport::LogCapture log;
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        Scripted handler;
        OzmFIResponseReader reader = handler.start({3, 25}, {10, 25}, false);
        // A queue object is a valid interface pointer but no IResponse, so the reader has to log
        // it and pass over it.
        handler.queue->Enqueue(newQueue().inArg());
        handler.queue->Enqueue(sampleResponse(2, {3, 25}, {2, 25}, {"a"}).inArg());
        OzmFIAsyncQueuePuller::ms_timeout_t timeout = 0;
        EXPECT_TRUE(reader.readEx(timeout).isNull()) << "without time left, the skipped item ends the read";
        // With time left, the read reaches the real response, which was waiting behind the skipped
        // item all along.
        timeout = 1000;
        EXPECT_FALSE(reader.readEx(timeout).isNull());
        EXPECT_EQ(reader.lastPosition(), Rational64(5, 25));

        // Both forms close the reader. Without cancelling, the position and the current sequence
        // stay available and the handler is not told; with it, the position returns to 0/1, the
        // sequence is dropped and the request is withdrawn.
        reader.discard(cancel);
        EXPECT_FALSE(reader.isReadable());
        EXPECT_EQ(reader.lastPosition(), cancel ? Rational64(0, 1) : Rational64(5, 25));
        EXPECT_EQ(reader.currentSequence() == nullptr, cancel);
        EXPECT_EQ(OzmFITest::cancelledRequests(*handler.container), cancel ? 1 : 0);
    }
    EXPECT_TRUE(log.contains(L"Item in response queue for ISampleRequest appears to be not a IResponse; ignoring it."));
}

TEST(OzmFIAUDescriptionReader, HandsOutDescriptionsAndRefusesUnfinishedUnits)
{
    TestSupport::startLibrary();
    Scripted handler;
    auto request = sampleRequest({0, 1}, {3, 25}, false);
    OzmFIAUDescriptionReader reader(handler.container, request);
    const auto queue = OzmFITest::lastRequestQueue(*handler.container);
    OzmFIAsyncQueuePuller::ms_timeout_t timeout = 0;

    // One response carries three descriptions, handed out one per read. The flag beside each tells
    // whether it ends an access unit, so the reader is within a unit after "a" and "b" and outside
    // it after "c".
    queue->Enqueue(sampleResponse(2, {0, 1}, {3, 25}, {"a", "b", "c"}, {false, false, true}).inArg());
    for (const bool within : {true, true, false}) {
        const auto [description, response] = reader.readEx(timeout);
        ASSERT_FALSE(description.isNull());
        EXPECT_EQ(reader.withinAccessUnit(), within);
    }
    // A response without descriptions is still handed out, with the description left null. It is
    // accepted only because the unit was finished by "c".
    queue->Enqueue(fillerResponse(0, {0, 1}).inArg());
    const auto passed = reader.readEx(timeout);
    EXPECT_TRUE(passed.first.isNull());
    EXPECT_FALSE(passed.second.isNull());

    // The filler closed the sequence, so a new one has to be opened at 3/25. It may have no length
    // because it brings no descriptions; the response after it ends the track.
    queue->Enqueue(sampleResponse(2, {3, 25}, {0, 1}, {}).inArg());
    queue->Enqueue(sampleResponse(1, {3, 25}, {0, 1}, {}).inArg());
    reader.readEx(timeout);
    EXPECT_FALSE(reader.readEx(timeout).second.isNull());
    EXPECT_FALSE(reader.isReadable());

    struct Case {
        std::vector<UzoPtr<Pelk::IResponse>> responses;
        const wchar_t* message;
    };
    // Each case begins with a description that leaves its access unit open. A filler, a response
    // without descriptions and the end of the track are then refused in turn.
    const Case cases[] = {
        {{sampleResponse(2, {0, 1}, {1, 25}, {"a"}, {false}), fillerResponse(0, {1, 25})},
         L"response other than ISampleResponse"},
        {{sampleResponse(2, {0, 1}, {1, 25}, {"a"}, {false}), sampleResponse(0, {0, 1}, {1, 25})},
         L"ISampleResponse without access unit descriptions"},
        {{sampleResponse(2 | 1, {0, 1}, {1, 25}, {"a"}, {false})}, L"end of track reached"},
    };
    for (const Case& each : cases) {
        Scripted other;
        OzmFIAUDescriptionReader unfinished(other.container, sampleRequest({0, 1}, {3, 25}, false));
        const auto otherQueue = OzmFITest::lastRequestQueue(*other.container);
        for (const auto& response : each.responses)
            otherQueue->Enqueue(response.inArg());
        // Reads all but the last response. The third case has just one, so this loop does nothing
        // and the first checked read already fails.
        for (std::size_t i = 1; i < each.responses.size(); ++i)
            unfinished.readEx(timeout);
        EXPECT_THROW_MESSAGE(unfinished.readEx(timeout), Exceptions::InvalidElement, each.message);
    }
}

TEST(OzmFIMultiRequestReader, AnEmptyRangeAsksNothing)
{
    TestSupport::startLibrary();
    Scripted handler;
    // The least a track needs here: samples of 1/25 that start at 0/1 with no origin.
    struct OneTrack : Jovix::Uzo::Implements<Pelk::ITrack> {
        std::uint32_t TrackNumber() override { return 1; }
        UzoResult GetSampleDuration(_uzoRational64* duration) override
        {
            *duration = {1, 25};
            return UzoResult_OK;
        }
        _uzoRational64 StartTime() override { return {0, 1}; }
        _uzoRational64 Origin() override { return {0, 1}; }
    };
    // Start and end are both 2/1, so there is nothing to read and the reader is closed from the
    // beginning.
    OzmFIMultiRequestAUDescriptionReader reader(handler.container, Jovix::Uzo::makeComponent<OneTrack>(), false,
                                                Rational64(2, 1), Rational64(2, 1));
    EXPECT_FALSE(reader.isReadable());

    // A handler that answers past the end closes the reader instead of being asked again.
    TestSupport::LogCapture log;
    OzmFIMultiRequestAUDescriptionReader past(handler.container, Jovix::Uzo::makeComponent<OneTrack>(), false,
                                              Rational64(0, 1), Rational64(2, 25));
    // Kept to be compared at the end: a second request would bring another queue.
    const auto queue = OzmFITest::lastRequestQueue(*handler.container);
    // Runs to 3/25, one sample past the end of the range at 2/25. The description is still handed
    // out, and the reader then closes with a warning.
    queue->Enqueue(sampleResponse(2 | 1, {0, 1}, {3, 25}, {"a"}).inArg());
    OzmFIAsyncQueuePuller::ms_timeout_t timeout = 0;
    EXPECT_FALSE(past.readEx(timeout).first.isNull());
    EXPECT_FALSE(past.isReadable());
    EXPECT_TRUE(log.contains(L"Position (3/25) is after the end (2/25)"));
    EXPECT_EQ(OzmFITest::lastRequestQueue(*handler.container).inArg(), queue.inArg()) << "no second request";
}

} // namespace
