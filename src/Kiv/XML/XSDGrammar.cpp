#include "Kiv/XML/XSDGrammar.h"

#include "Kiv/Assert.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"

#include <boost/algorithm/string/predicate.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace Kiv::XML {
namespace {

using xercesc::DOMElement;
using XMLUtils::childElements;

/// The namespace of the schema language.
constexpr std::u16string_view schemaNamespace = u"http://www.w3.org/2001/XMLSchema";

struct QualifiedName {
    std::wstring prefix;
    std::wstring localName;
};

QualifiedName parseQualifiedName(const std::wstring& name)
{
    const std::size_t colon = name.find(L':');
    if (colon == std::wstring::npos)
        return {L"", name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

std::wstring attribute(const DOMElement& node, const wchar_t* name)
{
    return XMLUtils::readAttribute(node, name).value_or(L"");
}

/// Fills a grammar from the DOM of its schema. Wherever a name is declared twice, the first declaration counts.
class GrammarReader {
public:
    explicit GrammarReader(XSDGrammar& grammar) : m_grammar(grammar) {}

    void parse_schema(const DOMElement& schema)
    {
        readNamespaces(*schema.getAttributes());
        for (const DOMElement* child : childElements(schema)) {
            const std::wstring construct = constructOf(*child);
            if (construct == L"element")
                add(parse_element(*child), m_grammar.m_elements);
            else if (construct == L"group")
                push_type(parse_groupType(*child));
            else if (auto type = parse_type(*child))
                push_type(type);
        }
    }

private:
    void readNamespaces(const xercesc::DOMNamedNodeMap& attributes)
    {
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
            const auto [prefix, name] = parseQualifiedName(XMLUtils::fromXMLString(attributes.item(i)->getNodeName()));
            const std::u16string_view rawValue = attributes.item(i)->getNodeValue();
            const std::wstring value = XMLUtils::fromXMLString(rawValue.data());
            if (prefix == L"xmlns") {
                m_namespaces[name] = value;
                if (rawValue == schemaNamespace)
                    m_xsdPrefix = name;
            } else if (name == L"targetNamespace") {
                m_grammar.m_namespace = m_namespaces[m_grammar.m_preferredPrefix] = value;
            } else if (name == L"xmlns") {
                m_grammar.m_namespace = value;
            }
        }
    }

    /// "sequence" for `xs:sequence`; empty for an element that lacks the prefix of XML Schema.
    std::wstring constructOf(const DOMElement& node) const
    {
        const auto [prefix, name] = parseQualifiedName(XMLUtils::fromXMLString(node.getTagName()));
        return !prefix.empty() && prefix == m_xsdPrefix ? name : L"";
    }

    /// Nothing for a prefix that is not bound.
    std::optional<std::wstring> namespaceURI(const std::wstring& prefix) const
    {
        if (prefix.empty())
            return m_grammar.m_namespace;
        const auto found = m_namespaces.find(prefix);
        return found == m_namespaces.end() ? std::nullopt : std::optional(found->second);
    }

    std::shared_ptr<const XSDType> resolveTypeName(const std::wstring& qualifiedName) const
    {
        const auto [prefix, name] = parseQualifiedName(qualifiedName);
        const auto uri = namespaceURI(prefix);
        if (!uri)
            KIV_THROW(ParseError, L"Failed to resolve XSD typename prefix: " << prefix << L".");
        return std::make_shared<XSDType>(*uri, name);
    }

    XSDElement parse_element(const DOMElement& node) const
    {
        if (const auto reference = XMLUtils::readAttribute(node, L"ref")) {
            const auto [prefix, name] = parseQualifiedName(*reference);
            const auto uri = namespaceURI(prefix);
            if (!uri)
                KIV_THROW(ParseError, L"Failed to resolve XSDElementRef prefix: " << prefix << L".");
            return {name, nullptr, uri};
        }
        const std::wstring name = attribute(node, L"name");
        if (const std::wstring typeName = attribute(node, L"type"); !typeName.empty())
            return {name, resolveTypeName(typeName)};
        for (const DOMElement* child : childElements(node)) {
            if (auto inlineType = parse_type(*child))
                return {name, std::move(inlineType)};
        }
        KIV_THROW(InvalidElement, L"Failed to detect XSD element node type.");
    }

    static XSDElement parse_any(const DOMElement& node)
    {
        return {std::wstring(XSDElement::wildcardName), std::make_shared<XSDType>(attribute(node, L"namespace"), L"")};
    }

    /// Null if the node defines no type.
    std::shared_ptr<const XSDType> parse_type(const DOMElement& node) const
    {
        const std::wstring construct = constructOf(node);
        if (construct == L"simpleType")
            return std::make_shared<XSDType>(m_grammar.m_namespace, attribute(node, L"name"));
        return construct == L"complexType" ? parse_complexType(node) : nullptr;
    }

    std::shared_ptr<XSDComplexType> parse_groupType(const DOMElement& node) const
    {
        auto type = std::make_shared<XSDComplexType>(m_grammar.m_namespace, attribute(node, L"name"));
        parse_particles(node, type->m_children);
        return type;
    }

    std::shared_ptr<XSDComplexType> parse_complexType(const DOMElement& node) const
    {
        std::shared_ptr<XSDComplexType> type = parse_groupType(node);
        const std::wstring abstract = attribute(node, L"abstract");
        type->m_abstract = abstract == L"1" || boost::iequals(abstract, L"true", std::locale::classic());

        for (const DOMElement* content : childElements(node)) {
            const std::wstring kind = constructOf(*content);
            if (kind != L"complexContent" && kind != L"simpleContent")
                continue;
            for (const DOMElement* derivation : childElements(*content)) {
                // A restriction is taken to admit all that its base admits.
                if (constructOf(*derivation) == L"restriction")
                    type->m_baseType = resolveTypeName(attribute(*derivation, L"base"));
                else if (constructOf(*derivation) == L"extension" && kind == L"complexContent")
                    parse_complexContent_extension(*derivation, *type);
            }
        }
        return type;
    }

    void parse_complexContent_extension(const DOMElement& node, XSDComplexType& type) const
    {
        type.m_baseType = resolveTypeName(attribute(node, L"base"));
        for (const DOMElement* child : childElements(node)) {
            if (constructOf(*child) == L"group")
                KIV_THROW(NotImplemented, L"XSD group element is not supported.");
        }
        parse_particles(node, type.m_children);
    }

    /// Collects the elements and wildcards below a node, however its groups are nested.
    void parse_particles(const DOMElement& node, XSDElements& elements) const
    {
        for (const DOMElement* child : childElements(node)) {
            const std::wstring construct = constructOf(*child);
            if (construct == L"element")
                add(parse_element(*child), elements);
            else if (construct == L"any")
                add(parse_any(*child), elements);
            else if (construct == L"sequence" || construct == L"choice" || construct == L"all" || construct == L"group")
                parse_particles(*child, elements);
        }
    }

    static void add(const XSDElement& element, XSDElements& elements) { elements.emplace(element.m_name, element); }

    void push_type(const std::shared_ptr<const XSDType>& type) { m_grammar.m_types.emplace(type->m_name, type); }

    XSDGrammar& m_grammar;
    std::wstring m_xsdPrefix;
    std::map<std::wstring, std::wstring> m_namespaces; ///< By prefix.
};

} // namespace

XSDGrammar XSDGrammar::parse(const XMLSchemaDescriptor& schema)
{
    const DOMDocument_ptr document = XMLManager::loadFromMemory(schema.data, schema.size, {});
    if (!document)
        KIV_THROW(ParseError, L"Failed to load XSD '" << schema.location << L"'. Check log for details.");

    XSDGrammar grammar{.m_location = KIV_TEXT(schema.location), .m_preferredPrefix = KIV_TEXT(schema.prefix)};
    GrammarReader(grammar).parse_schema(*document->getDocumentElement());
    return grammar;
}

const XSDType* XSDGrammar::findDeclaredType(std::wstring_view localName) const
{
    const auto found = m_types.find(localName);
    return found == m_types.end() ? nullptr : found->second.get();
}

const XSDElement* XSDGrammar::findRootElement(std::wstring_view localName) const
{
    const auto found = m_elements.find(localName);
    return found == m_elements.end() ? nullptr : &found->second;
}

} // namespace Kiv::XML
