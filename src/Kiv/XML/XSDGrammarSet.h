#pragma once

#include "Kiv/XML/XSDGrammar.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Kiv::XML {

/// The grammars of one kind of document, and the look-ups that go across them. Results live as long as the set.
class XSDGrammarSet {
public:
    /// Where an element name leads.
    struct Element {
        const std::wstring& namespaceURI;
        const XSDType& declaredType;
    };

    /// Each grammar is read once per process, and from then on is known by its location name alone.
    explicit XSDGrammarSet(const XMLSchemaDescriptors& schemas);

    const std::vector<std::shared_ptr<const XSDGrammar>>& grammars() const { return m_grammars; }

    /// The first grammar with a global element of that name; throws `ParseError` if there is none.
    const XSDGrammar& grammarOfRootElement(std::wstring_view name) const;
    /// That global element.
    Element resolveRootElement(std::wstring_view name) const;

    /// A child that the type or one of its bases declares.
    std::optional<Element> findChildElement(std::wstring_view name, const XSDType& parentType) const;
    /// Such a child, or a global element if the type has a wildcard; throws `ParseError` otherwise.
    Element resolveChildElement(std::wstring_view name, const XSDType& parentType) const;

    /// The definition behind a type name; null for a simple type and for one that no grammar defines.
    const XSDComplexType* resolveComplexType(const XSDType& type) const;
    /// The first type of that name that is `base` or derives from it; null if there is none.
    const XSDComplexType* findDerivedType(std::wstring_view name, const XSDComplexType& base) const;

private:
    const XSDComplexType* baseOf(const XSDComplexType& type) const;
    std::optional<Element> follow(const XSDElement& element, const std::wstring& declaringNamespace) const;

    std::vector<std::shared_ptr<const XSDGrammar>> m_grammars;
};

} // namespace Kiv::XML
