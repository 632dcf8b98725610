#pragma once

#include "Kiv/ISerializer.h"
#include "Kiv/XML/XMLForward.h"
#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Kiv::XML {

/// Builds a DOM document from bare element names. Construct it, let an object `store` itself, take `document()`.
/// The order and number of elements are not checked here; that is the work of `XMLManager::validate`.
class XercesXMLSerializer : public ISerializer {
public:
    /// Writes elements without namespace, exactly as they are named.
    explicit XercesXMLSerializer(const wchar_t* rootName);
    /// Puts each element in the namespace of the schema type that declares it, and declares every namespace on the
    /// root. A name that the schemas do not allow in its place throws `ParseError`.
    XercesXMLSerializer(const wchar_t* rootName, const XMLSchemaDescriptors& schemas);
    ~XercesXMLSerializer() override;

    DOMDocument_ptr document() const;

    void setListener(std::shared_ptr<ISerializerListener> listener) override;
    void startNode(const wchar_t* name) override;
    void endNode() override;
    void appendNode(const wchar_t* name, const wchar_t* value) override;
    void appendBinaryNode(const wchar_t* name, DataIO::BufferHolder data) override;
    void appendBinaryNode(const wchar_t* name, const unsigned char* data, std::size_t size) override;
    void appendAttribute(const wchar_t* name, const wchar_t* value) override;
    void setTextValue(const wchar_t* text) override;
    void setNodeType(const wchar_t* typeName) override;

    /// Appends a deep copy of a node of another document, unchecked.
    void appendNode(const xercesc::DOMNode& node);

    /// Makes a namespace that no schema declares available to `appendNodeImpl`.
    void addKnownNamespace(const wchar_t* namespaceURI, const wchar_t* prefix);

    /// Appends a child in the given namespace (none if null or empty), unchecked. The document owns the result.
    xercesc::DOMElement* appendNodeImpl(const wchar_t* namespaceURI, const wchar_t* name, const wchar_t* text);

    /// The local name of the declared type of a child of the current element; empty if there is none.
    std::wstring resolveChildType(const wchar_t* name) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Kiv::XML
