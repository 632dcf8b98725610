/*
 * Rebuilds the process-wide settings in two layers: the built-in defaults, then either the global
 * file or a document that the client supplies. Each apply call resets the configuration and both
 * registries, and passes every layer as a SettingsDocument to loadSettings, the one place here
 * that fills the three stores. The second layer is parsed only after the defaults are in, so input
 * that fails to parse leaves them in force. Client input lets the exception out, whereas a failure
 * of the global file ends as a log entry.
 */
#include "Library/SettingsLoader.h"

#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Log.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Library/SettingsDocument.h"
#include "Library/TolqFeatureRegistry.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/Version.h"

namespace Vantrel::Utilities {
namespace {

using Kiv::XML::DOMDocument_ptr;
using Kiv::XML::XMLManager;

SettingsDocument read(const DOMDocument_ptr& iniDocument)
{
    KIV_ENFORCE(iniDocument.get() != nullptr, ParseError, L"Failed to load initialization XML.");
    const xercesc::DOMElement* root = Kiv::XML::XMLUtils::documentElement(*iniDocument);
    // A document without a root element yields an empty SettingsDocument, which names nothing and
    // so leaves the defaults as they are.
    return root ? SettingsDocument::read(*root) : SettingsDocument{};
}

SettingsDocument parseDocument(const void* document, std::size_t size)
{
    std::wstring failure;
    DOMDocument_ptr parsed = XMLManager::loadFromMemory(static_cast<const unsigned char*>(document), size,
                                                        SchemaHelper::kivConfigurationSchemaDescriptors(), &failure);
    if (!parsed)
        KIV_THROW(ParseError, L"Failed to load initialization XML. " << failure);
    return read(parsed);
}

SettingsDocument parseFile(const std::wstring& path)
{
    std::wstring failure;
    DOMDocument_ptr document =
        XMLManager::loadFromFile(path.c_str(), SchemaHelper::kivConfigurationSchemaDescriptors(), &failure);
    if (!document)
        KIV_THROW(ParseError, L"Failed to load initialization XML from '" << path << L"'. " << failure);
    return read(document);
}

} // namespace

SettingsLoader::SettingsLoader(std::wstring globalSettingsFolder)
    : m_globalSettingsFolder(std::move(globalSettingsFolder))
{
}

void SettingsLoader::applyGlobalFile() const
{
    restoreDefaults();
    loadGlobalSettings();
}

void SettingsLoader::applyClientDocument(const void* document, std::size_t size) const
{
    // Refused before the settings change, as the host's mistake.
    KIV_REQUIRE(document != nullptr || size == 0, InvalidValue,
                L"A settings document of " << size << L" bytes was given without its bytes.");
    restoreDefaults();
    loadSettings(parseDocument(document, size), L"client settings");
}

void SettingsLoader::applyClientFile(const std::wstring& path) const
{
    restoreDefaults();
    loadSettings(parseFile(path), L"client settings");
}

// The stores are emptied before the defaults go in because loading changes only what a document
// names: a configuration value that an earlier client document set and the defaults do not mention
// would otherwise survive.
void SettingsLoader::restoreDefaults() const
{
    Config::instance().clear();
    FeatureRegistry::instance().clear();
    TolqFeatureRegistry::reset();
    loadDefaultSettings();
}

void SettingsLoader::loadDefaultSettings() const
{
    loadSettings(builtInDefaultSettings(), L"default settings");
}

void SettingsLoader::loadGlobalSettings() const
{
    const std::wstring path = m_globalSettingsFolder + L"VantrelConfig.xml";
    if (!Kiv::DataIO::FileIO::exists(path)) {
        VANTREL_LOG_INFO(L"Not loading feature toggles. Vantrel config file was not found at: " << path << L".");
        return;
    }
    // Covers loading as well as parsing. What loadSettings applied before a failure stays applied,
    // and an exception of another type passes through.
    try {
        loadSettings(parseFile(path), L"global settings");
    } catch (const Exceptions::BaseException& exception) {
        VANTREL_LOG_ERROR(L"Caught Vantrel exception on initializing from global config file: "
                          << path << L": " << exception.what() << L".");
    }
}

void SettingsLoader::loadSettings(const SettingsDocument& document, const wchar_t* sourceName) const
{
    VANTREL_LOG_INFO(L"Starting Vantrel, version: " << libraryVersion());
    VANTREL_LOG_INFO(L"Vantrel starting initialize settings from " << sourceName << L".");
    // The three loads run without rollback: if the framework toggles throw, the configuration and
    // the feature toggles of this document are already in place.
    Config::instance().load(document.config);
    FeatureRegistry::instance().load(document.featureToggles);
    TolqFeatureRegistry::load(document.frameworkToggles, !m_hostOwnsFrameworkToggles);
    VANTREL_LOG_INFO(L"Vantrel initialize settings finished.");
}

} // namespace Vantrel::Utilities
