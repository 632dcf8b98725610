#pragma once

#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the serializer needs to know of a schema: which names each type admits as children, and of which type they
// are. Order, occurrence bounds, attributes and facets are not kept; `import` and `include` are not followed, and
// references to groups add nothing.

namespace Kiv::XML {

/// A type by its name. An object of just this class is a simple type, or refers to a type that is looked up in the
/// grammars only when it is used.
struct XSDType {
    XSDType(std::wstring namespaceURI, std::wstring name)
        : m_namespace(std::move(namespaceURI)), m_name(std::move(name))
    {
    }
    virtual ~XSDType() = default;

    std::wstring m_namespace;
    std::wstring m_name; ///< Empty for an anonymous type.
};

/// The declaration of an element, a reference to a global element, or a wildcard.
struct XSDElement {
    static constexpr std::wstring_view wildcardName = L"##any";

    std::wstring m_name;
    std::shared_ptr<const XSDType> m_type;      ///< Null for a reference.
    std::optional<std::wstring> m_refNamespace; ///< Only for a reference.
};

using XSDElements = std::map<std::wstring, XSDElement, std::less<>>;

/// A type that has child elements.
struct XSDComplexType : XSDType {
    using XSDType::XSDType;

    std::shared_ptr<const XSDType> m_baseType;
    XSDElements m_children; ///< Without those of the base type.
    bool m_abstract = false;
};

/// One schema. It holds nothing of the XML libraries, so it outlives their shut-down.
struct XSDGrammar {
    /// Throws if the schema is malformed or lies outside the subset that is understood.
    static XSDGrammar parse(const XMLSchemaDescriptor& schema);

    /// Null if there is none.
    const XSDType* findDeclaredType(std::wstring_view localName) const;
    const XSDElement* findRootElement(std::wstring_view localName) const;

    std::wstring m_namespace;
    std::wstring m_location;
    std::wstring m_preferredPrefix;
    std::map<std::wstring, std::shared_ptr<const XSDType>, std::less<>> m_types;
    XSDElements m_elements;
};

} // namespace Kiv::XML
