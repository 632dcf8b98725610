#include "DataIO/Network/SOAPRequest.h"

#include "Core/ScopeWatch.h"
#include "DataIO/Network/Curl.h"
#include "DataIO/Network/SOAPEnvelopeSerializer.h"
#include "DataIO/Network/SOAPResponse.h"
#include "DataIO/Network/URLParsing.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/XML/XMLManager.h"
#include "Utilities/SchemaHelper.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace Vantrel::DataIO {

using Kiv::DataIO::BufferHolder;

namespace {

/// Hands the pieces of a reply to its response, and keeps a failure until libcurl has returned.
struct Receiver {
    std::shared_ptr<SOAPEnvelopeResponse> response;
    std::exception_ptr failure;

    template <void (SOAPEnvelopeResponse::*receive)(std::string_view)>
    static std::size_t callback(char* data, std::size_t size, std::size_t count, void* receiver) noexcept
    {
        Receiver& self = *static_cast<Receiver*>(receiver);
        try {
            (self.response.get()->*receive)({data, size * count});
            return size * count;
        } catch (...) {
            self.failure = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
    }
};

/// Lets libcurl read a MIME part from the caller's buffer, which it would otherwise copy.
struct PartReader {
    BufferHolder data;
    std::size_t position = 0;

    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* reader) noexcept
    {
        PartReader& self = *static_cast<PartReader*>(reader);
        const std::size_t length = std::min(size * count, self.data.size() - self.position);
        std::copy_n(self.data.ptr() + self.position, length, buffer);
        self.position += length;
        return length;
    }

    /// libcurl only ever rewinds, to send a request again.
    static int seek(void* reader, curl_off_t offset, int origin) noexcept
    {
        if (offset != 0 || origin != SEEK_SET)
            return CURL_SEEKFUNC_CANTSEEK;
        static_cast<PartReader*>(reader)->position = 0;
        return CURL_SEEKFUNC_OK;
    }

    static void destroy(void* reader) noexcept { delete static_cast<PartReader*>(reader); }
};

void addPart(curl_mime& message, const std::string& name, CurlList headers, const BufferHolder& data)
{
    constexpr int takeOwnership = 1;
    curl_mimepart* const part = Utilities::curl().mime_addpart(&message);
    const bool added = part && Utilities::curl().mime_name(part, name.c_str()) == CURLE_OK &&
                       Utilities::curl().mime_headers(part, headers.release(), takeOwnership) == CURLE_OK &&
                       Utilities::curl().mime_data_cb(part, data.size(), PartReader::read, PartReader::seek,
                                                      PartReader::destroy, new PartReader{data}) == CURLE_OK;
    KIV_ENFORCE(added, IOError, L"Failed to add curl form.");
}

} // namespace

class SOAPRequest::Impl {
public:
    Impl(std::wstring endpoint, Kiv::XML::XMLSchemaDescriptors schemas)
        : m_endpoint(std::move(endpoint)), m_schemas(std::move(schemas))
    {
        m_schemas.push_back(Utilities::SchemaHelper::soapEnvelopeSchema());
    }

    ISOAPResponse_ptr send(Core::UInt32 timeLimitMs)
    {
        SOAPEnvelopeSerializer serializer(m_schemas, m_useMTOM);
        serializer.appendSection(L"Header", m_header.get());
        serializer.appendSection(L"Body", m_body.get());
        const BufferHolder envelope = Kiv::XML::XMLManager::saveToBuffer(*serializer.document(), false);
        KIV_ENFORCE(!envelope.empty(), IOError, L"Failed to serialize the SOAP envelope.");
        const std::vector<XOPAttachment>& attachments = serializer.attachments();

        setupSession(timeLimitMs);
        VANTREL_LOG_INFO(L"Starting SOAP send request execution: UseMTOM = " << m_useMTOM << L", Attachments count = "
                                                                             << attachments.size() << L", Timeout = "
                                                                             << timeLimitMs << L"ms.");
        const Core::ScopeWatch watch(__FILE__, __LINE__, "SOAP request finished. Execution");
        return attachments.empty() ? sendXMLOnly(envelope) : sendMTOM(envelope, attachments);
    }

    std::atomic<bool> m_aborted = false;
    bool m_useMTOM = true;
    std::shared_ptr<Kiv::ISerializable> m_header;
    std::shared_ptr<Kiv::ISerializable> m_body;

private:
    static int progressCallback(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
    {
        return static_cast<Impl*>(request)->m_aborted;
    }

    template <class Value>
    void setOption(CURLoption option, Value value, const std::wstring& failure)
    {
        const CURLcode result = Utilities::curl().easy_setopt(m_curlSession.get(), option, value);
        if (result != CURLE_OK)
            KIV_THROW(IOError, failure << Utilities::curl().easy_strerror(result) << L".");
    }

    void setupSession(Core::UInt32 timeLimitMs)
    {
        const std::wstring urlFailure =
            L"Failed to set URL '" + URLParsing::withoutCredentials(m_endpoint) + L"' to curl session: ";
        Utilities::curl().easy_reset(m_curlSession.get());
        setOption(CURLOPT_URL, curlURL(m_endpoint).c_str(), urlFailure);
        setOption(CURLOPT_PROTOCOLS_STR, "http,https", urlFailure);
        setOption(CURLOPT_NOPROGRESS, 0L, L"Failed to set NO_PROGRESS option to curl session: ");
        setOption(CURLOPT_XFERINFOFUNCTION, progressCallback, L"Failed to set progress callback to curl session: ");
        setOption(CURLOPT_XFERINFODATA, this, L"Failed to set progress callback data to curl session: ");
        setOption(CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimitMs),
                  L"Failed to set TIMEOUT option to curl session: ");
    }

    ISOAPResponse_ptr sendXMLOnly(const BufferHolder& envelope)
    {
        const CurlList headers = createCurlList({"content-type: text/xml; charset=UTF-8", "SOAPAction: "});
        setOption(CURLOPT_HTTPHEADER, headers.get(), L"Failed to set HTTP header to curl session: ");
        setOption(CURLOPT_POSTFIELDS, envelope.ptr(), L"Failed to set SOAP envelope to curl session: ");
        setOption(CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()),
                  L"Failed to set SOAP envelope size to curl session: ");
        return perform(std::make_shared<SOAPEnvelopeResponse>(m_schemas));
    }

    ISOAPResponse_ptr sendMTOM(const BufferHolder& envelope, const std::vector<XOPAttachment>& attachments)
    {
        const std::string rootId = "soap" + SOAPEnvelopeSerializer::contentId(this, std::time(nullptr));
        const CurlList headers =
            createCurlList({R"(content-Type: multipart/related; type="application/xop+xml"; start="<)" + rootId +
                                R"(>"; start-info="text/xml")",
                            "SOAPAction: ", "Expect:"});

        const CurlMime message(Utilities::curl().mime_init(m_curlSession.get()));
        KIV_ENFORCE(message != nullptr, IOError, L"Failed to add curl form.");
        addPart(*message, rootId,
                createCurlList({R"(content-type: application/xop+xml; type="text/xml"; charset=UTF-8)",
                                "content-transfer-encoding: 8bit", "content-id: <" + rootId + ">"}),
                envelope);
        for (const XOPAttachment& attachment : attachments) {
            addPart(*message, attachment.contentId,
                    createCurlList({"content-type: application/octet-stream", "content-transfer-encoding: binary",
                                    "content-id:<" + attachment.contentId + ">"}),
                    attachment.data);
        }

        setOption(CURLOPT_HTTPHEADER, headers.get(), L"Failed to set HTTP header to curl session: ");
        setOption(CURLOPT_MIMEPOST, message.get(), L"Failed to set CURL HTTP POST: ");
        return perform(std::make_shared<MTOM_SOAPEnvelopeResponse>(m_schemas));
    }

    ISOAPResponse_ptr perform(std::shared_ptr<SOAPEnvelopeResponse> response)
    {
        Receiver receiver{std::move(response)};
        setOption(CURLOPT_HEADERFUNCTION, &Receiver::callback<&SOAPEnvelopeResponse::receiveHeader>,
                  L"Failed to set header callback to curl session: ");
        setOption(CURLOPT_HEADERDATA, &receiver, L"Failed to set header callback data to curl session: ");
        setOption(CURLOPT_WRITEFUNCTION, &Receiver::callback<&SOAPEnvelopeResponse::receiveBody>,
                  L"Failed to set write callback to curl session: ");
        setOption(CURLOPT_WRITEDATA, &receiver, L"Failed to set write callback data to curl session: ");

        const CURLcode result = Utilities::curl().easy_perform(m_curlSession.get());
        // The options point at objects that are about to go.
        Utilities::curl().easy_reset(m_curlSession.get());

        if (receiver.failure)
            std::rethrow_exception(receiver.failure);
        if (result == CURLE_OPERATION_TIMEDOUT) {
            VANTREL_LOG_ERROR(L"SOAP send request timed out.");
            return nullptr;
        }
        if (result != CURLE_OK && result != CURLE_ABORTED_BY_CALLBACK)
            KIV_THROW(IOError, L"SOAP request execution failed: " << Utilities::curl().easy_strerror(result) << L".");
        return receiver.response;
    }

    const CurlHandle m_curlSession = createCurlHandle();
    const std::wstring m_endpoint;
    Kiv::XML::XMLSchemaDescriptors m_schemas;
};

SOAPRequest::SOAPRequest(const wchar_t* endpoint, Kiv::XML::XMLSchemaDescriptors schemas)
    : m_impl(std::make_unique<Impl>(endpoint ? endpoint : L"", std::move(schemas)))
{
}

SOAPRequest::~SOAPRequest() = default;

void SOAPRequest::abort()
{
    m_impl->m_aborted = true;
}

void SOAPRequest::useMTOMOptimization(bool use)
{
    m_impl->m_useMTOM = use;
}

void SOAPRequest::setHeader(std::shared_ptr<Kiv::ISerializable> header)
{
    m_impl->m_header = std::move(header);
}

void SOAPRequest::setBody(std::shared_ptr<Kiv::ISerializable> body)
{
    m_impl->m_body = std::move(body);
}

ISOAPResponse_ptr SOAPRequest::send(Core::UInt32 timeLimitMs)
{
    return m_impl->send(timeLimitMs);
}

} // namespace Vantrel::DataIO
