#pragma once

#include <Vantrel/IFeatureRegistry.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::Utilities {

/// One `FeatureToggle` of a settings document.
struct FeatureToggleSetting {
    std::wstring name;
    bool active = false;
    bool operator==(const FeatureToggleSetting&) const = default;
};

/// The library's feature toggles, and a cache of objects whose construction depends on them.
class FeatureRegistry final : public IFeatureRegistry {
public:
    static FeatureRegistry& instance();

    bool isFeatureActive(std::wstring_view name) const override;
    void setFeatureActive(std::wstring_view name, bool active) override;

    /// Deactivates every toggle.
    void clear();

    /// Applies the `FeatureToggles` of a settings document, in their order.
    void load(const std::vector<FeatureToggleSetting>& toggles);

    /// The item that `factory` made for `key`; made anew after any toggle has changed.
    /// Throws `std::bad_any_cast` if the key holds another type.
    template <class T, class Factory>
    std::shared_ptr<T> cachedItem(const void* key, Factory&& factory)
    {
        return std::any_cast<std::shared_ptr<T>>(
            cachedItemInternal(key, [&] { return std::any(std::shared_ptr<T>(factory())); }));
    }

    /// The factory runs with the registry locked; it may read toggles.
    std::any cachedItemInternal(const void* key, const std::function<std::any()>& factory);

private:
    FeatureRegistry();
    ~FeatureRegistry();

    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Short for asking the one registry.
inline bool isFeatureActive(std::wstring_view name)
{
    return FeatureRegistry::instance().isFeatureActive(name);
}

} // namespace Vantrel::Utilities
