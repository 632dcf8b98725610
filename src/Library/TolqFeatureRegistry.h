#pragma once

#include <string>
#include <vector>

namespace Vantrel::Utilities {

/// One `TolqStaticToggle` or `TolqDynamicToggle` of a settings document.
struct FrameworkToggleSetting {
    bool isStatic = false;
    std::wstring name;
    bool active = false;
    bool operator==(const FrameworkToggleSetting&) const = default;
};

/// Brings the toggles that the settings address to plug-ins and codecs into the toggle framework. Settings are read
/// before the framework's manager exists, so values are recorded and pushed by `initUzo`.
/// Takes no lock. A manager that refuses an operation makes it throw `InvalidState`.
class TolqFeatureRegistry {
public:
    TolqFeatureRegistry() = delete;

    static void startup();
    static void shutdown();

    /// Makes the manager available and pushes what has been recorded. Needs the component factory.
    static void initUzo();

    /// Switches the dynamic toggles off; without a manager, forgets what has been recorded.
    static void reset();

    /// Applies the `TolqFeatureToggles` of a settings document or, without `setValues`, warns where the framework
    /// differs from them.
    static void load(const std::vector<FrameworkToggleSetting>& toggles, bool setValues);

    /// A toggle that the framework already has keeps its value, with a warning.
    static void setStaticToggle(const std::wstring& name, bool active);
    static void setDynamicToggle(const std::wstring& name, bool active);

    /// False for an unknown toggle, and for all while there is no manager.
    static bool getStaticToggle(const std::wstring& name);
    static bool getDynamicToggle(const std::wstring& name);
};

} // namespace Vantrel::Utilities
