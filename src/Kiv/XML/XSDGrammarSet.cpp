/*
 * Gathers the grammars named by a list of schema descriptors and answers look-ups of elements and
 * types across them. The grammars come from a locked pool shared by the whole process, while each
 * set keeps its own list in the order of the descriptors; where several grammars match, that order
 * decides. Element look-ups end in `follow`, which turns a declaration or a reference into a
 * namespace and a type. Type look-ups climb the chain of bases through `resolveComplexType` and
 * `baseOf`.
 */
#include "Kiv/XML/XSDGrammarSet.h"

#include "Kiv/Assert.h"

#include <algorithm>
#include <mutex>

namespace Kiv::XML {
namespace {

/// Every grammar that the process has read, by its location name.
class XSDGrammarPool {
public:
    static XSDGrammarPool& instance()
    {
        static XSDGrammarPool pool;
        return pool;
    }

    std::shared_ptr<const XSDGrammar> grammar(const XMLSchemaDescriptor& schema)
    {
        const std::wstring location = schema.location ? schema.location : L"";
        // The lock is held while a grammar is parsed, so two threads that ask for one location do
        // not parse it twice. If parsing throws, nothing is stored and the next call tries again.
        const std::lock_guard lock(m_mutex);
        auto found = m_grammars.find(location);
        if (found == m_grammars.end())
            found = m_grammars.emplace(location, std::make_shared<XSDGrammar>(XSDGrammar::parse(schema))).first;
        return found->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::wstring, std::shared_ptr<const XSDGrammar>> m_grammars;
};

[[noreturn]] void failToResolveRoot(std::wstring_view name)
{
    KIV_THROW(ParseError, L"Failed to resolve root element '" << name << L"' from the provided schemas.");
}

} // namespace

XSDGrammarSet::XSDGrammarSet(const XMLSchemaDescriptors& schemas)
{
    for (const XMLSchemaDescriptor& schema : schemas) {
        auto grammar = XSDGrammarPool::instance().grammar(schema);
        // The pool hands out one pointer per location, so comparing pointers is enough to keep a
        // schema that is listed twice only at its first place.
        if (std::find(m_grammars.begin(), m_grammars.end(), grammar) == m_grammars.end())
            m_grammars.push_back(std::move(grammar));
    }
}

const XSDGrammar& XSDGrammarSet::grammarOfRootElement(std::wstring_view name) const
{
    for (const auto& grammar : m_grammars) {
        if (grammar->findRootElement(name))
            return *grammar;
    }
    failToResolveRoot(name);
}

XSDGrammarSet::Element XSDGrammarSet::resolveRootElement(std::wstring_view name) const
{
    const XSDGrammar& grammar = grammarOfRootElement(name);
    // The dereference relies on `grammarOfRootElement`, which returns only a grammar that has this
    // element.
    const std::optional<Element> element = follow(*grammar.findRootElement(name), grammar.m_namespace);
    if (!element)
        failToResolveRoot(name);
    return {grammar.m_namespace, element->declaredType};
}

std::optional<XSDGrammarSet::Element> XSDGrammarSet::findChildElement(std::wstring_view name,
                                                                      const XSDType& parentType) const
{
    // The type itself comes before its bases, so its own declaration wins over an inherited one of
    // the same name. The first match ends the search, even if `follow` then finds no type for it.
    for (const XSDComplexType* type = resolveComplexType(parentType); type; type = baseOf(*type)) {
        if (const auto child = type->m_children.find(name); child != type->m_children.end())
            return follow(child->second, type->m_namespace);
    }
    return std::nullopt;
}

XSDGrammarSet::Element XSDGrammarSet::resolveChildElement(std::wstring_view name, const XSDType& parentType) const
{
    if (const std::optional<Element> child = findChildElement(name, parentType))
        return *child;
    // The wildcard is looked up like a child with a reserved name, so one declared in a base type
    // counts too.
    if (!findChildElement(XSDElement::wildcardName, parentType))
        KIV_THROW(ParseError, L"Failed to resolve element '" << name << L"' from the provided schemas.");
    return resolveRootElement(name);
}

const XSDComplexType* XSDGrammarSet::resolveComplexType(const XSDType& type) const
{
    if (const auto* complexType = dynamic_cast<const XSDComplexType*>(&type))
        return complexType;
    for (const auto& grammar : m_grammars) {
        if (grammar->m_namespace != type.m_namespace)
            continue;
        // The first grammar that declares the name decides; if it declares a simple type, the cast
        // gives null and the search stops.
        if (const XSDType* declared = grammar->findDeclaredType(type.m_name))
            return dynamic_cast<const XSDComplexType*>(declared);
    }
    return nullptr;
}

const XSDComplexType* XSDGrammarSet::findDerivedType(std::wstring_view name, const XSDComplexType& base) const
{
    for (const auto& grammar : m_grammars) {
        // The caller gives no namespace, so a type of that name which does not lead to `base` is
        // passed over and the next grammar is tried.
        const auto* candidate = dynamic_cast<const XSDComplexType*>(grammar->findDeclaredType(name));
        for (const XSDComplexType* type = candidate; type; type = baseOf(*type)) {
            if (type->m_name == base.m_name && type->m_namespace == base.m_namespace)
                return candidate;
        }
    }
    return nullptr;
}

const XSDComplexType* XSDGrammarSet::baseOf(const XSDComplexType& type) const
{
    // Null ends the climb, at the top of the chain as well as at a base that is not complex.
    return type.m_baseType ? resolveComplexType(*type.m_baseType) : nullptr;
}

/// A declaration is in the namespace of the type that holds it; a reference is in that of the element it names.
std::optional<XSDGrammarSet::Element> XSDGrammarSet::follow(const XSDElement& element,
                                                            const std::wstring& declaringNamespace) const
{
    if (element.m_type)
        return Element{declaringNamespace, *element.m_type};
    for (const auto& grammar : m_grammars) {
        if (grammar->m_namespace != element.m_refNamespace)
            continue;
        // A reference is followed for one step: the global element counts only if it carries a
        // type itself.
        if (const XSDElement* global = grammar->findRootElement(element.m_name); global && global->m_type)
            return Element{grammar->m_namespace, *global->m_type};
    }
    return std::nullopt;
}

} // namespace Kiv::XML
