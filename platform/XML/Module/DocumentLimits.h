#pragma once

#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/framework/XMLErrorReporter.hpp>

#include <cstddef>
#include <string>
#include <unordered_map>

XERCES_CPP_NAMESPACE_BEGIN
class DTDEntityDecl;
class Locator;
XERCES_CPP_NAMESPACE_END

namespace ConfinedXML {

/// What one document may make a parser do, whatever it declares. docs/reliability.md gives the reasons.
struct DocumentLimits {
    /// Elements nested in one another. Our schemas and the IMF ones nest at most nine deep.
    static constexpr std::size_t depth = 256;
    /// Characters of the replacement text of one internal entity. Parameter entities are refused whatever their text.
    static constexpr std::size_t entityText = 1024;
    /// References to entities expanded in one document, nested ones included. Predefined entities and character
    /// references are not expansions.
    static constexpr std::size_t expansions = 4096;
    /// What all expansions together can deliver: each one pushes the replacement text of one entity.
    static constexpr std::size_t expandedText = entityText * expansions;
    /// Attributes of one element, the defaulted ones included. Our schemas give an element a handful.
    static constexpr std::size_t attributes = 256;
    /// Attributes that a DTD's defaults add to the elements that lack them, in all, and the characters of their
    /// names and values. One declaration is copied to every such element, so the copies are bounded like expansions
    /// and their text.
    static constexpr std::size_t defaultedAttributes = expansions;
    static constexpr std::size_t defaultedText = expandedText;
};

/// Watches a parse and stops it, as a fatal error of the document, at the first element or entity declaration that
/// passes the limits. The refusal goes to the parser's error handler like any other fatal error.
///
/// A parser feeds it every element start and end, and every entity declaration; it is reset for each document.
/// For a parser that calls it as an installed document handler, it takes the element callbacks itself.
class DocumentGuard final : public xercesc::XMLDocumentHandler {
public:
    /// The reporter, usually the parser itself, must outlive the guard. The locator, if there is one, gives the
    /// position of a refusal.
    explicit DocumentGuard(xercesc::XMLErrorReporter& reporter) : m_reporter(reporter) {}

    void setLocator(const xercesc::Locator* locator) { m_locator = locator; }

    /// `isEmpty` is the element's own form (`<a/>`); a parser that reports the end of such an element as well
    /// counts it as not empty. The attributes are those that the element has, the defaulted ones included.
    void enterElement(const xercesc::XMLElementDecl& element, bool isEmpty,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, XMLSize_t attributeCount);
    void leaveElement();
    void declareEntity(const xercesc::DTDEntityDecl& entity, bool isParameter);
    void declareAttribute(const xercesc::XMLElementDecl& element);

    void startElement(const xercesc::XMLElementDecl& element, const unsigned int, const XMLCh* const,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, const XMLSize_t attributeCount,
                      const bool isEmpty, const bool) override
    {
        enterElement(element, isEmpty, attributes, attributeCount);
    }
    void endElement(const xercesc::XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override
    {
        leaveElement();
    }
    void resetDocument() override { reset(); }
    void startDocument() override { reset(); }

    void docCharacters(const XMLCh* const, const XMLSize_t, const bool) override {}
    void docComment(const XMLCh* const) override {}
    void docPI(const XMLCh* const, const XMLCh* const) override {}
    void endDocument() override {}
    void endEntityReference(const xercesc::XMLEntityDecl&) override {}
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t, const bool) override {}
    void startEntityReference(const xercesc::XMLEntityDecl&) override {}
    void XMLDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}

private:
    void reset()
    {
        m_depth = 0;
        m_defaultedAttributes = 0;
        m_defaultedText = 0;
        m_declaredAttributes.clear();
    }
    [[noreturn]] void refuse(const std::u16string& reason) const;

    xercesc::XMLErrorReporter& m_reporter;
    const xercesc::Locator* m_locator = nullptr;
    std::size_t m_depth = 0;
    std::size_t m_defaultedAttributes = 0;
    std::size_t m_defaultedText = 0;
    std::unordered_map<const xercesc::XMLElementDecl*, std::size_t> m_declaredAttributes;
};

} // namespace ConfinedXML
