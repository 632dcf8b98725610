#include "platform/XML/Module/DocumentLimits.h"

#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <string>

namespace ConfinedXML {
namespace {

std::u16string number(std::size_t value)
{
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::u16string quoted(const XMLCh* name)
{
    return u"'" + std::u16string(name ? name : u"") + u"'";
}

} // namespace

void DocumentGuard::enterElement(const xercesc::XMLElementDecl& element, bool isEmpty,
                                 const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, XMLSize_t attributeCount)
{
    // The tree adds each attribute to those that it holds after looking for one of its name among them.
    if (attributeCount > DocumentLimits::attributes) {
        refuse(u"the element " + quoted(element.getFullName()) + u" has " + number(attributeCount) +
               u" attributes, more than the limit of " + number(DocumentLimits::attributes));
    }
    for (XMLSize_t index = 0; index < attributeCount; ++index) {
        const xercesc::XMLAttr& attribute = *attributes.elementAt(index);
        if (attribute.getSpecified())
            continue;
        m_defaultedText +=
            xercesc::XMLString::stringLen(attribute.getQName()) + xercesc::XMLString::stringLen(attribute.getValue());
        if (++m_defaultedAttributes > DocumentLimits::defaultedAttributes) {
            refuse(u"at the element " + quoted(element.getFullName()) + u", more than the limit of " +
                   number(DocumentLimits::defaultedAttributes) + u" attributes have been added by default");
        }
        if (m_defaultedText > DocumentLimits::defaultedText) {
            refuse(u"at the element " + quoted(element.getFullName()) +
                   u", defaulted attributes add more than the limit of " + number(DocumentLimits::defaultedText) +
                   u" characters");
        }
    }
    // Trees deeper than this cost the square of their depth to read, and recursion over them overflows the stack.
    if (m_depth + 1 > DocumentLimits::depth) {
        refuse(u"the element " + quoted(element.getFullName()) + u" lies deeper than the limit of " +
               number(DocumentLimits::depth) + u" nested elements");
    }
    if (!isEmpty)
        ++m_depth;
}

void DocumentGuard::leaveElement()
{
    if (m_depth > 0)
        --m_depth;
}

void DocumentGuard::declareEntity(const xercesc::DTDEntityDecl& entity, bool isParameter)
{
    // External entities are never read. An internal one can be referred to many times, so the text that a document
    // can expand to is bounded by bounding each replacement text and the number of expansions.
    if (!entity.isExternal() && entity.getValueLen() > DocumentLimits::entityText) {
        refuse(std::u16string(isParameter ? u"the parameter entity " : u"the entity ") + quoted(entity.getName()) +
               u" has a replacement text of " + number(entity.getValueLen()) + u" characters, more than the limit of " +
               number(DocumentLimits::entityText));
    }
    // The DTD refers to a parameter entity from its own text, and the parser counts none of those expansions: ten
    // levels that refer to one another through character references deliver 10^10 copies of the first. An external
    // one is never read, so none is of use.
    if (isParameter) {
        refuse(u"the DTD declares the parameter entity " + quoted(entity.getName()) +
               u", and parameter entities are not taken");
    }
}

void DocumentGuard::declareAttribute(const xercesc::XMLElementDecl& element)
{
    // The scanner fills in an element's defaults in time that grows with the square of their number.
    if (++m_declaredAttributes[&element] > DocumentLimits::attributes) {
        refuse(u"the DTD declares more attributes of the element " + quoted(element.getFullName()) +
               u" than the limit of " + number(DocumentLimits::attributes));
    }
}

void DocumentGuard::refuse(const std::u16string& reason) const
{
    const std::u16string text = u"The document passes a limit: " + reason + u".";
    const XMLCh* systemId = m_locator ? m_locator->getSystemId() : nullptr;
    const XMLCh* publicId = m_locator ? m_locator->getPublicId() : nullptr;
    m_reporter.error(xercesc::XMLErrs::EntityExpansionLimitExceeded, xercesc::XMLUni::fgXMLErrDomain,
                     xercesc::XMLErrorReporter::ErrType_Fatal, text.c_str(), systemId ? systemId : u"",
                     publicId ? publicId : u"", m_locator ? m_locator->getLineNumber() : 0,
                     m_locator ? m_locator->getColumnNumber() : 0);
    // The scanners end a document at a fatal error by throwing its code, and catch it where the parse began.
    throw xercesc::XMLErrs::Codes{xercesc::XMLErrs::EntityExpansionLimitExceeded};
}

} // namespace ConfinedXML
