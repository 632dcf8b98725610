#pragma once

#include "Kiv/XML/XMLForward.h"
#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Kiv::XML {

/// Validates documents, on any thread, and keeps each set of schemas that it has compiled for that.
class SchemaValidator {
public:
    SchemaValidator();
    ~SchemaValidator();

    /// Reports to the handler the first violation of the document, or else of the schemas themselves.
    void validate(const xercesc::InputSource& source, const XMLSchemaDescriptors& schemas,
                  xercesc::ErrorHandler& handler);

private:
    struct SchemaSet;

    SchemaSet& schemaSet(const XMLSchemaDescriptors& schemas);

    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<SchemaSet>> m_schemaSets; ///< By the locations and texts of the schemas.
};

} // namespace Kiv::XML
