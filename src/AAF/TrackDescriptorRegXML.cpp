/*
 * Cuts the descriptor of one source package out of a RegXML document and returns it as an XML
 * document of its own. The parsed document is walked down to its source packages, the package is
 * matched by its uid, and the first element inside its essence description is copied out. A
 * package that is not found gives an empty buffer, while XML that cannot be parsed throws.
 */
#include "AAF/AAFCreatorUtilities.h"

#include "Core/AdaptBuffer.h"
#include "Kiv/Assert.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>

namespace Vantrel::AAF::AAFCreatorUtilities {

using namespace Kiv::XML;
using MXF::SDK::Types::UMID32;
using xercesc::DOMElement;

namespace {

std::vector<const DOMElement*> sourcePackagesOf(const xercesc::DOMDocument& document)
{
    const DOMElement* element = XMLUtils::documentElement(document);
    if (!element || XMLUtils::localName(*element) != L"AAF")
        return {};
    // Each name is looked up inside the element found for the one before, so a missing level gives
    // an empty list and not an error.
    for (const wchar_t* name : {L"Preface", L"ContentStorageObject", L"ContentStorage", L"Packages"}) {
        element = XMLUtils::findFirstElement(*element, name);
        if (!element)
            return {};
    }
    return XMLUtils::childElements(*element, L"SourcePackage");
}

const DOMElement* findDescriptor(const std::vector<const DOMElement*>& packages, const UMID32& packageUID)
{
    const std::wstring urn = packageUID.toString(MXF::SDK::Types::StringRepresentation::URN);
    for (const DOMElement* package : packages) {
        // Compares text, so a match needs the same URN spelling, letter case included.
        if (XMLUtils::fromXMLString(package->getAttributeNS(package->getNamespaceURI(), u"uid")) != urn)
            continue;
        // A matching package without an essence description does not end the search; a later one
        // with the same uid may still serve.
        if (const DOMElement* description = XMLUtils::findFirstElement(*package, L"EssenceDescription"))
            return description->getFirstElementChild();
    }
    return nullptr;
}

/// AAF and MXF store the two halves of some material numbers in opposite orders.
UMID32 withHalvesSwapped(UMID32 uid)
{
    // The material number fills bytes 16 to 31 of the 32. Rotating by 8 makes bytes 24 to 31 come
    // first and 16 to 23 last. The caller's UMID is untouched, as `uid` is a copy.
    std::uint8_t* materialNumber = uid.rawBuffer() + 16;
    std::rotate(materialNumber, materialNumber + 8, materialNumber + 16);
    return uid;
}

} // namespace

DataIO::QVBufferHolder extractTrackDescriptorRegXML(const DataIO::QVBufferHolder& regXML, const UMID32& packageUID)
{
    const DOMDocument_ptr document = XMLManager::loadFromMemory(regXML.ptr(), regXML.size(), {});
    KIV_ENFORCE(document != nullptr, ParseError, L"The RegXML document is malformed.");

    // These pointers belong to `document`, which has to live until the import below is done.
    const std::vector<const DOMElement*> packages = sourcePackagesOf(*document);
    const DOMElement* descriptor = findDescriptor(packages, packageUID);
    // The order as given wins; the swapped one is tried only when it finds nothing.
    if (!descriptor)
        descriptor = findDescriptor(packages, withHalvesSwapped(packageUID));
    if (!descriptor)
        return {};

    const DOMDocument_ptr result = XMLManager::createDocument();
    // A DOM node belongs to the document that made it, so the descriptor must be imported as a
    // copy before it can be appended here.
    result->appendChild(result->importNode(descriptor, /*deep*/ true));
    return Core::adapt_buffer(XMLManager::saveToBuffer(*result, /*prettyPrint*/ true));
}

} // namespace Vantrel::AAF::AAFCreatorUtilities
