/*
 * Gives access to constant descriptor lists, one accessor for each kind of document, where the
 * first call loads the schemas and later calls return a reference to the same list, which the
 * caller must not free.
 */
#pragma once

#include "Kiv/XML/XMLSchemaDescriptor.h"

namespace Vantrel::Utilities {

/// The embedded schemas of each kind of document. Any thread may ask; the results live until the process ends.
class SchemaHelper {
public:
    SchemaHelper() = delete;

    static const Kiv::XML::XMLSchemaDescriptors& assetInfoSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& essenceInfoSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& mediaAssetDescriptionSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& editListInfoSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& presetsAndOverridesSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& ozmfiClipRefSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& volumeInfoSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& kivConfigurationSchemaDescriptors();
    static const Kiv::XML::XMLSchemaDescriptors& simpleSequenceLocatorMapSchemaDescriptors();
    // Gives a single descriptor instead of a list, for callers that need just this schema; it is
    // kept as long as the lists are.
    static const Kiv::XML::XMLSchemaDescriptor& soapEnvelopeSchema();
    static const Kiv::XML::XMLSchemaDescriptors& dwsSchemaDescriptors();
};

} // namespace Vantrel::Utilities
