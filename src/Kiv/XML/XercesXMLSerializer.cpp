/*
 * Builds a DOM tree with a stack of open elements: starting a node appends a child and pushes it,
 * ending one pops it, and text, attributes and leaf children go to the element on top. With
 * schemas, each entry also carries the type against which the names of its children are resolved,
 * and this gives every such child its namespace and type. Prefixes are registered first and
 * declared on the root when they are first used. The public class forwards to `Impl`, which holds
 * the document, the stack and the listener.
 */
#include "Kiv/XML/XercesXMLSerializer.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLString.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XSDGrammarSet.h"
#include "platform/XML/Characters.h"
#include "platform/XML/Parsers.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <set>
#include <string_view>

namespace Kiv::XML {
namespace {

using Utilities::StringHelper;
using xercesc::DOMElement;
using XMLUtils::requireXMLString;

constexpr const wchar_t* schemaNamespace = L"http://www.w3.org/2001/XMLSchema";
constexpr const wchar_t* instanceNamespace = L"http://www.w3.org/2001/XMLSchema-instance";
/// Where the declarations of namespaces lie.
constexpr const XMLCh* xmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

using ConfinedXML::isDocumentCharacter;

/// A document that held such a character could not be written, and its writer would not say why.
void requireDocumentText(const wchar_t* name, const wchar_t* text)
{
    // Null stands for an element without text, as `openChild` passes it.
    if (!text)
        return;
    const std::wstring_view value(text);
    const auto refused = std::ranges::find_if_not(value, isDocumentCharacter);
    if (refused == value.end())
        return;
    std::wstring shown(value);
    std::ranges::replace_if(
        shown, [](wchar_t character) { return !isDocumentCharacter(character); }, L'?');
    // Sixteen places suffice: "U+", at most eight hexadecimal digits and the terminator make
    // eleven. Character 1 is shown as U+0001.
    wchar_t code[16];
    std::swprintf(code, std::size(code), L"U+%04X", static_cast<unsigned>(*refused));
    KIV_THROW(InvalidValue, L"The text of '" << name << L"' holds the character " << code
                                             << L", which an XML document cannot hold: '" << shown << L"'.");
}

[[noreturn]] void failOnSharedPrefix(const std::wstring& prefix)
{
    KIV_THROW(InvalidElement,
              L"XercesXMLSerializer received two schemas having different target namespaces but using same '"
                  << prefix << L"' prefix.");
}

} // namespace

class XercesXMLSerializer::Impl {
public:
    explicit Impl(const wchar_t* rootName) { openRoot(rootName, L"", nullptr); }

    Impl(const wchar_t* rootName, const XMLSchemaDescriptors& schemas) : m_grammars(std::in_place, schemas)
    {
        // The prefixes must be known before the root is opened, since `openRoot` asks for one. The
        // instance attribute comes last, because it is set on the open root.
        setUpNamespaces();
        const XSDGrammarSet::Element root = m_grammars->resolveRootElement(rootName);
        openRoot(rootName, root.namespaceURI, &root.declaredType);
        // The value is a pair of namespace and location with a space between, as XML Schema
        // defines this attribute. Only the grammar of the root is listed.
        setInstanceAttribute(L"schemaLocation",
                             root.namespaceURI + L" " + m_grammars->grammarOfRootElement(rootName).m_location);
    }

    DOMElement& currentElement() const { return *current().element; }

    void addKnownNamespace(const std::wstring& namespaceURI, const std::wstring& prefix)
    {
        // A prefix that is already known is refused, even for the same namespace. A namespace that
        // is known under another prefix keeps the first one, because `emplace` does not overwrite.
        for (const auto& [uri, knownPrefix] : m_availableNamespaces) {
            if (knownPrefix == prefix)
                failOnSharedPrefix(prefix);
        }
        m_availableNamespaces.emplace(namespaceURI, prefix);
    }

    // The push follows a successful append, so a name that is refused leaves the stack as it was.
    void openChild(const wchar_t* name) { m_nodeStack.push_back(appendChild(name, nullptr)); }

    void closeCurrent()
    {
        // The root may be popped too; from then on `current` throws for whatever needs an open
        // element.
        KIV_ENFORCE(!m_nodeStack.empty(), InvalidState, L"There is no open XML element to end.");
        m_nodeStack.pop_back();
    }

    /// An element with the type against which its children are resolved, which is null without schemas.
    struct Node {
        DOMElement* element;
        const XSDType* type;
    };

    Node appendChild(const wchar_t* name, const wchar_t* text)
    {
        if (!m_grammars)
            return {appendElement(L"", name, text), nullptr};
        // With schemas the type on the stack is not null, since the root and each opened child
        // bring theirs. The name is resolved before an element is created, so an unknown one
        // leaves the tree unchanged.
        const XSDGrammarSet::Element child = m_grammars->resolveChildElement(name, *current().type);
        return {appendElement(child.namespaceURI, name, text), &child.declaredType};
    }

    DOMElement* appendElement(const std::wstring& namespaceURI, const wchar_t* name, const wchar_t* text)
    {
        DOMElement& parent = currentElement();
        requireDocumentText(name, text);
        DOMElement* element = createElement(namespaceURI, name);
        // Null and empty text alike leave the element without a text node.
        if (text && *text)
            element->setTextContent(requireXMLString(text).get());
        // The element is created under its bare name and gets the prefix afterwards. DOM allows no
        // prefix on an element without a namespace.
        if (!namespaceURI.empty())
            element->setPrefix(requireXMLString(useNamespace(namespaceURI).c_str()).get());
        // Linking comes last, so a refused text or an unknown namespace throws before the element
        // is part of the tree.
        parent.appendChild(element);
        return element;
    }

    std::wstring childTypeName(const wchar_t* name) const
    {
        if (!m_grammars || m_nodeStack.empty())
            return {};
        // Unlike `appendChild`, this only asks: a name that is not declared gives an empty string
        // instead of an exception, even where a wildcard would admit it.
        const auto child = m_grammars->findChildElement(name, *current().type);
        return child ? child->declaredType.m_name : std::wstring();
    }

    void setNodeType(const wchar_t* typeName)
    {
        const XSDComplexType* nodeComplexType = m_grammars ? m_grammars->resolveComplexType(*current().type) : nullptr;
        KIV_ENFORCE(nodeComplexType != nullptr, InvalidElement, L"Cannot set type to the node of a non-complex type.");
        // Only a node whose declared type is abstract may be given another one. A second call is
        // judged by the type that the first has set, and so throws unless that one is abstract as
        // well.
        if (!nodeComplexType->m_abstract)
            KIV_THROW(InvalidElement, L"Cannot set node type to a non-abstract node.");

        const XSDComplexType* type = m_grammars->findDerivedType(typeName, *nodeComplexType);
        if (!type)
            KIV_THROW(NotFound, L"Couldn't find type definition for the type name '" << typeName
                                                                                     << L"' in the provided schemas.");
        // Later children are resolved against the derived type, so this call must come before any
        // child that only the derived type declares.
        m_nodeStack.back().type = type;
        // The prefix stands inside the attribute's value, where it means something only if it is
        // declared; `useNamespace` sees to that. Prefix "p" and type "T" give "p:T".
        setInstanceAttribute(L"type", useNamespace(type->m_namespace) + L":" + type->m_name);
    }

    void notify(ISerializer& serializer, const wchar_t* name) const
    {
        // A copy, because the listener may replace itself.
        if (const auto listener = m_listener)
            listener->nodeAdded(serializer, name);
    }

    const DOMDocument_ptr m_document = XMLManager::createDocument();
    std::shared_ptr<ISerializerListener> m_listener;

private:
    const Node& current() const
    {
        // The check matters because `back` on an empty vector is undefined.
        KIV_ENFORCE(!m_nodeStack.empty(), InvalidState, L"The root element of the XML document has been ended.");
        return m_nodeStack.back();
    }

    void setUpNamespaces()
    {
        // These two are entered first, so a schema for either namespace does not change its
        // prefix.
        m_availableNamespaces = {{schemaNamespace, L"xs"}, {instanceNamespace, L"xsi"}};
        std::set<std::wstring> prefixes;
        for (const auto& grammar : m_grammars->grammars()) {
            // Several grammars may share a namespace, and then the prefix of the first one holds.
            // Two grammars with different namespaces that both prefer "p" are refused, since one
            // prefix on the root cannot stand for both.
            const bool isNew = m_availableNamespaces.emplace(grammar->m_namespace, grammar->m_preferredPrefix).second;
            if (isNew && !prefixes.insert(grammar->m_preferredPrefix).second)
                failOnSharedPrefix(grammar->m_preferredPrefix);
        }
    }

    /// The element has a local name even without a namespace, so that `XMLUtils` finds it.
    DOMElement* createElement(const std::wstring& namespaceURI, const wchar_t* name) const
    {
        return m_document->createElementNS(requireXMLString(namespaceURI.c_str()).get(), requireXMLString(name).get());
    }

    void openRoot(const wchar_t* name, const std::wstring& namespaceURI, const XSDType* type)
    {
        DOMElement* root = createElement(namespaceURI, name);
        // The root must be in the document before `useNamespace` runs, because that writes the
        // declaration on the document element.
        m_document->appendChild(root);
        if (!namespaceURI.empty())
            root->setPrefix(requireXMLString(useNamespace(namespaceURI).c_str()).get());
        m_nodeStack.push_back({root, type});
    }

    /// The prefix of a namespace, which its first use declares on the root.
    const std::wstring& useNamespace(const std::wstring& namespaceURI)
    {
        const auto found = m_availableNamespaces.find(namespaceURI);
        if (found == m_availableNamespaces.end())
            KIV_THROW(InvalidElement, L"Failed to locate namespace '" << namespaceURI << L"' definition.");
        const std::wstring& prefix = found->second;
        // The insertion succeeds only once per namespace, so each is declared once, prefix "p" as
        // the attribute "xmlns:p". Schemas of which nothing is used leave no declaration.
        if (m_usedNamespaces.insert(namespaceURI).second) {
            m_document->getDocumentElement()->setAttributeNS(xmlnsNamespace,
                                                             requireXMLString((L"xmlns:" + prefix).c_str()).get(),
                                                             requireXMLString(namespaceURI.c_str()).get());
        }
        return prefix;
    }

    void setInstanceAttribute(const wchar_t* name, const std::wstring& value)
    {
        // Going through `useNamespace` also declares the instance namespace. The name "type"
        // becomes "xsi:type".
        const std::wstring qualifiedName = useNamespace(instanceNamespace) + L":" + name;
        currentElement().setAttributeNS(requireXMLString(instanceNamespace).get(),
                                        requireXMLString(qualifiedName.c_str()).get(),
                                        requireXMLString(value.c_str()).get());
    }

    // Empty for a serializer without schemas; the methods that need a type test this first.
    std::optional<XSDGrammarSet> m_grammars;
    std::map<std::wstring, std::wstring> m_availableNamespaces; ///< The prefix of each.
    // The namespaces already declared on the root.
    std::set<std::wstring> m_usedNamespaces;
    std::vector<Node> m_nodeStack; ///< The open elements, the root first.
};

XercesXMLSerializer::XercesXMLSerializer(const wchar_t* rootName) : m_impl(std::make_unique<Impl>(rootName)) {}

XercesXMLSerializer::XercesXMLSerializer(const wchar_t* rootName, const XMLSchemaDescriptors& schemas)
    : m_impl(std::make_unique<Impl>(rootName, schemas))
{
}

XercesXMLSerializer::~XercesXMLSerializer() = default;

DOMDocument_ptr XercesXMLSerializer::document() const
{
    return m_impl->m_document;
}

void XercesXMLSerializer::setListener(std::shared_ptr<ISerializerListener> listener)
{
    m_impl->m_listener = std::move(listener);
}

void XercesXMLSerializer::startNode(const wchar_t* name)
{
    m_impl->openChild(name);
    // The new node is already the current one here, so a listener that writes to the serializer
    // writes into it.
    m_impl->notify(*this, name);
}

void XercesXMLSerializer::endNode()
{
    m_impl->closeCurrent();
}

void XercesXMLSerializer::appendNode(const wchar_t* name, const wchar_t* value)
{
    m_impl->appendChild(name, value);
    // The leaf was not pushed, so for the listener the parent is still the current element.
    m_impl->notify(*this, name);
}

void XercesXMLSerializer::appendBinaryNode(const wchar_t* name, DataIO::BufferHolder data)
{
    appendBinaryNode(name, data.ptr(), data.size());
}

void XercesXMLSerializer::appendBinaryNode(const wchar_t* name, const unsigned char* data, std::size_t size)
{
    // Empty data needs no encoding, so it is written as an empty element whatever the declared
    // type is, and without schemas too.
    if (!data || size == 0)
        return appendNode(name, L"");

    // The type is empty without schemas and for a child that only a wildcard admits, so data with
    // content is refused there.
    const std::wstring type = resolveChildType(name);
    if (type == L"base64Binary")
        appendNode(name, StringHelper::encodeBase64(data, size).c_str());
    else if (type == L"hexBinary")
        appendNode(name, StringHelper::encodeHex(data, size).c_str());
    else
        KIV_THROW(ParseError,
                  L"Failed to serialize binary data to XML as element type '" << type << L"' is not supported.");
}

void XercesXMLSerializer::appendAttribute(const wchar_t* name, const wchar_t* value)
{
    requireDocumentText(name, value);
    // The attribute gets no namespace and is not looked up in the schemas. A second call with the
    // same name replaces the value.
    m_impl->currentElement().setAttribute(requireXMLString(name).get(), requireXMLString(value).get());
}

void XercesXMLSerializer::setTextValue(const wchar_t* text)
{
    DOMElement& element = m_impl->currentElement();
    // Setting the text content would remove all children. A text node counts as a child, so a
    // second call after a text that was not empty throws as well.
    if (element.hasChildNodes())
        KIV_THROW(InvalidElement, L"Cannot set text value to the node that has children.");
    requireDocumentText(XMLUtils::localName(element).c_str(), text);
    if (text && *text)
        element.setTextContent(requireXMLString(text).get());
}

void XercesXMLSerializer::setNodeType(const wchar_t* typeName)
{
    m_impl->setNodeType(typeName);
}

void XercesXMLSerializer::appendNode(const xercesc::DOMNode& node)
{
    // The copy is not pushed on the stack and the listener hears nothing of it. An ended root is
    // reported here, before anything is copied.
    DOMElement& parent = m_impl->currentElement();
    if (!ConfinedXML::parsers().appendCopy(*m_impl->m_document, parent, node)) {
        KIV_THROW(InvalidElement,
                  L"Failed to import DOM node '" << XMLUtils::fromXMLString(node.getNodeName()) << L"'.");
    }
}

void XercesXMLSerializer::addKnownNamespace(const wchar_t* namespaceURI, const wchar_t* prefix)
{
    m_impl->addKnownNamespace(namespaceURI, prefix);
}

DOMElement* XercesXMLSerializer::appendNodeImpl(const wchar_t* namespaceURI, const wchar_t* name, const wchar_t* text)
{
    // This goes past both the schemas and the listener. A namespace that neither a schema nor
    // `addKnownNamespace` has registered throws `InvalidElement`.
    return m_impl->appendElement(namespaceURI ? namespaceURI : L"", name, text);
}

std::wstring XercesXMLSerializer::resolveChildType(const wchar_t* name) const
{
    return m_impl->childTypeName(name);
}

} // namespace Kiv::XML
