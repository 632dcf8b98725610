#pragma once

#include "Kiv/DataIO/BufferHolder.h"
#include "Kiv/ISerializable.h"
#include "Kiv/XML/XercesXMLSerializer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::DataIO {

struct XOPAttachment {
    std::string contentId;
    Kiv::DataIO::BufferHolder data;
};

/// Writes an envelope. With MTOM, the bytes of a Base64 element become an attachment, to which the element refers.
class SOAPEnvelopeSerializer final : public Kiv::XML::XercesXMLSerializer {
public:
    SOAPEnvelopeSerializer(const Kiv::XML::XMLSchemaDescriptors& schemas, bool useMTOM);

    /// Leaves the element empty if `content` is null.
    void appendSection(const wchar_t* name, const Kiv::ISerializable* content);

    using XercesXMLSerializer::appendBinaryNode;
    void appendBinaryNode(const wchar_t* name, Kiv::DataIO::BufferHolder data) override;

    const std::vector<XOPAttachment>& attachments() const { return m_attachments; }

    /// Decimal digits that tell a MIME part from the others of its message.
    static std::string contentId(const void* owner, std::uint64_t distinction);

private:
    const bool m_useMTOM;
    std::vector<XOPAttachment> m_attachments;
};

} // namespace Vantrel::DataIO
