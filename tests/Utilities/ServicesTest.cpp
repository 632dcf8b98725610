/*
 * Checks small library services against results obtained independently: curl and the shell for
 * paths, std::string_view for the byte search, literal values for the conversions. The warning
 * queue and the performance logs keep state between calls, so the order of steps matters in their
 * tests. The queue is a singleton and is drained before use. The log tests write through the
 * PerformanceLogs fixture and read the files back by owner.
 */
#include "Utilities/IOOperationScopedPerfLogger.h"
#include "Utilities/Memory.h"
#include "Utilities/PerformanceLoggerImpl.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/UzoUtils.h"
#include "Utilities/WarningQueue.h"
#include "tests/Support/Command.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/PerformanceLogs.h"
#include "tests/Support/TempDirectory.h"

#include "Kiv/Utilities/StringHelper.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/GenericIdWarning.h>
#include <Vantrel/PerformanceLogger.h>

#include <gmock/gmock.h>

#include <cstring>

namespace {

using namespace Vantrel::Utilities;
using namespace TestSupport;
using Kiv::Utilities::StringHelper;

TEST(QVPathUtils, AFileUrlOpensInCurlAndDecodesToItsPath)
{
    const TempDirectory folder;
    // %41 would decode to A if the percent sign were left unescaped, # and ? would end the path
    // part of a URL, and the last character before the extension takes four bytes in UTF-8.
    const std::string path = folder.file("a b%41#?é+𝄞.txt");
    writeFile(path, "content");

    const std::wstring url = QVPathUtils::encodeFileURL(StringHelper::stringToWstring(path).c_str());
    EXPECT_TRUE(url.ends_with(L"/a%20b%2541%23%3F%C3%A9+%F0%9D%84%9E.txt")) << url;
    EXPECT_EQ(outputOf("curl -sS " + shellQuoted(StringHelper::wstringToString(url))), "content");
    EXPECT_EQ(StringHelper::wstringToString(QVPathUtils::decodeFileURL(url.c_str())), path);
}

TEST(QVPathUtils, EveryLocationSurvivesEncoding)
{
    // The FTP URL is already escaped and must keep its %20 on the way back.
    for (const wchar_t* text : {L"", L"a", L"a/b c", L"localhost/a", L"../a", L"//server/a", L"ftp://u:p@h/a%20b"}) {
        const std::wstring url = QVPathUtils::encodeFileURL(text);
        EXPECT_EQ(QVPathUtils::decodeIfFileURL(url), text) << url;
    }
}

TEST(QVPathUtils, DecodesTheUrlsOfOtherWriters)
{
    // Scheme and localhost match in any case, a named server becomes a // path, and an escaped
    // backslash becomes a slash. Malformed escapes and %00 stay as text. With a single slash after
    // the scheme, the text is not taken as a file URL.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"FILE://LocalHost/a%2fb", L"/a/b"}, {L"file://server/share/a", L"//server/share/a"},
        {L"file:///é a%5Cb", L"/é a/b"},      {L"file:///100%/%4/%zz%", L"/100%/%4/%zz%"},
        {L"file:///a%00.mxf", L"/a%00.mxf"},  {L"file://./a", L"./a"},
        {L"file:/a%20b", L"file:/a%20b"},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(QVPathUtils::decodeIfFileURL(url), path);
}

TEST(QVPathUtils, CompletesOnlyRelativePaths)
{
    const auto absolute = [](std::wstring path) {
        QVPathUtils::makeAbsolute(path);
        return StringHelper::wstringToString(path);
    };
    // sed drops the slash that pwd prints for the root directory, where the expected text would
    // otherwise be //a/b.
    EXPECT_EQ(absolute(L"a\\b"), outputOf("printf %s \"$(pwd -P | sed 's,/$,,')\"") + "/a/b");
    EXPECT_EQ(absolute(L"/x/./y"), "/x/./y");
    EXPECT_EQ(absolute(L""), "");
    EXPECT_TRUE(QVPathUtils::isAbsolute(L"ftp://server/a"));
    EXPECT_FALSE(QVPathUtils::isAbsolute(L"\\a"));
    EXPECT_TRUE(QVPathUtils::isFTPURL(L"FTP://h"));
    EXPECT_FALSE(QVPathUtils::isFTPURL(nullptr));
}

TEST(QVPathUtils, EncodesATransferUrlOnce)
{
    EXPECT_EQ(QVPathUtils::encodeURL("ftp://h/a b"), "ftp://h/a%20b");
    EXPECT_EQ(QVPathUtils::encodeURL("ftp://h/a%20b"), "ftp://h/a%20b");
    EXPECT_EQ(QVPathUtils::encodeURL("no url"), "no url");
}

TEST(Memory, FindsWhatAPlainSearchFinds)
{
    // The explicit length keeps the bytes after the embedded null. Growing the searched size byte
    // by byte covers matches cut off by the end: abab starts at offset 8, so it is found from size
    // 12 on and gives null at 11.
    const std::string_view buffer("aaab\0abaabab\xff", 13);
    for (std::size_t size = 0; size <= buffer.size(); ++size) {
        for (const std::string_view pattern : {"aab", "abab", "b\xff", "c", "a"}) {
            const std::size_t offset = buffer.substr(0, size).find(pattern);
            EXPECT_EQ(Memory::find(buffer.data(), size, pattern.data(), pattern.size()),
                      offset == buffer.npos ? nullptr : buffer.data() + offset);
        }
    }
}

TEST(UzoUtils, ConvertsIdentifiersAndRationals)
{
    const MXF::SDK::Types::UUID uuid(L"7fc066c0-94aa-4edd-a542-5e0362b64476");
    EXPECT_EQ(toUzoUid(uuid), uzoUid("7FC066C0-94AA-4EDD-A542-5E0362B64476"));
    EXPECT_EQ(toMxfUuid(toUzoUid(uuid)), uuid);
    const _uzoUID ofLabel = toUzoUid(MXF::SDK::Types::UniversalLabel(uuid.bytes()));
    EXPECT_EQ(std::memcmp(&ofLabel, uuid.rawBuffer(), sizeof ofLabel), 0);

    // The fraction is reduced and the sign moves to the numerator: dividing both parts of
    // 60000/-2002 by -2 gives -30000/1001.
    const auto rate = convertUzoRational(_uzoRational64{60000, -2002});
    EXPECT_EQ(rate.numerator(), -30000);
    EXPECT_EQ(rate.denominator(), 1001);
    EXPECT_THROW(convertUzoRational(_uzoRational64{0, 0}), Vantrel::Exceptions::InvalidValue);
}

TEST(WarningQueue, KeepsTheOldestAndReportsEachOverflowOnce)
{
    using namespace WarningHelper;
    WarningQueue& queue = WarningQueue::getInstance();
    const auto pop = [&] {
        const auto warning = queue.popWarning();
        return std::wstring(warning ? dynamic_cast<Vantrel::GenericIdWarning&>(*warning).getDetailedInfo() : L"none");
    };
    while (queue.popWarning()) {
    }

    const LogCapture log;
    // The queue holds 100 warnings, so 100 and 101 are dropped with one log line for both. Popping
    // 0 makes room for one more, and the drop after that counts as a new overflow with its own
    // line.
    for (int i = 0; i < 102; ++i)
        pushGenericWarning(std::to_wstring(i));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(pop(), L"0");
    pushGenericWarning(L"100");
    pushGenericWarning(L"dropped");
    EXPECT_EQ(log.lines().size(), 2u);
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(pop(), std::to_wstring(i));
    EXPECT_EQ(pop(), L"none");

    // The expected number equals the line number with the characters folded in by a factor of 101:
    // ((7*101+97)*101+98)*101+99 = 8211601. The byte E9 counts as the signed value -23, which
    // wraps to 2^64-23.
    EXPECT_EQ(SimpleFileLineWarningUID("abc", 7).getNumber(), 8211601u);
    EXPECT_EQ(SimpleFileLineWarningUID("\xE9", 0).getNumber(), 18446744073709551593u);
}

using TestSupport::PerformanceLogs;

TEST_F(PerformanceLogs, LinesReachTheChosenFilesOfTheOwnerAtOnce)
{
    m_writer.writeMsg(L"all é", PerformanceLoggerImpl::All);
    // An empty name leaves X as the owner, so the next line still lands in its files.
    m_switch.setOwnerName(L"");
    m_writer.writeMsg(L"two", PerformanceLoggerImpl::Write | PerformanceLoggerImpl::PPALevel);
    m_switch.setOwnerName(L"../Y");
    m_writer.writeMsg(L"other owner", PerformanceLoggerImpl::Read);
    m_switch.setOwnerName(L"X");
    m_switch.setActive(false);
    m_writer.writeMsg(L"inactive", PerformanceLoggerImpl::All);

    for (const char* name : {"X_Read", "X_KXLevel", "X_TargetSampleLevel"})
        EXPECT_EQ(log(name), "all é\n");
    for (const char* name : {"X_Write", "X_PPALevel"})
        EXPECT_EQ(log(name), "all é\ntwo\n");
    EXPECT_EQ(log(".._Y_Read"), "other owner\n");
}

TEST_F(PerformanceLogs, AnOwnerWhoseFilesCouldNotBeOpenedIsTriedAgain)
{
    writeFile(m_folder.file("taken"), "");
    // A plain file stands where a folder is needed, so opening the logs fails. The later call
    // passes the same owner name and must try again rather than take Z as already set.
    setenv("AppData", m_folder.file("taken").c_str(), 1);
    EXPECT_THROW(m_switch.setOwnerName(L"Z"), Vantrel::Exceptions::IOError);
    setenv("AppData", m_folder.path().c_str(), 1);
    m_switch.setOwnerName(L"Z");
    m_writer.writeMsg(L"again", PerformanceLoggerImpl::Read);
    EXPECT_EQ(log("Z_Read"), "again\n");
}

TEST_F(PerformanceLogs, ATimedOperationWritesOneLineOfEightFields)
{
    using Timer = IOOperationScopedPerfLogger;
    // The temporary ends with its statement, so the line is complete before the log is read.
    // Without a returned value, as in the next statement, the last field is 0.
    Timer(Timer::Skip, L"in.mxf", 10, 20, 5).setReturnedIOVal(-1);
    Timer(Timer::WriteSeek, L"out.mxf", 1, 0, 2);

    const std::string times = "([0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{6}\t){2}";
    EXPECT_THAT(log("X_Read"), testing::MatchesRegex("Skip\tin.mxf\t" + times + "10\t20\t5\t-1\n"));
    EXPECT_THAT(log("X_Write"), testing::MatchesRegex("Seek\tout.mxf\t" + times + "1\t0\t2\t0\n"));

    // 1,700,000,047 seconds leave 7 after whole minutes, and the 5 microseconds need their leading
    // zeros.
    const std::chrono::system_clock::time_point time(std::chrono::microseconds(1'700'000'047'000'005));
    EXPECT_TRUE(Timer::timeOfDay(time).ends_with(L":07.000005"));
}

} // namespace
