#pragma once

#include "DataIO/Network/ISOAPRequest.h"
#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <string>
#include <string_view>

namespace Vantrel::DataIO {

/// A reply whose whole body is the envelope.
class SOAPEnvelopeResponse : public ISOAPEnvelopeResponse {
public:
    explicit SOAPEnvelopeResponse(Kiv::XML::XMLSchemaDescriptors schemas) : m_schemas(std::move(schemas)) {}

    virtual void receiveHeader(std::string_view) {}
    void receiveBody(std::string_view bytes) { m_buffer += bytes; }

    Kiv::DataIO::BufferHolder rawBuffer() override;
    const xercesc::DOMElement* extractBody() override;

protected:
    virtual std::string_view envelopeIn(std::string_view reply) const { return reply; }

private:
    const Kiv::XML::XMLSchemaDescriptors m_schemas;
    std::string m_buffer;
    Kiv::XML::DOMDocument_ptr m_document;
};

/// A reply that may be multipart, with the envelope as its first part. Further parts are not read.
class MTOM_SOAPEnvelopeResponse final : public SOAPEnvelopeResponse {
public:
    using SOAPEnvelopeResponse::SOAPEnvelopeResponse;

    /// Throws `ParseError` if the first line that names a boundary gives none.
    void receiveHeader(std::string_view line) override;

private:
    std::string_view envelopeIn(std::string_view reply) const override;

    std::string m_boundary; ///< With the two hyphens that open a part.
};

} // namespace Vantrel::DataIO
