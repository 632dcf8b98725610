#include "Notifications/DaltrixWebServicesNotificationChannel.h"

#include "DataIO/Network/SOAPRequest.h"
#include "DataIO/Network/URLParsing.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/XML/XMLUtils.h"
#include "Notifications/IHeadFrameExtractor.h"
#include "Utilities/SchemaHelper.h"

#include <algorithm>

namespace Vantrel::Notifications {

namespace XMLUtils = Kiv::XML::XMLUtils;
using Channel = DaltrixWebServicesNotificationChannel;

namespace {

constexpr Core::UInt32 shortestTimeLimitMs = 60'000;

std::wstring orEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

std::wstring nameFor(const std::wstring& uri)
{
    return L"DaltrixWebServicesNotificationChannel[" + uri + L"]";
}

void throwReportedErrors(const xercesc::DOMElement& response)
{
    const xercesc::DOMElement* const errors = XMLUtils::findFirstElement(response, L"Errors");
    if (!errors)
        return;

    std::wstring texts;
    const wchar_t* separator = L"";
    for (const xercesc::DOMElement* error : XMLUtils::childElements(*errors))
        texts += std::exchange(separator, L"; ") + XMLUtils::readElementValue<std::wstring>(*error);
    KIV_THROW(IOError, L"Daltrix WebService returned the following errors: " << texts);
}

/// The named element of a reply that reports success; throws for any other reply.
const xercesc::DOMElement& successfulResponse(const DataIO::ISOAPResponse_ptr& reply, const wchar_t* name)
{
    KIV_ENFORCE(reply != nullptr, IOError, L"Received empty response from Daltrix WebService.");
    auto* const envelope = dynamic_cast<DataIO::ISOAPEnvelopeResponse*>(reply.get());
    KIV_ENFORCE(envelope != nullptr, IOError, L"Expected SOAP envelope as a response.");

    const xercesc::DOMElement* const body = envelope->extractBody();
    const xercesc::DOMElement* const response = body ? XMLUtils::findFirstElement(*body, name) : nullptr;
    KIV_ENFORCE(response != nullptr, IOError, L"Failed to locate '" << name << L"' element in the SOAP response body.");
    throwReportedErrors(*response);
    return *response;
}

} // namespace

class Channel::DWSHeader final : public Kiv::ISerializable {
public:
    DWSHeader(std::wstring userName, std::wstring password)
        : m_userName(std::move(userName)), m_password(std::move(password))
    {
    }

    void store(Kiv::ISerializer& serializer) const override
    {
        serializer.startNode(L"UserCredentials");
        serializer.appendNode(L"Username", m_userName.c_str());
        serializer.appendNode(L"Password", m_password.c_str());
        serializer.endNode();
    }

private:
    const std::wstring m_userName;
    const std::wstring m_password;
};

class Channel::DWSRequestBodyCreator final : public Kiv::ISerializable {
public:
    bool isCheckIn() const { return !m_aaf.empty(); }

    void store(Kiv::ISerializer& serializer) const override
    {
        serializer.startNode(isCheckIn() ? L"CheckInAAF" : L"SetHeadframe");
        serializer.appendNode(L"DaltrixURI", m_uri.c_str());
        if (isCheckIn())
            serializer.appendBinaryNode(L"AAF", m_aaf);
        if (!m_headFrame.empty())
            serializer.appendBinaryNode(L"Headframe", m_headFrame);
        serializer.endNode();
    }

    std::wstring m_uri;
    Buffer m_aaf;
    Buffer m_headFrame;
};

Channel::DaltrixWebServicesNotificationChannel(const wchar_t* endPoint, const wchar_t* daltrixURI,
                                               const wchar_t* userName, const wchar_t* password)
    : m_endPoint(orEmpty(endPoint)), m_targetURI(orEmpty(daltrixURI)),
      m_header(std::make_shared<DWSHeader>(orEmpty(userName), orEmpty(password)))
{
    setCustomSOAPRequestImpl(
        std::make_shared<DataIO::SOAPRequest>(endPoint, Utilities::SchemaHelper::dwsSchemaDescriptors()));
}

void Channel::setCustomSOAPRequestImpl(std::shared_ptr<DataIO::ISOAPRequest> request)
{
    request->setHeader(m_header);
    const std::lock_guard lock(m_mutex);
    m_request = std::move(request);
}

void Channel::checkSupressedErrors()
{
    const std::lock_guard lock(m_mutex);
    if (m_keptError)
        std::rethrow_exception(m_keptError);
}

void Channel::abort()
{
    soapRequest()->abort();
}

void Channel::registerChainObject(VantrelObject& object)
{
    AAFNotificationChannel::registerChainObject(object);
    if (auto* const extractor = dynamic_cast<Processors::IHeadFrameExtractor*>(&object))
        extractor->headFrameExtractedEvent().registerObserver(
            Core::Delegate<Buffer>::create<&Channel::onHeadFrameExtracted>(this));
}

void Channel::unregisterChainObject(VantrelObject& object)
{
    AAFNotificationChannel::unregisterChainObject(object);
    if (auto* const extractor = dynamic_cast<Processors::IHeadFrameExtractor*>(&object))
        extractor->headFrameExtractedEvent().unregisterObserver(
            Core::Delegate<Buffer>::create<&Channel::onHeadFrameExtracted>(this));
}

std::wstring Channel::logName() const
{
    return nameFor(m_targetURI);
}

void Channel::storeAAF(const Buffer& aaf)
{
    m_aafReceived = true;
    m_pendingAAF = aaf;
}

void Channel::onHeadFrameExtracted(const void*, const Buffer& headFrame)
{
    VANTREL_LOG_INFO(logName() << L" received headframe of size: " << headFrame.size() << L".");
    const std::lock_guard lock(m_mutex);
    m_pendingHeadFrame = headFrame;
    if (m_aafReceived)
        wakeScheduler();
}

bool Channel::requiresNotify() const
{
    return !m_pendingAAF.empty() || (m_aafReceived && !m_pendingHeadFrame.empty());
}

void Channel::notify()
{
    VANTREL_LOG_DEBUG(L"DaltrixWebServicesNotificationChannel::run () called.");
    const std::shared_ptr<DWSRequestBodyCreator> message = takeNextMessage();
    if (!message)
        return;

    const std::shared_ptr<DataIO::ISOAPRequest> request = soapRequest();
    request->useMTOMOptimization(true);
    request->setBody(message);
    try {
        send(*request, *message);
        keepError(nullptr);
    } catch (const Exceptions::BaseException& failure) {
        VANTREL_LOG_ERROR(nameFor(message->m_uri) << L" WebService request failed: " << failure.message() << L".");
        keepError(std::current_exception());
    }
}

std::shared_ptr<Channel::DWSRequestBodyCreator> Channel::takeNextMessage()
{
    std::unique_lock lock(m_mutex);
    if (!m_aafReceived)
        return nullptr;

    auto message = std::make_shared<DWSRequestBodyCreator>();
    message->m_aaf = std::exchange(m_pendingAAF, {});
    // Taken even if nothing can be sent: left pending, it would keep the channel due for ever.
    message->m_headFrame = std::exchange(m_pendingHeadFrame, {});
    lock.unlock();

    const bool headFrameAlone = !m_assetURI.empty() && !message->m_headFrame.empty();
    if (!message->isCheckIn() && !headFrameAlone) {
        const std::optional<Buffer> currentAAF = serializeCurrentAAF();
        if (!currentAAF)
            return nullptr;
        message->m_aaf = *currentAAF;
    }
    message->m_uri = message->isCheckIn() ? m_targetURI : m_assetURI;
    return message;
}

void Channel::send(DataIO::ISOAPRequest& request, const DWSRequestBodyCreator& message)
{
    const std::wstring name = nameFor(message.m_uri);
    const std::wstring endPoint = DataIO::URLParsing::withoutCredentials(m_endPoint);
    VANTREL_LOG_INFO(name << L": sending AAF of size: " << message.m_aaf.size() << L" to endpoint: " << endPoint
                          << L".");
    VANTREL_LOG_INFO(name << L": sending headframe of size: " << message.m_headFrame.size() << L" to endpoint: "
                          << endPoint << L".");

    const DataIO::ISOAPResponse_ptr reply = request.send(std::max(notificationInterval(), shortestTimeLimitMs));
    if (message.isCheckIn())
        m_assetURI =
            XMLUtils::readNodeValue<std::wstring>(successfulResponse(reply, L"CheckInAAFResponse"), L"DaltrixURI");
    else
        successfulResponse(reply, L"SetHeadframeResponse");
    VANTREL_LOG_INFO(name << L": sending succeeded.");
}

std::shared_ptr<DataIO::ISOAPRequest> Channel::soapRequest() const
{
    const std::lock_guard lock(m_mutex);
    return m_request;
}

void Channel::keepError(std::exception_ptr error)
{
    const std::lock_guard lock(m_mutex);
    m_keptError = std::move(error);
}

} // namespace Vantrel::Notifications
