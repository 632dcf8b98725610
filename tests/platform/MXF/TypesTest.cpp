/*
 * Checks the small value types of the library: exact fractions, the text forms and order of
 * identifiers, time codes, UTF-8 conversion and the enforcing macro. Most tests walk a table of
 * literal inputs and expected results. They share no state, so they can run in any order or alone.
 */
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeCode.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UniversalLabel.h"
#include "tests/Support/Command.h"

#include <gtest/gtest.h>

#include <climits>
#include <compare>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace MXF::SDK {
namespace {

using Templates::Rational32;
using Templates::Rational64;
using Types::StringRepresentation;
using Utils::TimeCode;

// Exposes the stored numerator and denominator, so a fraction of the right value that was not
// reduced still fails. The Rational32 cases widen to Rational64 on the way in.
std::pair<long long, long long> terms(const Rational64& value)
{
    return {value.numerator(), value.denominator()};
}

TEST(MxfRational, StaysInLowestTermsAndCarriesZeroDenominators)
{
    using R = Rational32;
    // Dividing by zero does not throw: -6/0 reduces to -1/0, 1/0 + 1/0 gives 0/0, and a remainder
    // by zero returns the dividend. The remainder keeps the sign of the dividend, as for C++
    // integers: -7/2 holds -3 whole ones and leaves -1/2. INT_MIN has no positive counterpart in
    // 32 bits, so reducing it must not rely on negating it there.
    const std::pair<R, std::pair<long long, long long>> cases[] = {
        {R(0, 5), {0, 1}},           {R(4, -6), {-2, 3}},           {R(-6, 0), {-1, 0}},
        {R(1, 2) + R(1, 3), {5, 6}}, {R(1, 2) - R(1, 2), {0, 1}},   {R(1, 6) - R(1, 2), {-1, 3}},
        {R(2, 3) * R(3, 4), {1, 2}}, {R(1, 2) / R(-1, 4), {-2, 1}}, {R(1, 2) / 0, {1, 0}},
        {R(-7, 2) % 1, {-1, 2}},     {R(5) % R(5, 2), {0, 1}},      {R(5) % 0, {5, 1}},
        {R(1, 0) + R(1, 0), {0, 0}}, {R(0) * R(1, 0), {0, 0}},      {R(INT_MIN, 2), {INT_MIN / 2, 1}},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(terms(value), expected);
}

TEST(MxfRational, ComparesExactlyAtTheEndsOfTheRange)
{
    // The values rise strictly, so the order of two addresses in the array is the expected order
    // of the values, and an element is not less than itself. -1/0 and 1/0 act as infinities.
    // Cross-multiplying LLONG_MAX/2 with LLONG_MAX - 1 overflows 64 bits, and 24000/1001 lies just
    // below 24.
    const Rational64 rising[] = {{-1, 0},       LLONG_MIN, {LLONG_MIN + 1, 2}, {-1, 2},       {-1, 3},   0,
                                 {24000, 1001}, 24,        {LLONG_MAX, 2},     LLONG_MAX - 1, LLONG_MAX, {1, 0}};
    for (const Rational64& a : rising) {
        for (const Rational64& b : rising)
            EXPECT_EQ(a < b, &a < &b) << a.numerator() << " against " << b.numerator();
    }
}

TEST(MxfIdentifier, TextFormsAreWrittenAndReadBack)
{
    // Braces, hyphens and capitals are accepted on input; the default output is lower case with a
    // dot after each byte.
    const Types::UUID uuid(L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(uuid.toString(), L"00.11.22.33.44.55.66.77.88.99.aa.bb.cc.dd.ee.ff");
    EXPECT_EQ(uuid.toString(StringRepresentation::URN), L"urn:uuid:00112233-4455-6677-8899-aabbccddeeff");

    const std::wstring urn = L"urn:smpte:umid:060a2b34.01010105.01010f20.13000000.00112233.44556677.8899aabb.ccddeeff";
    const Types::UMID32 umid(urn);
    EXPECT_EQ(umid.toString(StringRepresentation::URN), urn);
    EXPECT_EQ(umid.toString(StringRepresentation::MobID),
              L"060a2b340101010501010f2013-000000-0011223344556677-8899aabbccdd-eeff");
    EXPECT_EQ(Types::UMID32(umid.toString(StringRepresentation::PrefixedHex)), umid);

    // In turn: nothing, 30 digits, 34 digits, the right 32 digits with a hyphen inside the first
    // byte, and a letter that is no hexadecimal digit.
    for (const wchar_t* bad : {L"", L"00112233445566778899aabbccddee", L"00112233445566778899aabbccddeeff00",
                               L"0-0112233445566778899aabbccddeeff", L"g0112233445566778899aabbccddeeff"})
        EXPECT_THROW(Types::UUID{std::wstring_view(bad)}, Exceptions::InvalidFormat) << bad;
}

// Sets and definitions are kept in maps ordered by identifier, so the order must be that of the bytes, in every word.
TEST(MxfIdentifier, OrdersAsItsBytesDo)
{
    const auto differingAt = [](std::size_t index, std::uint8_t low, std::uint8_t high) {
        Types::UMID32::Bytes a{}, b{};
        a.fill(0x5a);
        b.fill(0x5a);
        a[index] = low;
        b[index] = high;
        // A later byte that orders the other way must not count.
        if (index + 1 < a.size()) {
            a[index + 1] = 0xff;
            b[index + 1] = 0x00;
        }
        return std::pair{Types::UMID32(a), Types::UMID32(b)};
    };
    // The indexes lie at both edges of the 8-byte words, where a comparison done word by word
    // would go wrong if the bytes were taken in the wrong order.
    for (const std::size_t index : {0, 6, 7, 8, 15, 16, 24, 31}) {
        // The pair 0x7f and 0x80 fails if bytes are compared as signed, because 0x80 would then be
        // negative.
        for (const auto& [low, high] :
             {std::pair<std::uint8_t, std::uint8_t>{0x00, 0x01}, {0x7f, 0x80}, {0xfe, 0xff}}) {
            const auto [a, b] = differingAt(index, low, high);
            EXPECT_LT(a, b) << index;
            EXPECT_GT(b, a) << index;
            EXPECT_EQ(a <=> a, std::strong_ordering::equal);
        }
    }
    const Types::UUID uuid(L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_LT(uuid, Types::UUID(L"{00112233-4455-6677-8899-AABBCCDDEF00}"));
    // Byte 7 decides here (0x77 against 0x76), although byte 8 in the next word orders the other
    // way (0x88 against 0xff).
    EXPECT_GT(uuid, Types::UUID(L"{00112233-4455-6676-ff99-AABBCCDDEEFF}"));
    static_assert(Types::UniversalLabel(0x06, 0x0e, 0x2b, 0x34, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0) <
                  Types::UniversalLabel(0x06, 0x0e, 0x2b, 0x34, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(MxfIdentifier, MaskedComparisonLooksOnlyAtTheBitsOfTheMask)
{
    const auto label = "060e2b34.04010101.0d010201.01010900"_ul;
    const auto mask = "ffffffff.ffffff00.ffffffff.fffff0ff"_ul;
    // The mask drops byte 7 whole, so 01 matches 0d, and keeps the upper half of byte 14, so 09
    // matches 01. In the next check 19 differs from 09 in that upper half.
    EXPECT_TRUE(compareMasked(label, "060e2b34.0401010d.0d010201.01010100"_ul, mask));
    EXPECT_FALSE(compareMasked(label, "060e2b34.04010101.0d010201.01011900"_ul, mask));
}

TEST(MxfFactories, MakeDistinctWellFormedValues)
{
    std::set<Types::UMID32> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Types::Factories::UID::generateBasicUMID());
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_TRUE(
        seen.begin()->toString(StringRepresentation::PlainHex).starts_with(L"060a2b340101010501010d1213000000"));

    // The system's own UTC clock is read before and after the call, so the result must lie between
    // the two even when a second passes in between. Both sides are numbers of the form
    // YYYYMMDDhhmmss, which sort by time.
    const auto clock = [] { return std::stoll(TestSupport::outputOf("date -u +%Y%m%d%H%M%S")); };
    const long long before = clock();
    const Types::TimeStamp now = Types::Factories::TimeStamp::getCurrentDate();
    long long digits = now.year;
    for (const int field : {now.month, now.day, now.hour, now.minute, now.second})
        digits = digits * 100 + field;
    EXPECT_LE(before, digits);
    EXPECT_LE(digits, clock());
}

TEST(MxfTimeCode, CountsAsSt12Does)
{
    // At 25 frames ten hours are 900000 frames, so 899998 is two short of that. Drop-frame skips
    // two numbers at 30 and four at 60 in each minute not divisible by ten, so 1800 reads ;02, ten
    // minutes are 18000 - 9 * 2 = 17982 frames and an hour is 107892.
    const std::pair<TimeCode, const wchar_t*> cases[] = {
        {{25, 899998, false}, L"09:59:59:23"}, {{30, 1799, true}, L"00:00:59;29"},   {{30, 1800, true}, L"00:01:00;02"},
        {{30, 17982, true}, L"00:10:00;00"},   {{30, 107892, true}, L"01:00:00;00"}, {{60, 3600, true}, L"00:01:00;04"},
    };
    for (const auto& [timeCode, text] : cases) {
        EXPECT_EQ(timeCode.toString(), text);
        EXPECT_EQ(TimeCode::fromFields(timeCode.frameRate(), timeCode.fields(), timeCode.dropFrame()), timeCode);
    }
    // A negative count wraps back from midnight, and a rate of zero gives zeros instead of a
    // division by zero.
    EXPECT_EQ(TimeCode(30, -1, true).toString(), L"23:59:59;29");
    EXPECT_EQ((TimeCode(0, 7, false) + 1).toString(), L"00:00:00:00");
}

TEST(MxfTimeCode, WrapsAtMidnightUnlessToldToKeepTheOverflow)
{
    // A day at 25 frames has 2160000 frames, so this is its last one and two more give 1. With the
    // overflow kept, the counter runs on to 2160001 and only frameCounterWithinDay() wraps. A
    // drop-frame day at 30 has 24 * 107892 = 2589408.
    TimeCode lastFrame(25, 2159999, false);
    EXPECT_EQ((lastFrame + 2).toFrameCounter(), 1);
    lastFrame.maintainDayOverflowInFrameCounter(true);
    EXPECT_EQ((lastFrame + 2).toFrameCounter(), 2160001);
    EXPECT_EQ((lastFrame + 2).frameCounterWithinDay(), 1);
    EXPECT_EQ((lastFrame - 2159999 - 3).frameCounterWithinDay(), 2159997);
    EXPECT_EQ(TimeCode(30, 2589408 + 2, true).frameCounterWithinDay(), 2);
    EXPECT_EQ(TimeCode() + 5, TimeCode());
}

TEST(MxfPlatform, ConvertsUtf8AndReplacesWhatIsMalformed)
{
    const std::string narrow = "a\u00e9\u6f22\U0001F3AC";
    EXPECT_EQ(Platform::stringToWstring(narrow), L"a\u00e9\u6f22\U0001F3AC");
    EXPECT_EQ(Platform::wstringToString(Platform::stringToWstring(narrow)), narrow);
    // One replacement character stands for each malformed byte: two for an overlong form, three
    // for an encoded surrogate, two for a sequence cut off by the end.
    EXPECT_EQ(Platform::stringToWstring("\xC0\x80|\xED\xA0\x80|\xE6\xBC"),
              L"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD");
    // ASCII before and after the first character that is not.
    EXPECT_EQ(Platform::stringToWstring("ab\xFFz\xC3\xA9"), L"ab\uFFFDz\u00e9");
    EXPECT_EQ(Platform::wstringToString(std::wstring(L"ab") + wchar_t(0xD800) + L"c" + wchar_t(-1) + L"\u00e9"),
              "ab\uFFFDc\uFFFD\u00e9");
    EXPECT_EQ(Platform::wstringToString(L"\x7F\x80"), "\x7F\xC2\x80");
}

TEST(MxfEnforce, NamesTheConditionAndThePlace)
{
    try {
        MXF_ENFORCE(1 + 1 == 3, Exceptions::InvalidLength, "Too long.");
        // Reached only when the macro does not throw.
        FAIL();
    } catch (const Exceptions::BaseException& failure) {
        EXPECT_STREQ(failure.what(), L"1 + 1 == 3: Too long.");
        EXPECT_STREQ(failure.file(), __FILE__);
    }
}

} // namespace
} // namespace MXF::SDK
