#pragma once

#include "Kiv/XML/XMLForward.h"
#include "Library/TolqFeatureRegistry.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"

#include <vector>

namespace Vantrel::Utilities {

/// What one settings document sets, in the order in which it lists it.
struct SettingsDocument {
    ConfigValues config;
    std::vector<FeatureToggleSetting> featureToggles;
    std::vector<FrameworkToggleSetting> frameworkToggles;

    bool operator==(const SettingsDocument&) const = default;

    /// Reads the root element of a document that its schema has validated. An enumeration name that is not one
    /// throws `InvalidValue`, a missing value `ParseError`.
    static SettingsDocument read(const xercesc::DOMElement& root);
};

/// The default document of the source tree. The build checks it against its schema and turns it into these values,
/// so that a start-up with no other settings parses no XML.
const SettingsDocument& builtInDefaultSettings();

} // namespace Vantrel::Utilities
