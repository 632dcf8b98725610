#pragma once

#include "DataIO/Network/ISOAPRequest.h"
#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <memory>

namespace Vantrel::DataIO {

/// SOAP over HTTP POST, as plain XML or, when there is binary content, as MTOM.
class SOAPRequest final : public ISOAPRequest {
public:
    /// `schemas` describe the messages in both directions; that of the envelope is added.
    SOAPRequest(const wchar_t* endpoint, Kiv::XML::XMLSchemaDescriptors schemas);
    ~SOAPRequest() override;

    void abort() override;
    void useMTOMOptimization(bool use) override;
    void setHeader(std::shared_ptr<Kiv::ISerializable> header) override;
    void setBody(std::shared_ptr<Kiv::ISerializable> body) override;
    ISOAPResponse_ptr send(Core::UInt32 timeLimitMs) override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::DataIO
