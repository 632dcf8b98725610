/*
 * Drives the notification channels by hand, without a scheduler. Fake chain objects fire events
 * with AAF or head frame data, the tests ask the channel when it is due and call run() themselves,
 * and a loopback server or a host object records what arrives. Failures of a run do not come out
 * of run(): they are kept and thrown by checkSupressedErrors().
 */
#include "DataIO/Network/SOAPRequest.h"
#include "Notifications/DaltrixWebServicesNotificationChannel.h"
#include "Notifications/IHeadFrameExtractor.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Notifications/NotificationChannelFactory.h>

#include <gmock/gmock.h>

#include <thread>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using namespace Vantrel::Notifications;
using Kiv::DataIO::BufferHolder;
using testing::HasSubstr;

namespace {

BufferHolder bufferOf(const std::string& bytes)
{
    return BufferHolder::copyOf(bytes.data(), bytes.size());
}

// Stands for the writer of the AAF. serializeAAF() answers "current", which differs from the bytes
// the tests fire, so a request shows whether it carries an event's AAF or one serialized for a
// repeated check-in.
struct Creator final : VantrelObject, AAF::IAAFCreator {
    const wchar_t* objectName() const override { return L"creator"; }
    BufferHolder serializeAAF() const override { return bufferOf("current"); }
    Core::Event<BufferHolder>& initializedEvent() override { return initialized; }
    Core::Event<BufferHolder>& aafWrittenEvent() override { return written; }

    Core::Event<BufferHolder> initialized;
    Core::Event<BufferHolder> written;
};

struct Extractor final : VantrelObject, Processors::IHeadFrameExtractor {
    const wchar_t* objectName() const override { return L"extractor"; }
    Core::Event<BufferHolder>& headFrameExtractedEvent() override { return extracted; }

    Core::Event<BufferHolder> extracted;
};

const std::string checkedIn = "<CheckInAAFResponse><DaltrixURI>asset:7</DaltrixURI></CheckInAAFResponse>";

class WebServiceChannelTest : public LibraryTest {
protected:
    WebServiceChannelTest()
    {
        m_channel.registerChainObject(m_creator);
        m_channel.registerChainObject(m_extractor);
    }

    // Reports a written AAF and performs the check-in it causes. The event must make the channel
    // due at once, and run() has finished the exchange when it returns, so the server's record can
    // be read directly afterwards.
    void checkIn(const std::string& aaf = "aaf")
    {
        m_creator.written.fire(this, bufferOf(aaf));
        EXPECT_LE(m_channel.timeUntilRun(), 0);
        m_channel.run();
    }

    // The order of these members matters: the channel needs the server's URL when it is built, and
    // as the last member it is destroyed first, while the chain objects registered with it still
    // exist.
    SoapServer m_server;
    Creator m_creator;
    Extractor m_extractor;
    // The password holds a '<', which breaks the XML of the request unless it is escaped.
    DaltrixWebServicesNotificationChannel m_channel{m_server.url().c_str(), L"folder:news", L"editor", L"pa<ss"};
};

TEST_F(WebServiceChannelTest, ChecksInThenSetsTheHeadFrameThenRepeats)
{
    const LogCapture log;
    // The explicit length of 7 keeps the zero byte in the string. The line break and dashes
    // resemble a MIME delimiter, and the 300,007 bytes in all must arrive unchanged.
    const std::string aaf = std::string("\xD0\xCF\0\r\n--", 7) + std::string(300'000, 'a');
    m_server.replyWithBody(checkedIn);
    // This AAF is replaced before any run, so the first request has to carry the later one.
    m_creator.initialized.fire(this, bufferOf("superseded"));
    checkIn(aaf);
    EXPECT_THAT(m_server.headers(1), HasSubstr("content-type: multipart/related; type=\"application/xop+xml\""));
    EXPECT_THAT(m_server.headers(1), Not(HasSubstr("soapaction")));
    EXPECT_EQ(m_server.text(1, "Username"), "editor");
    EXPECT_EQ(m_server.text(1, "Password"), "pa<ss");
    EXPECT_EQ(m_server.text(1, "DaltrixURI"), "folder:news");
    EXPECT_TRUE(m_server.attachment(1, "AAF") == aaf);
    EXPECT_GT(m_channel.timeUntilRun(), 0);

    m_server.replyWithBody("<SetHeadframeResponse/>");
    m_extractor.extracted.fire(this, bufferOf("jpeg"));
    m_channel.run();
    // The asset is the one that the first response returned, which is why the head frame could not
    // be set before a check-in.
    EXPECT_EQ(m_server.text(2, "SetHeadframe"), "asset:7");
    EXPECT_EQ(m_server.attachment(2, "Headframe"), "jpeg");
    EXPECT_NO_THROW(m_channel.checkSupressedErrors());

    m_server.replyWithBody(checkedIn);
    // Nothing is pending now, so this run is the periodic repetition and takes the AAF from
    // serializeAAF().
    m_channel.run();
    EXPECT_EQ(m_server.attachment(3, "AAF"), "current");
    EXPECT_FALSE(log.contains(L"pa<ss"));
}

TEST_F(WebServiceChannelTest, AnEarlyHeadFrameTravelsWithTheFirstCheckIn)
{
    // The response comes as multipart too, with the parameter name in capitals and a quoted
    // boundary that contains ':' and '+'.
    m_server.reply("multipart/related; BOUNDARY=\"uuid:1+2\"",
                   "--uuid:1+2\r\nContent-Type: application/xop+xml\r\n\r\n" + SoapServer::envelopeAround(checkedIn) +
                       "\r\n--uuid:1+2--");
    m_extractor.extracted.fire(this, bufferOf("jpeg"));
    // Without an asset there is nothing to attach the head frame to, so it waits and does not make
    // the channel due.
    EXPECT_GT(m_channel.timeUntilRun(), 0);
    checkIn();
    EXPECT_EQ(m_server.attachment(1, "Headframe"), "jpeg");
    EXPECT_NO_THROW(m_channel.checkSupressedErrors());
}

TEST_F(WebServiceChannelTest, AFailureIsKeptUntilARequestSucceeds)
{
    // Each row is a reply that must count as a failure: errors listed by the service, a SOAP
    // fault, a response without its URI, a body that is no envelope, an external entity, an empty
    // reply, and broken MIME framing.
    const auto around = SoapServer::envelopeAround;
    const struct {
        const char* contentType;
        std::string reply;
        const wchar_t* failure;
    } cases[] = {
        {"text/xml",
         around("<CheckInAAFResponse><Errors><Error Code='1'><Message>one</Message></Error>"
                "<Error Code='2'><Message>two</Message></Error></Errors></CheckInAAFResponse>"),
         L"Daltrix WebService returned the following errors: one; two"},
        {"text/xml", around("<s:Fault xmlns=''><faultcode>s:Server</faultcode><faultstring>no</faultstring></s:Fault>"),
         L"Failed to locate 'CheckInAAFResponse' element"},
        {"text/xml", around("<CheckInAAFResponse/>"), L"Null node is not expected."},
        {"text/html", "<html>Busy</html>", L"Failed to parse received SOAPEnvelope response: <html>Busy</html>."},
        {"text/xml",
         "<!DOCTYPE e [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" +
             around("<CheckInAAFResponse><DaltrixURI>&x;</DaltrixURI></CheckInAAFResponse>"),
         L"Failed to parse received SOAPEnvelope response: "},
        {"text/xml", "", L"Received empty response."},
        {"multipart/related; boundary=;", "text", L"Invalid MIME boundary."},
        {"multipart/related; boundary=b", "--b\r\nheader", L"Failed to locate response MIME part body: "},
    };
    for (const auto& c : cases) {
        m_server.reply(c.contentType, c.reply);
        checkIn();
        // The message belongs to this row's reply, so a newer failure takes the place of the one
        // kept before it.
        EXPECT_THROW_MESSAGE(m_channel.checkSupressedErrors(), BaseException, c.failure);
    }

    m_server.replyWithBody(checkedIn);
    checkIn();
    EXPECT_NO_THROW(m_channel.checkSupressedErrors());
}

TEST_F(WebServiceChannelTest, AHeadFrameWithoutAnAssetDoesNotKeepTheChannelBusy)
{
    m_server.reply("text/html", "down");
    checkIn();
    m_extractor.extracted.fire(this, bufferOf("jpeg"));
    // With the creator gone no further check-in can provide an asset. The run must drop out of the
    // schedule, or the pending head frame would make the channel due again and again.
    m_channel.unregisterChainObject(m_creator);
    m_channel.run();
    EXPECT_EQ(m_channel.timeUntilRun(), Utilities::Thread::IScheduledJob::never);
}

TEST_F(WebServiceChannelTest, ASilentServerIsLeftAtTheTimeLimitOrOnAbort)
{
    DataIO::SOAPRequest request(m_server.url().c_str(), Utilities::SchemaHelper::dwsSchemaDescriptors());
    // No reply has been set, so the request ends at its limit and returns null.
    EXPECT_EQ(request.send(50), nullptr);

    // The limit of 0 sets no end, so abort() alone ends the second request. The abort may come
    // before or during send(), and both must work. The thread is declared after the request and is
    // therefore joined before the request is destroyed.
    std::jthread aborter([&] { request.abort(); });
    EXPECT_NE(request.send(0), nullptr);
}

TEST(WebServiceChannelCredentialsTest, TheEndpointsLoginReachesTheServerButNoLogLine)
{
    const SoapServer server;
    server.replyWithBody(checkedIn);
    std::wstring endPoint = server.url();
    endPoint.insert(endPoint.find(L"//") + 2, L"operator:hidden@");

    const LogCapture log;
    const INotificationChannel_ptr channel = NotificationChannelFactory::getInstance().createDaltrixWebServicesChannel(
        endPoint.c_str(), L"folder:news", L"editor", L"secret");
    auto& listener = dynamic_cast<IChainNotificationChannel&>(*channel).chainListener();
    Creator creator;
    listener.registerChainObject(creator);
    creator.written.fire(&creator, bufferOf("aaf"));
    listener.run();
    EXPECT_NO_THROW(channel->checkSupressedErrors());

    EXPECT_THAT(server.headers(1), HasSubstr("authorization: Basic"));
    // A line that is known to be logged proves that the log was captured; otherwise the two checks
    // below would pass on an empty log.
    EXPECT_TRUE(log.contains(L"folder:news"));
    EXPECT_FALSE(log.contains(L"hidden"));
    EXPECT_FALSE(log.contains(L"secret"));
}

TEST(NativeChannelTest, CallsTheHostOncePerEventWithTheLatestAAF)
{
    struct Host : INotification {
        void onNotification(const DataIO::QVBufferHolder& aaf) override { sizes.push_back(aaf.size()); }
        std::vector<std::size_t> sizes;
    } host;
    const INotificationChannel_ptr channel = NotificationChannelFactory::getInstance().createNativeChannel(host);
    auto& listener = dynamic_cast<IChainNotificationChannel&>(*channel).chainListener();

    Creator creator;
    listener.registerChainObject(creator);
    creator.initialized.fire(&creator, bufferOf("1"));
    creator.written.fire(&creator, bufferOf("22"));
    // The event fired after this must not be counted.
    listener.unregisterChainObject(creator);
    creator.written.fire(&creator, bufferOf("333"));
    // Events are only queued when fired, and each is delivered by a run. Both deliveries carry the
    // AAF of the second event, hence the size 2 twice.
    while (listener.timeUntilRun() <= 0)
        listener.run();
    EXPECT_THAT(host.sizes, testing::ElementsAre(2, 2));
}

TEST(NotificationChannels, TakeAnIntervalOfZeroAsThreeMinutes)
{
    // A host that cares for no period may set 0; a channel due at every turn while nothing is pending would keep the
    // scheduler's thread spinning, or the service busy with check-ins, for the whole job.
    struct Host : INotification {
        void onNotification(const DataIO::QVBufferHolder&) override {}
    } host;
    DaltrixWebServicesNotificationChannel service(L"http://127.0.0.1:9/checkin", L"folder:news", L"editor", L"secret");
    const INotificationChannel_ptr native = NotificationChannelFactory::getInstance().createNativeChannel(host);
    for (IChainNotificationChannel* channel :
         {static_cast<IChainNotificationChannel*>(&service), dynamic_cast<IChainNotificationChannel*>(native.get())}) {
        Creator creator;
        channel->setNotificationInterval(0);
        channel->chainListener().registerChainObject(creator);
        // Three minutes are 180,000 ms; the lower bound leaves ten seconds for a slow machine. No
        // channel is run, so nothing is sent.
        EXPECT_GT(channel->chainListener().timeUntilRun(), 170'000);
        // The creator lives for one turn of the loop, so the channel must let go of it before the
        // turn ends.
        channel->chainListener().unregisterChainObject(creator);
    }
}

} // namespace
