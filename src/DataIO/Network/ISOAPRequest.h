#pragma once

#include "Kiv/DataIO/BufferHolder.h"
#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"

#include <Vantrel/Types.h>

#include <memory>

namespace Vantrel::DataIO {

class ISOAPResponse {
public:
    virtual ~ISOAPResponse() = default;

    /// The body of the HTTP reply, whatever its status was.
    virtual Kiv::DataIO::BufferHolder rawBuffer() = 0;
};

using ISOAPResponse_ptr = std::shared_ptr<ISOAPResponse>;

class ISOAPEnvelopeResponse : public ISOAPResponse {
public:
    /// Owned by the response; null if the envelope has no Body. Throws `IOError` if the reply is no valid envelope.
    virtual const xercesc::DOMElement* extractBody() = 0;
};

/// Sends SOAP 1.1 envelopes to one endpoint, one at a time.
class ISOAPRequest {
public:
    virtual ~ISOAPRequest() = default;

    /// Ends the running `send` and every later one early. Any thread may call it.
    virtual void abort() = 0;

    /// Whether binary elements travel as attachments and not as Base64; they do by default.
    virtual void useMTOMOptimization(bool use) = 0;

    virtual void setHeader(std::shared_ptr<Kiv::ISerializable> header) = 0;
    virtual void setBody(std::shared_ptr<Kiv::ISerializable> body) = 0;

    /// Blocks until the reply is in. Null when the time limit passes (0 is none); throws `IOError` if the transfer
    /// fails.
    virtual ISOAPResponse_ptr send(Core::UInt32 timeLimitMs) = 0;
};

} // namespace Vantrel::DataIO
