#include "DataIO/Network/FTPDataSink.h"
#include "DataIO/Network/FTPDataSource.h"
#include "DataIO/Network/FTPSession.h"
#include "DataIO/Network/URLParsing.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"

#include <Vantrel/Exceptions.h>

#include <algorithm>
#include <random>

using namespace TestSupport;
using namespace Vantrel::DataIO;
using namespace Vantrel::Exceptions;
using MXF::SDK::DataIO::DataSource;
using MXF::SDK::DataIO::RandomAccessDataSource;
using Fault = FtpServer::Fault;

namespace {

class FTPTest : public LibraryTest {
protected:
    /// Several times the ring, and no multiple of anything.
    FTPTest() : m_bytes(24'000'017, '\0') { std::generate(m_bytes.begin(), m_bytes.end(), std::mt19937()); }

    std::unique_ptr<DataSource> download(const FtpServer& server) const
    {
        writeFile(server.file("a b.mxf"), m_bytes);
        return createFTPDataSource(server.url(L"a b.mxf"));
    }

    void upload(const FtpServer& server) const
    {
        const auto sink = createFTPDataSink(server.url(L"é.mxf"));
        for (std::size_t offset = 0; offset < m_bytes.size(); offset += 700'001)
            sink->write(&m_bytes[offset], std::min<std::size_t>(700'001, m_bytes.size() - offset));
        EXPECT_EQ(sink->absoluteOffset(), m_bytes.size());
        sink->finish();
    }

    void expectNextBytes(DataSource& source, std::size_t offset, std::size_t count) const
    {
        std::string bytes(count, '\0');
        bytes.resize(source.read(bytes.data(), count));
        EXPECT_TRUE(bytes == m_bytes.substr(offset, count)) << count << " bytes at " << offset;
    }

    std::string m_bytes;
};

TEST_F(FTPTest, SeeksGiveTheBytesAtTheNewPosition)
{
    const FtpServer server;
    const LogCapture log;
    const auto opened = download(server);
    auto& source = dynamic_cast<RandomAccessDataSource&>(*opened);

    for (const std::size_t offset : {0, 200'000, 20'000'000, 5, 23'999'000}) {
        source.seek(offset);
        expectNextBytes(source, offset, 100'000);
    }
    EXPECT_TRUE(source.endOfStream());
    EXPECT_THROW_MESSAGE(source.seek(m_bytes.size() + 1), IOError, L"Cannot read outside the bounds of the file.");

    source.seek(0);
    expectNextBytes(source, 0, 10);
    source.discard();
    expectNextBytes(source, m_bytes.size(), 10);
    EXPECT_FALSE(log.contains(FtpServer::password));
}

TEST_F(FTPTest, AServerWithoutRestartIsStreamedAndCanStillSkip)
{
    const FtpServer server(Fault::RefusesRestart);
    const auto source = download(server);
    EXPECT_EQ(dynamic_cast<RandomAccessDataSource*>(source.get()), nullptr);
    source->skip(3'000'000);
    expectNextBytes(*source, 3'000'000, m_bytes.size());
}

TEST_F(FTPTest, AnUploadIsCompleteWhenItHasFinished)
{
    const FtpServer server;
    upload(server);
    EXPECT_TRUE(readFile(server.file("é.mxf")) == m_bytes);
}

TEST_F(FTPTest, ABrokenTransferFails)
{
    const wchar_t* const failure = L"Curl library returned the following error: ";
    const FtpServer dropping(Fault::DropsTransfers);
    EXPECT_THROW_MESSAGE(expectNextBytes(*download(dropping), 0, m_bytes.size()), IOError, failure);
    EXPECT_THROW_MESSAGE(upload(dropping), IOError, failure);

    // Thrown by `finish`, the failure is not logged once more when the sink goes.
    const LogCapture log(LogCapture::Level::Error);
    EXPECT_THROW_MESSAGE(upload(FtpServer(Fault::RefusesAtTheEnd)), IOError, failure);
    EXPECT_EQ(log.lines(), std::vector<std::wstring>());
}

TEST_F(FTPTest, ASourceLeftMidwayStopsItsTransfer)
{
    const FtpServer server;
    const LogCapture log(LogCapture::Level::Error);
    expectNextBytes(*download(server), 0, 100'000);
    EXPECT_EQ(log.lines(),
              std::vector<std::wstring>{L"FTPDataSource::destructor data transfer failed in state 'ABORTED'."});
}

TEST_F(FTPTest, WhatCannotBeOpenedFailsAtOnce)
{
    const FtpServer server;
    writeFile(server.file("empty"), "");
    const wchar_t* const failure = L"Server does not support any valid FTP file method: ";
    EXPECT_THROW_MESSAGE(createFTPDataSink(server.url(L"a.mxf", L"wrong")), IOError, L"(67).");
    EXPECT_THROW_MESSAGE(createFTPDataSource(server.url(L"missing")), IOError, failure);
    EXPECT_THROW_MESSAGE(createFTPDataSource(server.url(L"empty")), IOError, L"(0).");
    EXPECT_THROW_MESSAGE(createFTPDataSource(L"file:///etc/passwd"), IOError, L"(1).");
}

TEST(FTPDebugLog, GradesRepliesAndMasksTheLogin)
{
    using Level = LogCapture::Level;
    struct Case {
        curl_infotype type;
        std::string text;
        Level level;
        std::wstring line;
    };
    for (Case c : {Case{CURLINFO_HEADER_OUT, "PASS s3cret\r\n", Level::Debug, L"FTP -> PASS **********"},
                   Case{CURLINFO_HEADER_IN, "331 Go on\r\n", Level::Info, L"FTP <- 331 Go on"},
                   Case{CURLINFO_HEADER_OUT, "USER editor", Level::Debug, L"FTP -> USER **********"},
                   Case{CURLINFO_HEADER_OUT, "PAS", Level::Debug, L"FTP -> PAS"},
                   Case{CURLINFO_HEADER_IN, "421 Later\r\n", Level::Warn, L"FTP <- 421 Later"},
                   Case{CURLINFO_HEADER_IN, "550 No\r\n", Level::Error, L"FTP <- 550 No"},
                   Case{CURLINFO_HEADER_IN, "600 Odd", Level::Warn, L"FTP <- Undefined FTP error: 600 Odd"},
                   Case{CURLINFO_HEADER_IN, " more", Level::Warn, L"FTP <- Undefined FTP error:  more"},
                   Case{CURLINFO_TEXT, "\r\n", Level::Info, L"FTP <- ."}}) {
        const LogCapture log;
        ftpDebugCallback(nullptr, c.type, c.text.data(), c.text.size(), nullptr);
        EXPECT_EQ(log.lines(c.level), std::vector{c.line});
    }
}

TEST(URLParsingTest, CutsAtTheFirstOfEachDelimiter)
{
    using namespace URLParsing;
    const ParsedUrl url = parseUrl(L"ftp://operator:a:b@server:2121/dir/a@b.mxf?mode=1");
    EXPECT_EQ(url, (ParsedUrl{L"ftp", L"operator", L"a:b", L"server", L"/dir/a@b.mxf", L"mode=1", L"2121"}));
    EXPECT_EQ(testing::PrintToString(url), "ftp://operator:a:b@server:2121/dir/a@b.mxf");
    EXPECT_EQ(normalizedUrl(url), L"ftp://server/dir/a@b.mxf");
    // A member that has no narrow form is written empty, and the others as they are.
    EXPECT_EQ(testing::PrintToString(parseUrl(L"ftp://a:\xD800@server/a.mxf")), "ftp://a:@server/a.mxf");

    EXPECT_THROW_MESSAGE(parseUrl(L"ftp://operator@:21/a"), InvalidFormat, L"host is missing");
    for (const wchar_t* text : {L"ftp://server:21a", L"ftp://server:99999999999/a", L"ftp://[::1]/a"})
        EXPECT_THROW_MESSAGE(parseUrl(text), InvalidFormat, L"non numeric format");

    EXPECT_EQ(withoutCredentials(L"ftp://operator:p/w@d@server:21/a"), L"ftp://server:21/a");
    EXPECT_EQ(withoutCredentials(L"/media/a@b.mxf"), L"/media/a@b.mxf");
}

} // namespace
