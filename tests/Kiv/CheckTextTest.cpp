/*
 * Checks codeIn from both sides: it must find the code in a message that carries a check's
 * condition, a qualified name or a mangled type name, and must return empty text for prose that
 * merely resembles code. The first test gathers its conditions from the library's own source
 * folders, so checks that are added there are covered without a change here. The other two tests
 * work on fixed messages.
 */
#include "tests/Support/CheckText.h"
#include "tests/Support/HostJob.h"

#include <gmock/gmock.h>

#include <string>

namespace {

using testing::Contains;
using TestSupport::codeIn;
using TestSupport::wide;

// What the host tests look for in every message that they are given must find each check's condition, however the
// check's message is wrapped.
TEST(CheckText, FindsTheConditionOfEveryCheckInItsMessage)
{
    std::vector<std::string> conditions = TestSupport::enforcedConditions(VANTREL_SOURCE_FOLDER "/src");
    for (const std::string& condition : TestSupport::enforcedConditions(VANTREL_SOURCE_FOLDER "/platform"))
        conditions.push_back(condition);
    // A known condition and a minimum count guard the loop below, which would pass without testing
    // anything if the search came back empty. Rewording that one condition in the sources, or
    // leaving 900 or fewer in total, fails here.
    EXPECT_THAT(conditions, Contains("m_size >= offset"));
    EXPECT_GT(conditions.size(), 900u);
    for (const std::string& condition : conditions) {
        const std::wstring text = wide(condition);
        for (const std::wstring& message : {text + L": The sentence.", text + L": ",
                                            L"Edit unit 3 of the codec's input: " + text + L": The sentence.",
                                            L"The job stopped. " + text + L": The sentence."})
            EXPECT_FALSE(codeIn(message).empty()) << condition;
    }
}

TEST(CheckText, LeavesWordsAlone)
{
    // Each message holds marks that code also has: colons, parentheses, dots between words, or
    // "::" inside a quoted path.
    for (const wchar_t* message : {
             L"Edit unit 1 of the codec's input: Decoding failed: Invalid data found when processing input.",
             L"XSLT transform failed. Check log for details. The input cannot be read: unexpected end of input "
             L"(line:1, col:7).",
             L"For COLOR.4 with Pixel Bit Depth 8 Color Range value shall be 254. Actual: 225.",
             L"Cannot open 'out.mxf': No such file or directory.",
             L"Unsupported edit rate in Encoding label extension. The label gives '25 '.",
             L"Failed to load initialization XML from '/media/a::b(1).xml'. The file does not exist.",
             L"The target 'IEC-DV - 576i/25' (the label's pictures) has 2 tracks: give it one.",
         })
        EXPECT_EQ(codeIn(message), L"") << TestSupport::narrow(message);
}

TEST(CheckText, FindsCodeThatNoCheckSpelt)
{
    // The code must match exactly, not merely be found: "analysed" comes without the words before
    // it, while "differs" stays because it stands before the colon.
    const struct {
        const wchar_t* message;
        const wchar_t* code;
    } cases[] = {
        {L"!::IMF::SDK::Delivery::IMFPackager::holdsPackage(m_outputPath): The folder holds a package already.",
         L"!::IMF::SDK::Delivery::IMFPackager::holdsPackage(m_outputPath)"},
        {L"Cleaning up failed: analysed: Not analysed yet.", L"analysed"},
        {L"Threads are refused: St12system_error: Resource temporarily unavailable", L"St12system_error"},
        {L"The codec failed (N6codecs10CodecErrorE: broken)", L"N6codecs10CodecErrorE"},
        {L"PictureTrackInfo::m_storedWidth differs: 1920 vs. 1440", L"PictureTrackInfo::m_storedWidth differs"},
        {L"Bad track. track.isValid(): no", L"track.isValid()"},
    };
    for (const auto& [message, code] : cases)
        EXPECT_EQ(codeIn(message), code);
}

} // namespace
