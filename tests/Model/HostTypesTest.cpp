/*
 * Tests the small value and state types that a host exchanges with the library: cuts, media
 * parameters, progress, warnings and the processing state. Much of it is about ownership and
 * independence: copies, clones and snapshots must keep their content after the source has changed
 * or is gone. The rest fixes how values compare, which mob IDs the setters accept and what the
 * warning texts say.
 */
#include "Model/Host/MultiThreadedProgress.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/GenericIdWarning.h>
#include <Vantrel/IPAMInfo.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/MediaParameters.h>
#include <Vantrel/ProcessingIdWarning.h>
#include <Vantrel/ProcessingState.h>

#include <functional>
#include <thread>

namespace Vantrel {
namespace {

using namespace Exceptions;

// Has the 68 characters that the setters demand: 64 hex digits, which make 32 bytes, and four
// hyphens. The digits are in mixed case because the getters must return the text unchanged.
const std::wstring mobID = L"060a2b340101010501010f1013-000000-0123456789ABCDEF-0123456789ab-cdef";

TEST(InputMediaCut, ComparesByValue)
{
    // Rationals are compared by value, so 1/2 equals 2/4. A default cut equals one with 0/5 and
    // 2/-2, that is 0 and -1.
    EXPECT_TRUE(InputMediaCut() == InputMediaCut({0, 5}, {2, -2}));
    EXPECT_TRUE(InputMediaCut({1, 2}, {10, 20}) == InputMediaCut({2, 4}, {1, 2}));
    // Zero denominators are legal input here: 0/0 matches 0/1, and 7/0 matches 1/0.
    EXPECT_TRUE(InputMediaCut({0, 0}, {7, 0}) == InputMediaCut({0, 1}, {1, 0}));
    EXPECT_FALSE(InputMediaCut({1, 2}, {1, 2}) == InputMediaCut({1, 2}, {-1, 1}));
    EXPECT_FALSE(InputMediaCut({1, 2}, {1, 2}) == InputMediaCut({1, 3}, {1, 2}));
}

TEST(MediaParameters, EveryValueIsCopiedComparedAndCanBeUnset)
{
    using Change = std::function<void(MediaParameters&)>;
    // Being set is more than having a value: an empty text or a start position of 0 differs from
    // unset. The head frame offset has no such state, and 0 is its default.
    const std::pair<Change, Change> setAndUnset[] = {
        {[](auto& p) { p.masterMobID(L""); }, [](auto& p) { p.masterMobID(nullptr); }},
        {[](auto& p) { p.physicalSourceMobID(mobID.c_str()); }, [](auto& p) { p.physicalSourceMobID(nullptr); }},
        {[](auto& p) { p.tapeName(L""); }, [](auto& p) { p.tapeName(nullptr); }},
        {[](auto& p) { p.physicalSourceMobDescriptorType(MediaParameters::TapeDescriptor); },
         [](auto& p) { p.resetPhysicalSourceMobDescriptorType(); }},
        {[](auto& p) { p.physicalSourceMobTimecodeTrackStartPosition(0); },
         [](auto& p) { p.resetPhysicalSourceMobTimecodeTrackStartPosition(); }},
        {[](auto& p) { p.headFrameOffset(1); }, [](auto& p) { p.headFrameOffset(0); }},
    };
    for (const auto& [set, unset] : setAndUnset) {
        MediaParameters parameters;
        set(parameters);
        // The copy is first a default object, which must differ from the changed one, or the later
        // equality would prove nothing. After the source is unset, the copy must still differ from
        // it.
        MediaParameters copy;
        EXPECT_FALSE(copy == parameters);
        copy = parameters;
        EXPECT_TRUE(copy == parameters);
        unset(parameters);
        EXPECT_TRUE(parameters == MediaParameters());
        EXPECT_FALSE(copy == parameters);
    }
}

template <typename Holder>
void expectOnlyWellFormedMobIDs(Holder& holder)
{
    holder.masterMobID(mobID.c_str());
    holder.physicalSourceMobID(holder.masterMobID());

    // 66 digits and two hyphens make 68 characters, so the length check passes, but 33 bytes don't
    // fit the 32-byte buffer.
    const std::wstring thirtyThreeBytes = std::wstring(66, L'a') + L"--";
    EXPECT_THROW_MESSAGE(holder.masterMobID(mobID.substr(1).c_str()), InvalidFormat,
                         L"MobID string length shall be equal to 68.");
    EXPECT_THROW_MESSAGE(holder.masterMobID(thirtyThreeBytes.c_str()), InvalidCast, L"' to UMID32 buffer.");
    EXPECT_THROW_MESSAGE(holder.physicalSourceMobID((L"g" + mobID.substr(1)).c_str()), InvalidFormat,
                         L"Invalid hex character received: 'g'.");
    // All three rejected texts must have left the earlier values in place.
    EXPECT_EQ(holder.masterMobID(), mobID);
    EXPECT_EQ(holder.physicalSourceMobID(), mobID);

    // The empty text is exempt from the length rule and is stored as such, not as null.
    holder.masterMobID(L"");
    EXPECT_STREQ(holder.masterMobID(), L"");
}

TEST(MobIDSetters, ARejectedTextLeavesTheOldValue)
{
    MediaParameters parameters;
    expectOnlyWellFormedMobIDs(parameters);
    // The temporary pointer lives until the call returns, which keeps the referenced object valid.
    expectOnlyWellFormedMobIDs(*IPAMInfo::create());
}

TEST(Progress, ASnapshotIsUnchangingAndOutlivesItsSource)
{
    auto progress = std::make_unique<MultiThreadedProgress>();
    const auto initial = progress->getCurrentPos();
    // Each snapshot is taken between two changes and read only after the source is destroyed, so a
    // view into the source would fail.
    progress->setIsGrowingAndAvailableDuration(true, MXF::SDK::Templates::Rational64(21, 2));
    const auto growing = progress->getCurrentPos();
    // The top bit is set, so a comparison as signed numbers would see a negative value and put
    // this snapshot below the others.
    progress->setValue(1uLL << 63);
    const auto advanced = progress->getCurrentPos();
    progress.reset();

    EXPECT_FALSE(initial->isGrowing());
    EXPECT_THROW_MESSAGE(initial->availableDuration(), NotImplemented, L"Available duration calculation is not");
    EXPECT_TRUE(advanced->isGrowing());
    EXPECT_EQ(advanced->availableDuration().numerator(), 21);
    EXPECT_EQ(advanced->availableDuration().denominator(), 2);
    // Snapshots compare by their value alone: these two differ in the growing state and are still
    // equal.
    EXPECT_TRUE(*initial == *growing);
    EXPECT_TRUE(*advanced > *growing);
}

TEST(Progress, ConcurrentSettersLoseNoUpdate)
{
    constexpr long long updates = 50'000;
    MultiThreadedProgress progress;
    // Declared after progress, so it is joined before progress is destroyed, even when an ASSERT
    // leaves the test early.
    const std::jthread target([&] {
        for (long long i = 1; i <= updates; ++i)
            progress.setValue(static_cast<Core::UInt64>(i));
    });
    Core::UInt64 lastValue = 0;
    for (long long i = 1; i <= updates; ++i) {
        progress.setIsGrowingAndAvailableDuration(true, i);
        const auto item = progress.getCurrentPos();
        // Only this thread sets the duration, so the snapshot must show exactly i. If setValue()
        // wrote back an older duration, i - 1 could appear here. The value comes from the other
        // thread and may only grow.
        ASSERT_EQ(item->availableDuration().numerator(), i);
        ASSERT_GE(item->getValue(), lastValue);
        lastValue = item->getValue();
    }
}

TEST(Warnings, TextsCombineTheIdAndTheDetails)
{
    // Null details are replaced by a standard phrase, while empty details drop that part of the
    // text entirely.
    constexpr auto id = GenericIdWarning::UNSPECIFIED_WARNING;
    EXPECT_STREQ(GenericIdWarning(id, nullptr).asString(),
                 L"Unspecified warning. Detailed info: No detailed information");
    EXPECT_STREQ(GenericIdWarning(id, L"", nullptr).asString(), L"Unspecified warning");

    const auto stalled = ProcessingIdWarning(ProcessingIdWarning::READER_AND_WRITER_STALLED).clone();
    EXPECT_STREQ(stalled->asString(), L"Both reader and writer thread are stalled");
    EXPECT_EQ(stalled->getId(), 3);
}

TEST(Warnings, ACloneKeepsTheUIDAlive)
{
    struct Origin : IWarningUID {
        Core::UInt64 getNumber() const override { return 42; }
    };
    // The warning and the caller's share of the UID are both temporaries, so from the next
    // statement on only the clone can keep the UID alive.
    const auto clone =
        GenericIdWarning(GenericIdWarning::UNSPECIFIED_WARNING, L"x", Core::makeShared<Origin>()).clone();
    EXPECT_STREQ(clone->asString(), L"Unspecified warning. Detailed info: x");
    EXPECT_EQ(clone->getUID()->getNumber(), 42u);
}

TEST(ProcessingState, OnlyAChangeOfStateClearsTheCorrection)
{
    // Dividing by a day leaves room for time that passes during the test. The second correction
    // replaces the first: a sum would give 6, not 1.
    constexpr Core::Int64 day = 24 * 3600 * 1000;
    ProcessingState state(ProcessingState::WAITING_IN_READER);
    state.setIntervalCorrection(5 * day);
    state.setIntervalCorrection(day);
    state.setState(ProcessingState::WAITING_IN_READER);
    EXPECT_EQ(state.getInterval() / day, 1);

    state.setState(ProcessingState::IDLE);
    EXPECT_EQ(state.getInterval() / day, 0);
    EXPECT_STREQ(ProcessingState::getStringFromStateId(state.getState()), L"IDLE");
    EXPECT_STREQ(ProcessingState::getStringFromStateId(ProcessingState::StateId{18}), L"stateId not defined");
}

} // namespace
} // namespace Vantrel
