/*
 * Converts a clip reference between its XML form and memory; the media file is a local path in
 * memory and a file URL in the document. The handler is optional as a whole: its ID decides
 * whether the element is written, and the element's presence decides whether ID and name are read.
 */
#include "OzmFI/ClipReference.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Kiv/XML/XMLUtils.h"
#include "Utilities/QVPathUtils.h"

namespace Vantrel::OzmFI {

using Kiv::Utilities::StringHelper;
using Utilities::QVPathUtils;
namespace XMLUtils = Kiv::XML::XMLUtils;

void ClipReference::load(const xercesc::DOMElement& element)
{
    const std::wstring mediaURI = XMLUtils::readNodeValue<std::wstring>(element, L"MediaURI");
    if (!QVPathUtils::isFileURL(mediaURI.c_str()))
        KIV_THROW(InvalidFormat, L"ClipReference referenced media file path '" << mediaURI << L"' is not a File URL.");
    m_mediaFilePath = QVPathUtils::decodeFileURL(mediaURI.c_str());

    // An element without a handler must clear what an earlier load left, or the new path would be
    // paired with the old handler.
    m_containerHandlerID.reset();
    m_containerHandlerName.reset();
    if (const xercesc::DOMElement* handler = XMLUtils::findFirstElement(element, L"ContainerHandler")) {
        const std::wstring id = XMLUtils::readNodeValue<std::wstring>(*handler, L"ID");
        m_containerHandlerID =
            std::make_shared<MXF::SDK::Types::UUID>(StringHelper::fromString<MXF::SDK::Types::UUID>(id));
        m_containerHandlerName =
            std::make_shared<std::wstring>(XMLUtils::readNodeValue<std::wstring>(*handler, L"Name"));
    }
}

void ClipReference::store(Kiv::ISerializer& serializer) const
{
    serializer.appendNode(L"MediaURI", QVPathUtils::encodeFileURL(m_mediaFilePath.c_str()).c_str());
    if (!m_containerHandlerID)
        return;
    serializer.startNode(L"ContainerHandler");
    const auto& bytes = m_containerHandlerID->bytes();
    // Two hex digits per byte with dots between: the bytes 0x12 0x34 give 12.34.
    serializer.appendNode(L"ID", StringHelper::encodeHex<wchar_t>(bytes.data(), bytes.size(), L'.').c_str());
    serializer.appendNode(L"Name", m_containerHandlerName ? m_containerHandlerName->c_str() : L"");
    serializer.endNode();
}

} // namespace Vantrel::OzmFI
