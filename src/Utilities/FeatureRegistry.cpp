#include "Utilities/FeatureRegistry.h"

#include "Kiv/Log.h"

#include <mutex>
#include <set>
#include <unordered_map>

namespace Vantrel::Utilities {
namespace {

using ItemCache = std::unordered_map<const void*, std::any>;

/// Start-up logs every toggle that the settings name, so the line is built by appending rather than through a stream.
void logToggle(std::wstring_view name, bool active)
{
    VANTREL_LOG_TEXT(Kiv::Log::Level::Info, std::wstring(L"Vantrel has ")
                                                .append(active ? L"activated" : L"deactivated")
                                                .append(L" feature: ")
                                                .append(name)
                                                .append(L"."));
}

} // namespace

struct FeatureRegistry::Impl {
    std::recursive_mutex mutex;
    std::set<std::wstring, std::less<>> activeNames;
    ItemCache cache;
};

FeatureRegistry::FeatureRegistry() : m_impl(std::make_unique<Impl>()) {}

FeatureRegistry::~FeatureRegistry() = default;

FeatureRegistry& FeatureRegistry::instance()
{
    static FeatureRegistry registry;
    return registry;
}

bool FeatureRegistry::isFeatureActive(std::wstring_view name) const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->activeNames.contains(name);
}

void FeatureRegistry::setFeatureActive(std::wstring_view name, bool active)
{
    const std::lock_guard lock(m_impl->mutex);
    const bool changed =
        active ? m_impl->activeNames.emplace(name).second : m_impl->activeNames.erase(std::wstring(name)) != 0;
    if (changed)
        m_impl->cache.clear();
    logToggle(name, active);
}

void FeatureRegistry::clear()
{
    const std::lock_guard lock(m_impl->mutex);
    if (m_impl->activeNames.empty())
        return;
    for (const std::wstring& name : m_impl->activeNames)
        logToggle(name, false);
    m_impl->activeNames.clear();
    m_impl->cache.clear();
}

void FeatureRegistry::load(const std::vector<FeatureToggleSetting>& toggles)
{
    for (const FeatureToggleSetting& toggle : toggles)
        setFeatureActive(toggle.name, toggle.active);
}

std::any FeatureRegistry::cachedItemInternal(const void* key, const std::function<std::any()>& factory)
{
    const std::lock_guard lock(m_impl->mutex);
    if (const auto cached = m_impl->cache.find(key); cached != m_impl->cache.end())
        return cached->second;
    return m_impl->cache.emplace(key, factory()).first->second;
}

} // namespace Vantrel::Utilities
