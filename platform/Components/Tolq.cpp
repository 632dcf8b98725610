/*
 * Keeps one table of named on/off toggles for the process and offers it both through the `Tolq_`
 * functions and as a component. Both routes end in the same `Framework`, which is touched only
 * under `g_mutex`. `Tolq_Init` has to come before registration, while lookups before it just find
 * nothing. `Tolq_InitUzo` additionally publishes the manager class in a registry, and `Tolq_Term`
 * undoes both by swapping in an empty state.
 */
#include "platform/Components/Tolq.h"

#include "platform/Components/ComponentFactory.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

using namespace Jovix::Uzo;

enum class Kind { Static, Dynamic };

struct Toggle {
    Kind kind;
    bool value;
};

struct Framework {
    bool initialized = false;
    std::string namePrefix;
    bool allowChanges = false;
    // The transparent `std::less<>` lets `find` compare a `const char*` directly, without building
    // a string for each lookup.
    std::map<std::string, Toggle, std::less<>> toggles;
    UzoPtr<IComponentRegistry> registry;
};

// Not recursive: a function that holds it must not call `findToggle` or another function here that
// locks it.
std::mutex g_mutex;

/// Never destroyed, like the session whose factory it refers to.
Framework& framework()
{
    static Framework& instance = *new Framework;
    return instance;
}

// Returns a copy, so the caller can read the result after the lock is gone, even if another thread
// ends the table meanwhile.
std::optional<Toggle> findToggle(const char* name)
{
    const std::lock_guard lock(g_mutex);
    const auto found = framework().toggles.find(name ? name : "");
    return found == framework().toggles.end() ? std::nullopt : std::optional(found->second);
}

UzoResult registerToggle(const char* name, Toggle toggle)
{
    const std::lock_guard lock(g_mutex);
    if (!framework().initialized)
        return UzoResult_Failed;
    // With the prefix "/App", "/App/Fast" is accepted and "/Other/Fast" is refused.
    if (!name || !std::string_view(name).starts_with(framework().namePrefix))
        return UzoResult_InvalidArgument;

    // `try_emplace` leaves an existing entry alone, so `stored` is either the new toggle or the
    // earlier one to compare with.
    const Toggle& stored = framework().toggles.try_emplace(name, toggle).first->second;
    // A static toggle registered as 1 accepts a second 1 but fails on 0. A dynamic one accepts
    // either, yet keeps its current value.
    const bool conflicts = stored.kind != toggle.kind || (toggle.kind == Kind::Static && stored.value != toggle.value);
    return conflicts ? UzoResult_Failed : UzoResult_OK;
}

bool isRegistered(const char* name, Kind kind)
{
    const auto toggle = findToggle(name);
    return toggle && toggle->kind == kind;
}

// A toggle of the other kind counts as not found, and `*value` is written only on success.
UzoResult getToggle(const char* name, Kind kind, int* value)
{
    if (!value)
        return UzoResult_InvalidArgument;
    const auto toggle = findToggle(name);
    if (!toggle || toggle->kind != kind)
        return UzoResult_NotFound;
    *value = toggle->value;
    return UzoResult_OK;
}

class TolqManager : public Implements<ITolqManager> {
public:
    UzoResult RegisterStaticToggle(const char* name, int value, const char*) override
    {
        // Non-zero values collapse to true, so a toggle registered with 5 reads back as 1.
        return registerToggle(name, {Kind::Static, value != 0});
    }

    UzoResult GetStaticToggle(const char* name, int* value) override { return getToggle(name, Kind::Static, value); }
    int IsStaticToggleRegistered(const char* name) override { return isRegistered(name, Kind::Static); }

    UzoResult RegisterDynamicToggle(const char* name, int value, const char*) override
    {
        return registerToggle(name, {Kind::Dynamic, value != 0});
    }

    UzoResult GetDynamicToggle(const char* name, int* value) override { return getToggle(name, Kind::Dynamic, value); }
    int IsDynamicToggleRegistered(const char* name) override { return isRegistered(name, Kind::Dynamic); }

    UzoResult SetDynamicToggle(const char* name, int value) override
    {
        const std::lock_guard lock(g_mutex);
        const auto found = framework().toggles.find(name ? name : "");
        // The name and kind are checked before `allowChanges`, so an unknown name gives
        // `UzoResult_NotFound` even when changes are barred.
        if (found == framework().toggles.end() || found->second.kind != Kind::Dynamic)
            return UzoResult_NotFound;
        if (!framework().allowChanges)
            return UzoResult_Failed;
        found->second.value = value != 0;
        return UzoResult_OK;
    }
};

} // namespace

bool Tolq_IsInitialized()
{
    const std::lock_guard lock(g_mutex);
    return framework().initialized;
}

void Tolq_Init(const char* namePrefix, bool allowChanges)
{
    const std::lock_guard lock(g_mutex);
    framework().initialized = true;
    framework().namePrefix = namePrefix ? namePrefix : "";
    framework().allowChanges = allowChanges;
}

void Tolq_Term()
{
    Framework ended;
    {
        const std::lock_guard lock(g_mutex);
        // The state leaves the table under the lock, but the registry is called after it is
        // released, so a call back into this table cannot deadlock.
        std::swap(ended, framework());
    }
    if (ended.registry)
        ended.registry->unregisterClass(UzoCompID_TolqManager);
}

bool Tolq_IsUzoInitialized()
{
    const std::lock_guard lock(g_mutex);
    return !framework().registry.isNull();
}

void Tolq_InitUzo(IUzoComponentFactory* factory)
{
    // A null factory, or one without `IComponentRegistry`, gives an empty pointer and leaves the
    // table unchanged.
    const auto registry = uzoQuery<IComponentRegistry>(factory);
    if (!registry)
        return;
    registry->registerClass(componentClass<TolqManager>(UzoCompID_TolqManager, L"Tolq manager"));

    const std::lock_guard lock(g_mutex);
    framework().registry = registry;
}

bool Tolq_IsToggleRegistered(const char* name)
{
    return findToggle(name).has_value();
}

bool Tolq_GetToggle(const char* name)
{
    // Toggles of both kinds are answered here.
    const auto toggle = findToggle(name);
    return toggle && toggle->value;
}
