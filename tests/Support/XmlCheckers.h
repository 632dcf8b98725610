#pragma once

#include "Kiv/XML/XMLSchemaDescriptor.h"

#include <string>

// Documents as xmllint sees them.

namespace TestSupport {

/// What xmllint holds against the document; empty if it is valid by the first of the schemas.
std::string schemaViolations(const std::string& xml, const Kiv::XML::XMLSchemaDescriptors& schemas);

/// The text of the first element at a path of local names, which may start at any depth: "PictureTrack/TrackID".
/// Empty if there is none.
std::string textAt(const std::string& xml, const std::string& path);

/// The string value of an XPath expression.
std::string xpathValue(const std::string& xml, const std::string& xpath);

} // namespace TestSupport
