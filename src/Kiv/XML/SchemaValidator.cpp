/*
 * Validates documents against sets of schemas and keeps each compiled set for later calls. A key
 * made from the schemas' names and contents finds the set, whose own mutex then covers compiling
 * and validating. The map's mutex is held only for the lookup, so different sets can be used at
 * the same time.
 */
#include "Kiv/XML/SchemaValidator.h"

#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLString.h"
#include "platform/XML/Parsers.h"

#include <vector>

namespace Kiv::XML {
namespace {

/// A list of schemas in the parser's text, which it holds.
class SchemaList {
public:
    explicit SchemaList(const XMLSchemaDescriptors& schemas)
    {
        for (const XMLSchemaDescriptor& schema : schemas) {
            const XMLCh* location = schema.location ? hold(XMLUtils::requireXMLString(schema.location)) : nullptr;
            m_schemas.push_back(
                {location, hold(XMLUtils::requireXMLString(schema.targetNamespace)), schema.data, schema.size});
        }
    }

    std::span<const ConfinedXML::Schema> schemas() const { return m_schemas; }

private:
    // The returned pointer leads to the text, not to its owner, so it stays valid when the vector
    // grows and moves the owners.
    const XMLCh* hold(XMLUtils::XMLString_ptr text) { return m_texts.emplace_back(std::move(text)).get(); }

    std::vector<XMLUtils::XMLString_ptr> m_texts;
    std::vector<ConfinedXML::Schema> m_schemas;
};

// The zero after each part keeps "ab" and "c" apart from "a" and "bc". Order counts: the same
// schemas listed differently form another set.
std::string identityOf(const XMLSchemaDescriptors& schemas)
{
    std::string identity;
    for (const XMLSchemaDescriptor& schema : schemas) {
        identity += Utilities::StringHelper::wstringToString(schema.targetNamespace) + '\0';
        identity += Utilities::StringHelper::wstringToString(schema.location) + '\0';
        identity.append(reinterpret_cast<const char*>(schema.data), schema.size) += '\0';
    }
    return identity;
}

} // namespace

struct SchemaValidator::SchemaSet {
    /// Held for a whole validation: the parser completes a compiled schema as it uses it, without a lock.
    std::mutex mutex;
    std::unique_ptr<ConfinedXML::CompiledSchemas> compiled;
};

// Defined here because destroying the map needs the complete `SchemaSet`, which the header only
// declares.
SchemaValidator::SchemaValidator() = default;
SchemaValidator::~SchemaValidator() = default;

void SchemaValidator::validate(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas,
                               xercesc::ErrorHandler& handler)
{
    SchemaSet& set = schemaSet(schemas);
    const SchemaList list(schemas);
    const ConfinedXML::Parsers& parsers = ConfinedXML::parsers();
    const std::lock_guard lock(set.mutex);
    // If compiling yields nothing, the document is not validated and the next call compiles again,
    // reporting to its own handler.
    if (!set.compiled)
        set.compiled = parsers.compile(list.schemas(), handler);
    if (set.compiled)
        parsers.validate(*set.compiled, list.schemas(), source, handler);
}

SchemaValidator::SchemaSet& SchemaValidator::schemaSet(const XMLSchemaDescriptors& schemas)
{
    std::string identity = identityOf(schemas);
    const std::lock_guard lock(m_mutex);
    std::unique_ptr<SchemaSet>& set = m_schemaSets[std::move(identity)];
    if (!set)
        set = std::make_unique<SchemaSet>();
    // The reference outlives the lock: entries are never removed, and a growing map does not move
    // the set.
    return *set;
}

} // namespace Kiv::XML
