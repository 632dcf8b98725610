/*
 * Checks the conversions between text encodings, the writing and reading of values, the Base64 and
 * hex codecs and the sorting of paths into URLs and network paths. Related calls answer bad input
 * differently, some by an exception and some by an empty result, and the tests pin down which does
 * which. Values are written and read back where both directions exist. One test replaces the
 * global locale and puts it back at its end.
 */
#include "Kiv/Utilities/StringHelperExtension.h"

#include "Core/Rates.h"
#include "Kiv/Utilities/PathUtils.h"
#include "platform/MXF/Types/ProductVersion.h"
#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>

#include <numeric>

namespace {

using namespace MXF::SDK::Types;
using namespace Vantrel::Exceptions;
using Kiv::Utilities::PathUtils;
using Kiv::Utilities::StringHelper;

TEST(StringHelper, ConvertsEveryPlaneBetweenTheEncodings)
{
    // One character for each length in UTF-8, from one byte to four. The last lies outside the
    // basic plane and takes two units in UTF-16.
    const std::wstring wide = L"a\u00e9\u65e5\U0001F3AC";
    const char* utf8 = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8e\xac";
    const std::u16string utf16 = u"a\u00e9\u65e5\U0001F3AC";
    EXPECT_EQ(StringHelper::wcstringToUTF8(wide.c_str()), utf8);
    EXPECT_EQ(StringHelper::wstringToString(wide), utf8);
    EXPECT_EQ(StringHelper::utf8ToWString(utf8), wide);
    // The length counts bytes, not characters: three bytes are the 'a' and the two of the accented
    // letter.
    EXPECT_EQ(StringHelper::stringToWstring(utf8, 3), L"a\u00e9");
    EXPECT_EQ(StringHelper::wstringToUTF16(wide), utf16);
    EXPECT_EQ(StringHelper::utf16ToWString(utf16), wide);
    // Four units end in the middle of the surrogate pair, and the whole text is given up rather
    // than only its broken end.
    EXPECT_EQ(StringHelper::utf16ToWString(utf16.substr(0, 4)), L"");
}

TEST(StringHelper, RefusesWhatIsNotUnicode)
{
    // In order: an overlong form of zero, an encoded surrogate, a value just above U+10FFFF, a
    // sequence cut short and a continuation byte with no start. utf8ToWString throws for them,
    // where stringToWstring returns an empty text.
    for (const char* malformed : {"\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\xe6\x97", "\x80"}) {
        EXPECT_THROW(StringHelper::utf8ToWString(malformed), std::range_error);
        EXPECT_EQ(StringHelper::stringToWstring(malformed), L"");
    }
    // A surrogate, the first value above the Unicode range and a negative one. wchar_t has to be
    // 32 bits wide to hold them.
    for (const wchar_t value : {0xd800, 0x110000, -1}) {
        // Alone, and after text that is plain ASCII.
        for (const std::wstring& text : {std::wstring(1, value), L"ab" + std::wstring(1, value)}) {
            EXPECT_THROW(StringHelper::wcstringToUTF8(text.c_str()), std::range_error);
            EXPECT_EQ(StringHelper::wstringToString(text), "");
            EXPECT_FALSE(StringHelper::wstringToUTF16(text));
        }
    }
}

TEST(StringHelper, WritesValuesTheSameInAnyLocale)
{
    // Groups digits by three, with the comma that numpunct uses unless told otherwise. A stream
    // that took on the global locale would write 30,000/1,001.
    struct Grouping : std::numpunct<wchar_t> {
        std::string do_grouping() const override { return "\3"; }
    };
    // Has public fields where ProductVersion is a class of the SDK; toString must write both as
    // five numbers, with the release as its numeric value.
    struct PublicVersion {
        std::uint16_t major, minor, patch, build;
        ProductVersion::ReleaseVersion releaseVersion;
    };
    // The locale owns the new facet and deletes it with its last copy. The global locale is shared
    // by the whole process, hence the copy of the old one.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new Grouping));
    EXPECT_EQ(StringHelper::toString(Vantrel::Core::RATE_2997), L"30000/1001");
    // A pointer is written as the value it points to, and a null one as a marker.
    EXPECT_EQ(StringHelper::toString<char>(std::make_shared<long long>(-1234567)), "-1234567");
    EXPECT_EQ(StringHelper::toString(std::unique_ptr<bool>()), L"<nullptr>");
    EXPECT_EQ(StringHelper::toString(false), L"false");
    EXPECT_EQ(StringHelper::toString(ProductVersion(1, 2, 3, 4000, 5)), L"1.2.3.4000.5");
    EXPECT_EQ(StringHelper::toString(PublicVersion{1, 2, 3, 4, ProductVersion::RELEASE_RELEASED}), L"1.2.3.4.1");
    // The grouping that is in force would let a stream read this as 1000.
    EXPECT_THROW(StringHelper::fromString<int>(L"1,000"), InvalidFormat);
    std::locale::global(previous);
}

TEST(StringHelper, ReadsNumbersLenientlyButNotWithOtherCharacters)
{
    EXPECT_EQ(StringHelper::fromString<int>(u""), 0);
    EXPECT_EQ(StringHelper::fromString<int>("+12"), 12);
    // Too large a number gives the largest int instead of an error, whereas -1 read as unsigned
    // wraps around to 4294967295.
    EXPECT_EQ(StringHelper::fromString<int>(u"99999999999"), 2147483647);
    EXPECT_EQ(StringHelper::fromString<unsigned>(u"-1"), 4294967295u);
    for (const std::wstring text : {L" 12", L"12 ", L"0x1", L"1.5"})
        EXPECT_THROW_MESSAGE(StringHelper::fromString<int>(text), InvalidFormat,
                             L"convert string '" + text + L"' to type");
}

TEST(StringHelper, EncodesTheBase64VectorsOfRFC4648)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>("foobar");
    const wchar_t* expected[] = {L"", L"Zg==", L"Zm8=", L"Zm9v", L"Zm9vYg==", L"Zm9vYmE=", L"Zm9vYmFy"};
    // The index is also the number of input bytes, so the rows run from no input through one and
    // two bytes of padding to two full groups of three.
    for (std::size_t count = 0; count < std::size(expected); ++count)
        EXPECT_EQ(StringHelper::encodeBase64(bytes, count), expected[count]);
}

TEST(StringHelper, HexSkipsSeparatorsOnlyBetweenPairs)
{
    // Separators may lead, repeat and trail. The pairs 0A and ff give two bytes, and the single
    // 'b' at the end is dropped.
    const auto bytes = StringHelper::decodeHex(L".0A..ff.b", 9, L".");
    EXPECT_EQ(StringHelper::encodeHex(bytes.ptr(), bytes.size(), L':'), L"0a:ff");
    // Here the separator splits a pair, so it is read as a digit and refused. The UTF-16 form
    // below names the bad character by its number, 120 for 'x'.
    EXPECT_THROW_MESSAGE(StringHelper::decodeHex(L"0.A", 3, L"."), InvalidFormat, L"received: '.'.");
    EXPECT_THROW_MESSAGE(StringHelper::decodeHex(u"0x", 2), InvalidFormat, L"received: '120'.");
}

TEST(StringHelper, IdentifiersSurviveTheirTextFormsAndNeedTheRightLength)
{
    UMID32::Bytes bytes;
    // Fills the 32 bytes with a0 to bf, so that each byte is different and a swapped or missing
    // one shows in the text.
    std::iota(bytes.begin(), bytes.end(), 0xa0);
    // The dashes divide the 32 bytes into groups of 13, 3, 8, 6 and 2.
    const std::wstring umid = L"a0a1a2a3a4a5a6a7a8a9aaabac-adaeaf-b0b1b2b3b4b5b6b7-b8b9babbbcbd-bebf";
    EXPECT_EQ(StringHelper::toString(UMID32(bytes)), umid);
    EXPECT_EQ(StringHelper::fromString<UMID32>(umid), UMID32(bytes));

    const std::wstring label = L"a0.a1.a2.a3.a4.a5.a6.a7.a8.a9.aa.ab.ac.ad.ae.af";
    // A UUID takes the first 16 bytes and is written with dots, the same form that the label is
    // read from.
    EXPECT_EQ(StringHelper::toString(UUID(bytes.data())), label);
    EXPECT_EQ(StringHelper::fromString<UniversalLabel>(label), UniversalLabel(bytes.data()));

    // Without its first three characters the text has 15 bytes, one too few. The label's 16 bytes
    // are likewise too few for a UMID32, and a single digit makes no byte at all.
    EXPECT_THROW_MESSAGE(StringHelper::fromString<UUID>(label.substr(3)), InvalidCast, L"af' to UUID buffer.");
    EXPECT_THROW_MESSAGE(StringHelper::fromString<UMID32>(label), InvalidCast, L"af' to UMID32 buffer.");
    EXPECT_THROW_MESSAGE(StringHelper::fromString<DataStream>(u"a"), InvalidCast, L"to DataStream buffer.");
}

TEST(PathUtils, TellsURLsAndNetworkPathsApart)
{
    std::wstring path = LR"(\\host\share)";
    EXPECT_TRUE(PathUtils::isUNC(path.c_str()));
    // isUNCW is true only for the form with a question mark, not for a plain network path.
    EXPECT_FALSE(PathUtils::isUNCW(path.c_str()));
    EXPECT_TRUE(PathUtils::isUNCW(LR"(\\?\C:\a)"));
    EXPECT_FALSE(PathUtils::isURL(nullptr));
    PathUtils::makePreferred(path);
    EXPECT_EQ(path, L"//host/share");

    std::wstring url = LR"(ftp://x\y)";
    // The backslash in a URL stays: makePreferred changes separators only in what is not a URL.
    PathUtils::makePreferred(url);
    EXPECT_EQ(url, LR"(ftp://x\y)");
}

} // namespace
