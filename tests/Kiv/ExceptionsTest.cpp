/*
 * Checks how failures are worded, converted, logged and passed between threads. Exceptions from
 * the SDKs, the standard library and boost are thrown and normalized into one family, whose error
 * code and message are then compared. The logging tests read back what a LogCapture collected
 * while it was alive. The last tests cover Flag, whose listeners are how a failing job wakes the
 * others in a parallel run.
 */
#include "Kiv/Exceptions.h"

#include "Kiv/Assert.h"
#include "Kiv/Threading/RunInParallel.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Components/UzoTypes.h>

#include <boost/exception/enable_error_info.hpp>
#include <gmock/gmock.h>

#include <latch>
#include <stdexcept>

namespace {

using namespace Vantrel::Exceptions;
using Kiv::Threading::Flag;
using testing::ElementsAre;
using testing::EndsWith;
using TestSupport::LogCapture;

// Throws a copy of the argument and normalizes it inside the handler, because the normalizer works
// on the exception being handled. An exception outside the BaseException family would leave this
// function and fail the calling test.
template <class Thrown>
std::pair<int, std::wstring> normalized(const Thrown& thrown)
{
    try {
        try {
            throw thrown;
        } catch (...) {
            Kiv::Exceptions::normalizeAndRethrowCurrentException();
        }
    } catch (const BaseException& exception) {
        return {exception.errorCode(), exception.message()};
    }
}

TEST(Exceptions, ComposeTheirTextsAndCopiesOutliveTheOriginal)
{
    // The bytes are UTF-8 and must arrive decoded. The original is destroyed before the copy is
    // read, so the copy's texts must not depend on it.
    auto original = std::make_unique<IOError>("d\xc3\xa9j\xc3\xa0", "x > 0", "a.cpp", 7);
    const IOError copy = *original;
    original.reset();
    EXPECT_STREQ(copy.message(), L"Condition x > 0 failed: d\u00e9j\u00e0");
    EXPECT_STREQ(copy.what(), L"Condition x > 0 failed in a.cpp, 7: d\u00e9j\u00e0");
    // A null file name is written as nothing and the largest line number in full, so the text
    // starts with the comma.
    EXPECT_STREQ(NotFound(L"", nullptr, ~0ULL).what(), L", 18446744073709551615: ");
    // A stray byte of another encoding costs only itself, not the whole message.
    EXPECT_STREQ(IOError("caf\xe9 gone", "b.cpp", 1).what(), L"b.cpp, 1: caf\ufffd gone");
}

TEST(Enforce, EvaluatesTheMessageOnlyOnFailureAndNamesConditionAndPlace)
{
    int evaluations = 0;
    // The condition raises the count to 1. If the message were evaluated as well, the count would
    // be 2, the check below would pass and FAIL() would be reached.
    KIV_ENFORCE(++evaluations == 1, InvalidValue, ++evaluations);
    // Names the line of the failing check two lines down, so the distance between them must stay
    // as it is.
    const int line = __LINE__ + 2;
    try {
        KIV_ENFORCE(evaluations > 1, InvalidValue, L"Only " << evaluations << '.');
        FAIL();
    } catch (const InvalidValue& exception) {
        EXPECT_STREQ(exception.message(), L"evaluations > 1: Only 1.");
        EXPECT_EQ(exception.what(), KIV_TEXT(__FILE__ << ", " << line << ": evaluations > 1: Only 1."));
    }
}

TEST(Exceptions, ForeignOnesAreNormalizedToTheLibrarysFamily)
{
    using Result = std::pair<int, std::wstring>;
    // The library's own exception keeps its code, and each SDK's family has one of its own. The
    // remaining cases share 5043, with the mangled type name before the text of a standard
    // exception.
    EXPECT_EQ(normalized(CodecError(L"own")), Result(5048, L"own"));
    EXPECT_EQ(normalized(MXF::SDK::Exceptions::NotEnoughData(L"mxf")), Result(5000, L"mxf"));
    EXPECT_EQ(normalized(Moravel14::Zuvo::Generic::Exceptions::InvalidFile(L"aaf")), Result(5001, L"aaf"));
    EXPECT_EQ(normalized(IMF::SDK::Exceptions::IMFSDKException(L"imf")), Result(5003, L"imf"));
    EXPECT_EQ(normalized(std::runtime_error("bad \xff")), Result(5043, L"St13runtime_error: bad \ufffd"));
    // A component pointer that is used empty throws its result code.
    EXPECT_EQ(normalized(UzoResult_NullPointer), Result(5043, L"Component result code 0x80000005"));
    EXPECT_EQ(normalized(42L), Result(5043, L"Unknown exception"));

    // A standard exception that boost has wrapped is told by its own text, one of boost's alone by boost's report.
    const auto both = boost::enable_error_info(std::length_error("both"));
    // The expected name is that of boost's wrapper type, not of std::length_error, so it is taken
    // from the object.
    EXPECT_EQ(normalized(both), Result(5043, KIV_TEXT(typeid(both).name() << L": both")));
    struct OnlyBoost : boost::exception {};
    const auto [code, text] = normalized(OnlyBoost());
    EXPECT_EQ(code, 5043);
    EXPECT_THAT(text, testing::StartsWith(KIV_TEXT(typeid(OnlyBoost).name() << L": ")));
    EXPECT_THAT(text, testing::HasSubstr(L"Dynamic exception type"));
}

TEST(Exceptions, AWarningHoldsPrefixTypeAndPlaceAndReachesStandardErrorOnRequest)
{
    const auto warn = [](bool alsoToStandardError) {
        // Capturing starts and ends within each call, so a result holds only that call's output.
        testing::internal::CaptureStderr();
        try {
            throw IOError(L"gone", "a.cpp", 3);
        } catch (...) {
            Kiv::Exceptions::warnAboutCurrentException(L"Closing: ", alsoToStandardError);
        }
        return testing::internal::GetCapturedStderr();
    };
    {
        const LogCapture log;
        EXPECT_EQ(warn(false), "");
        EXPECT_THAT(log.lines(LogCapture::Level::Warn),
                    ElementsAre(L"Closing: N7Vantrel10Exceptions7IOErrorE: a.cpp, 3: gone"));
    }
    // This log accepts errors only and stays empty, yet standard error still gets the warning: the
    // request does not depend on the log's level.
    const LogCapture errorsOnly(LogCapture::Level::Error);
    EXPECT_THAT(warn(true), EndsWith("a.cpp, 3: gone\n"));
    EXPECT_TRUE(errorsOnly.lines().empty());
}

TEST(Log, ADisabledLineIsNotFormatted)
{
    const LogCapture log(LogCapture::Level::Info);
    int formatted = 0;
    VANTREL_LOG_DEBUG(++formatted);
    VANTREL_LOG_INFO(L"line " << ++formatted);
    EXPECT_THAT(log.lines(), ElementsAre(L"line 1"));
}

TEST(Flag, CallsLiveListenersOnceOldestFirstAndLateOnesAtOnce)
{
    Flag flag;
    std::string calls;
    // A listener is registered for as long as its object lives, so those that are to be called
    // need a named variable that outlasts set().
    const Flag::Listener first(flag, [&] { calls += 'a'; });
    {
        const Flag::Listener gone(flag, [&] { calls += 'x'; });
    }
    const Flag::Listener second(flag, [&] { calls += 'b'; });
    flag.set();
    flag.set();
    // The flag is already set, so constructing the listener calls it.
    const Flag::Listener late(flag, [&] { calls += 'c'; });
    EXPECT_EQ(calls, "abc");
}

TEST(RunInParallel, AFailureReleasesTheOtherJobsAndIsTheOneReported)
{
    // Repeated because the order in which the jobs start and fail can differ from round to round.
    for (int round = 0; round < 50; ++round) {
        Flag flag;
        // If the flag is set before this job registers, the listener runs at once and the wait
        // still ends. The latch is declared first so that it outlives the listener that counts it
        // down.
        const auto waitsForAbort = [&] {
            std::latch aborted(1);
            const Flag::Listener listener(flag, [&] { aborted.count_down(); });
            aborted.wait();
            throw InvalidState(L"aborted");
        };
        // The one job that fails by itself. The waiting jobs throw InvalidState only after the
        // abort, and that must not replace this cause.
        const auto fails = [] { throw InvalidValue(L"the cause"); };
        EXPECT_THROW_MESSAGE(abortablyRunInParallel(flag, {waitsForAbort, fails, waitsForAbort}), InvalidValue,
                             L"the cause");
        EXPECT_TRUE(flag.isSet());
    }
}

} // namespace
