#include "Kiv/XML/SchemaValidator.h"

#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLString.h"
#include "platform/XML/ConfinedParsers.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/validators/common/Grammar.hpp>

namespace Kiv::XML {
namespace {

using ConfinedXML::ConfinedSAXParser;

using xercesc::XMLUni;

/// Answers the location names of a list of schemas from memory, and nothing else.
class SchemaEntityResolver final : public xercesc::EntityResolver {
public:
    explicit SchemaEntityResolver(const XMLSchemaDescriptors& schemas) : m_schemas(schemas) {}

    xercesc::InputSource* resolveEntity(const XMLCh* /*publicId*/, const XMLCh* systemId) override
    {
        const std::wstring location = XMLUtils::fromXMLString(systemId);
        for (const XMLSchemaDescriptor& schema : m_schemas) {
            if (schema.location && location == schema.location)
                return new xercesc::MemBufInputSource(schema.data, schema.size, systemId);
        }
        return nullptr;
    }

private:
    const XMLSchemaDescriptors& m_schemas;
};

/// Passes reports on, and remembers whether one was an error.
class ErrorWitness final : public xercesc::ErrorHandler {
public:
    explicit ErrorWitness(xercesc::ErrorHandler& handler) : m_handler(handler) {}

    void warning(const xercesc::SAXParseException& report) override { m_handler.warning(report); }
    void error(const xercesc::SAXParseException& report) override
    {
        m_sawError = true;
        m_handler.error(report);
    }
    void fatalError(const xercesc::SAXParseException& report) override
    {
        m_sawError = true;
        m_handler.fatalError(report);
    }
    void resetErrors() override {}

    bool sawError() const { return m_sawError; }

private:
    xercesc::ErrorHandler& m_handler;
    bool m_sawError = false;
};

void setUpValidation(ConfinedSAXParser& parser, SchemaEntityResolver& resolver, xercesc::ErrorHandler& handler)
{
    parser.setEntityResolver(&resolver);
    parser.setErrorHandler(&handler);
    parser.setFeature(XMLUni::fgSAX2CoreValidation, true);
    parser.setFeature(XMLUni::fgXercesDynamic, false);
    parser.setFeature(XMLUni::fgXercesSchema, true);
    parser.setFeature(XMLUni::fgXercesValidationErrorAsFatal, true);
    parser.setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    // A document that brings a DTD of its own would otherwise be held against that, and not against the schemas.
    parser.setFeature(XMLUni::fgXercesSkipDTDValidation, true);
}

/// Null if a schema has errors.
std::unique_ptr<xercesc::XMLGrammarPool> compile(const XMLSchemaDescriptors& schemas, xercesc::ErrorHandler& handler)
{
    auto pool = std::make_unique<xercesc::XMLGrammarPoolImpl>();
    SchemaEntityResolver resolver(schemas);
    ErrorWitness witness(handler);
    ConfinedSAXParser parser(pool.get());
    setUpValidation(parser, resolver, witness);

    for (const XMLSchemaDescriptor& schema : schemas) {
        // A schema may have come in already, imported or included by an earlier one.
        const auto targetNamespace = XMLUtils::requireXMLString(schema.targetNamespace);
        if (targetNamespace[0] == 0 || parser.getGrammar(targetNamespace.get()))
            continue;
        const xercesc::MemBufInputSource text(schema.data, schema.size,
                                              XMLUtils::requireXMLString(schema.location).get());
        parser.loadGrammar(text, xercesc::Grammar::SchemaGrammarType, /*toCache*/ true);
        if (witness.sawError())
            return nullptr;
    }
    return pool;
}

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
    /// Held for a whole validation: Xerces completes a compiled schema as it uses it, without a lock.
    std::mutex mutex;
    std::unique_ptr<xercesc::XMLGrammarPool> pool;
};

SchemaValidator::SchemaValidator() = default;
SchemaValidator::~SchemaValidator() = default;

void SchemaValidator::validate(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas,
                               xercesc::ErrorHandler& handler)
{
    SchemaSet& set = schemaSet(schemas);
    const std::lock_guard lock(set.mutex);
    if (!set.pool)
        set.pool = compile(schemas, handler);
    if (!set.pool)
        return;

    // Unlocking drops the namespace names that documents have brought in, which would otherwise pile up.
    set.pool->unlockPool();
    set.pool->lockPool();

    SchemaEntityResolver resolver(schemas);
    ConfinedSAXParser parser(set.pool.get());
    setUpValidation(parser, resolver, handler);
    parser.parse(source);
}

SchemaValidator::SchemaSet& SchemaValidator::schemaSet(const XMLSchemaDescriptors& schemas)
{
    std::string identity = identityOf(schemas);
    const std::lock_guard lock(m_mutex);
    std::unique_ptr<SchemaSet>& set = m_schemaSets[std::move(identity)];
    if (!set)
        set = std::make_unique<SchemaSet>();
    return *set;
}

} // namespace Kiv::XML
