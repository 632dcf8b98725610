#include "DataIO/Network/SOAPEnvelopeSerializer.h"

#include <xercesc/dom/DOMElement.hpp>

namespace Vantrel::DataIO {

namespace {

constexpr const wchar_t* xopNamespace = L"http://www.w3.org/2004/08/xop/include";

std::uint64_t hashOf(const void* pointer)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    return address + (address >> 3);
}

std::uint64_t combine(std::uint64_t seed, std::uint64_t value)
{
    return seed ^ (value + 0x9E3779B9 + (seed << 6) + (seed >> 2));
}

} // namespace

SOAPEnvelopeSerializer::SOAPEnvelopeSerializer(const Kiv::XML::XMLSchemaDescriptors& schemas, bool useMTOM)
    : XercesXMLSerializer(L"Envelope", schemas), m_useMTOM(useMTOM)
{
    addKnownNamespace(xopNamespace, L"xop");
}

void SOAPEnvelopeSerializer::appendSection(const wchar_t* name, const Kiv::ISerializable* content)
{
    startNode(name);
    if (content)
        content->store(*this);
    endNode();
}

void SOAPEnvelopeSerializer::appendBinaryNode(const wchar_t* name, Kiv::DataIO::BufferHolder data)
{
    if (!m_useMTOM || resolveChildType(name) != L"base64Binary") {
        XercesXMLSerializer::appendBinaryNode(name, data);
        return;
    }

    const std::string id = contentId(this, hashOf(data.ptr()));
    m_attachments.push_back({id, data});

    const std::u16string reference = u"cid:" + std::u16string(id.begin(), id.end());
    startNode(name);
    appendNodeImpl(xopNamespace, L"Include", L"")->setAttribute(u"href", reference.c_str());
    endNode();
}

std::string SOAPEnvelopeSerializer::contentId(const void* owner, std::uint64_t distinction)
{
    return std::to_string(combine(combine(0, hashOf(owner)), distinction));
}

} // namespace Vantrel::DataIO
