/*
 * Checks ownership, identifiers, events and exact time arithmetic, each test with its own local
 * state. The functions defined ahead of the tests are called by the sanitizer runtimes at startup;
 * they let an impossible allocation return null, so that the shared pointer can turn it into an
 * exception. The time tests build on each other in subject: first conversions between seconds and
 * units, then their limits, then ranges made of a start and a duration.
 */
#include "Core/Event.h"
#include "Core/TimeUtils.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/UMID.h>
#include <Vantrel/Vector.h>

// A test below asks for more memory than there is, which the sanitizers treat as fatal unless told otherwise.
// They ask for their options before they are ready, so these must not be instrumented themselves.
#define VANTREL_SANITIZER_OPTIONS(name)                                                                                \
    extern "C" VANTREL_API __attribute__((no_sanitize("address", "thread", "undefined"))) const char* name()           \
    {                                                                                                                  \
        return "allocator_may_return_null=1";                                                                          \
    }

// The runtime finds this function by its exact name, hence the C linkage. In a build without that
// sanitizer nothing calls it.
VANTREL_SANITIZER_OPTIONS(__asan_default_options)
VANTREL_SANITIZER_OPTIONS(__tsan_default_options)

namespace {

using namespace Vantrel;
using namespace Vantrel::Core;
using Exceptions::InvalidValue;

// The virtual destructor makes the type polymorphic, which the dynamic cast to Tracked needs, and
// lets deletion through a Base pointer run Tracked's destructor.
struct Base : PublicAllocation {
    virtual ~Base() = default;
};

// Counts into a variable of the test, which therefore has to be declared before the objects and
// outlive them.
struct Tracked : Base {
    explicit Tracked(int& destructions) : m_destructions(destructions) {}
    ~Tracked() override { ++m_destructions; }
    int& m_destructions;
};

TEST(PublicSharedPtr, TheLastOwningHolderDestroysTheObject)
{
    int destructions = 0;
    SharedPtr<Base> base = makeShared<Tracked>(destructions);
    SharedPtr<Tracked> derived = base.dynamicCast<Tracked>();
    // Self-assignment must neither free the object nor change the count: base and derived remain
    // its two holders.
    base = *&base;
    EXPECT_EQ(base.useCount(), 2);
    // From here derived alone keeps the Tracked object alive, while base holds a plain Base that
    // the cast must reject with an empty pointer.
    base.reset(new Base);
    EXPECT_FALSE(base.dynamicCast<Tracked>());
    EXPECT_EQ(destructions, 0);
    derived = nullptr;
    EXPECT_EQ(destructions, 1);

    // With false the holder only borrows, so its reset destroys nothing. The unique_ptr deletes
    // the object when the test ends, after the last check.
    const auto borrowed = std::make_unique<Tracked>(destructions);
    base = SharedPtr<Base>(borrowed.get(), false);
    base.reset();
    EXPECT_EQ(destructions, 1);
}

TEST(PublicSharedPtr, WithoutACounterOnlyAnOwnedObjectIsDestroyed)
{
    // The array alone takes 1152921504606846976 bytes. The expected message stops before the last
    // two digits because the base class may add a few bytes.
    struct ImpossibleCounter : LockedCounter {
        using LockedCounter::LockedCounter;
        char moreThanTheAddressSpace[1ULL << 60];
    };
    using Holder = SharedPtr<Tracked, ImpossibleCounter>;
    int destructions = 0;
    auto object = std::make_unique<Tracked>(destructions);
    EXPECT_THROW_MESSAGE(Holder(object.get(), false), Exceptions::BadAlloc, L"Failed to allocate 11529215046068469");
    EXPECT_EQ(destructions, 0);
    // The unique_ptr has already let go when the constructor throws, so the holder itself must
    // destroy the object or it would leak.
    EXPECT_THROW(Holder(object.release(), true), Exceptions::BadAlloc);
    EXPECT_EQ(destructions, 1);
}

TEST(UMID, IsFreshAndItsTextSpellsItsBytes)
{
    using MXF::SDK::Types::UMID32;
    const Vector<SharedPtr<UMID>> ids{UMID::create(), UMID::create()};
    EXPECT_STRNE(ids[0]->c_str(), ids[1]->c_str());
    // UMID32 receives a bare pointer without a length, so the test stops here unless 32 bytes are
    // there to read.
    ASSERT_EQ(ids[0]->buffer().size(), 32u);
    EXPECT_EQ(ids[0]->c_str(), Kiv::Utilities::StringHelper::toString(UMID32(ids[0]->buffer().ptr())));
}

TEST(Event, UnregisteringRemovesOnlyThatObserver)
{
    struct Observer {
        void add(const void*, const int& value) { sum += value; }
        int sum = 0;
    } stays, leaves;
    Event<int> event;
    // One observer is registered twice and hears the first event twice, reaching 2. A single
    // unregistering with an equal, newly made delegate removes both entries, so the 10 reaches
    // only the other: 1 + 10 = 11.
    for (Observer* observer : {&leaves, &stays, &leaves})
        event.registerObserver(Delegate<int>::create<&Observer::add>(observer));
    event.fire(nullptr, 1);
    event.unregisterObserver(Delegate<int>::create<&Observer::add>(&leaves));
    event.fire(nullptr, 10);
    EXPECT_EQ(stays.sum, 11);
    EXPECT_EQ(leaves.sum, 2);
}

TEST(TimeUtils, CountsUnitsWithAHundredthOfTolerance)
{
    // 0.99 of a unit counts as a whole one, whereas 98/99, about 0.9899, falls just short and
    // counts as 0.
    EXPECT_EQ(convertSecondsToUnits({99, 100}, 1), 1);
    EXPECT_EQ(convertSecondsToUnits({98, 99}, 1), 0);
    EXPECT_EQ(convertSecondsToUnits({49, 50}, 1), 0);
    EXPECT_EQ(convertSecondsToUnits({-199, 200}, 1), -1);
    EXPECT_EQ(convertSecondsToUnits({1001, 30000}, RATE_2997), 1);
    EXPECT_EQ(convertSecondsToUnits(s_timelineEnd, 48000), s_timelineEnd.numerator());
    EXPECT_EQ(convertUnitsToSeconds(30, RATE_2997), Rational64(1001, 1000));
    // One frame lasts 48000 * 1001 / 30000 = 1601.6 samples, and the part beyond the tolerance is
    // dropped. Likewise a day holds 5178821.18 frames.
    EXPECT_EQ(convertUnitsRate(1, RATE_2997, 48000), 1601);
    EXPECT_EQ(convertUnitsRate(48000LL * 86400, 48000, RATE_5994), 5178821);
}

TEST(TimeUtils, AZeroDivisorThrowsInsteadOfKillingTheProcess)
{
    // A rate of 0 is harmless as a factor, since 5 seconds then hold 0 units. It must be refused
    // where it would divide.
    EXPECT_EQ(convertSecondsToUnits(5, 0), 0);
    EXPECT_THROW(convertUnitsRate(1, 0, RATE_25), InvalidValue);
    EXPECT_THROW(convertSecondsToUnits(convertUnitsToSeconds(1, 0), RATE_25), InvalidValue);
    EXPECT_THROW(TimeRange(1, 1).align({1, 0}), InvalidValue);
}

TEST(TimeUtils, ALengthThatNoFractionHoldsIsRefusedRatherThanWrapped)
{
    constexpr Int64 most = std::numeric_limits<Int64>::max();
    EXPECT_EQ(convertUnitsToSeconds(most, 25), Rational64(most, 25));
    // The seconds are units * 1001 / 30000, so this is the largest count whose numerator still
    // fits in 64 bits.
    EXPECT_EQ(convertUnitsToSeconds(most / 1001, RATE_2997), Rational64(most / 1001 * 1001, 30000));
    EXPECT_THROW_MESSAGE(convertUnitsToSeconds(most, Rational32(1, 2)), InvalidValue,
                         L"9223372036854775807 edit units at the rate 1/2 last longer than");
    EXPECT_THROW(convertUnitsToSeconds(most, RATE_2997), InvalidValue);
    // This rate is barely below 1, so the length exceeds the limit by a tiny share, and a negative
    // count must be refused just the same.
    EXPECT_THROW(convertUnitsToSeconds(-most, Rational32(2147483646, 2147483647)), InvalidValue);
}

TEST(TimeRange, Intersects)
{
    // Ranges are written as start and duration, and a duration of -1 means no end. Ranges that
    // merely touch keep the meeting point with length 0, while ranges apart give {0, 0}.
    const struct {
        TimeRange a, b, overlap;
    } cases[] = {
        {{0, 10}, {5, 10}, {5, 5}},
        {{0, 10}, {20, 1}, {0, 0}},
        {{0, 10}, {10, 1}, {10, 0}},
        {{3, 2}, {0, 10}, {3, 2}},
        {{0, -1}, {5, 10}, {5, 10}},
        {{0, -1}, {5, -1}, {5, -1}},
        {TimeRange::wholeTimeline(), {-2, 3}, {-2, 3}},
    };
    for (const auto& [a, b, overlap] : cases)
        EXPECT_EQ(TimeRange(a).intersect(b), overlap) << a.start().numerator() << " with " << b.start().numerator();
    EXPECT_TRUE(TimeRange::wholeTimeline().contains({0, -1}));
    EXPECT_FALSE(TimeRange(0, 10).contains({5, 6}));
}

TEST(TimeRange, AlignsWithoutCollapsingAndMovesItsStart)
{
    // The start of 12.5 frames becomes 12, and a quarter of a frame grows to a whole one. A range
    // that is empty from the outset stays empty.
    EXPECT_EQ(TimeRange({1, 2}, {1, 100}).align(RATE_25), TimeRange({12, 25}, {1, 25}));
    EXPECT_EQ(TimeRange({1, 2}, 1).align(RATE_25), TimeRange({12, 25}, 1));
    EXPECT_EQ(TimeRange({-1, 50}, 0).align(RATE_25), TimeRange(0, 0));

    // With true the end stays at 7, so the duration grows from 5 to 6. With false the duration
    // stays and the end moves.
    EXPECT_EQ(TimeRange(2, 5).setStart(1, true), TimeRange(1, 6));
    EXPECT_EQ(TimeRange(2, 5).setStart(10, false), TimeRange(10, 5));
    EXPECT_THROW_MESSAGE(TimeRange(2, 5).setStart(10, true), InvalidValue,
                         L"to a point 10/1 that is greater than TimeRange current 'end' point 7/1 keeping");

    // The cut starts at -5 and lasts 2. With true only the start is raised to 0; the duration is
    // not shortened.
    const InputMediaCut cut({-10, 2}, {4, 2});
    EXPECT_EQ(TimeRange(cut, true), TimeRange(0, 2));
    EXPECT_EQ(TimeRange(cut, false), TimeRange(-5, 2));
}

} // namespace
