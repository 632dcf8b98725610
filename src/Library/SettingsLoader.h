#pragma once

#include <cstddef>
#include <string>

namespace Vantrel::Utilities {

struct SettingsDocument;

/// Fills the engine configuration and both toggle registries from settings documents. Each operation empties them,
/// applies the embedded default document and then one other, which changes only what it names.
class SettingsLoader {
public:
    /// The folder ends with a separator.
    explicit SettingsLoader(std::wstring globalSettingsFolder);

    /// A host that brings its own component framework owns the framework's toggles: documents are then only compared
    /// with them.
    void setHostOwnsFrameworkToggles(bool hostOwns) { m_hostOwnsFrameworkToggles = hostOwns; }

    /// A global file that is missing or invalid is only logged.
    void applyGlobalFile() const;

    /// A document that is missing or invalid throws `ParseError` and leaves the defaults. A null document of some
    /// bytes throws `InvalidValue` and changes nothing.
    void applyClientDocument(const void* document, std::size_t size) const;
    void applyClientFile(const std::wstring& path) const;

private:
    void restoreDefaults() const;
    void loadDefaultSettings() const;
    void loadGlobalSettings() const;
    void loadSettings(const SettingsDocument& document, const wchar_t* sourceName) const;

    const std::wstring m_globalSettingsFolder;
    bool m_hostOwnsFrameworkToggles = false;
};

} // namespace Vantrel::Utilities
