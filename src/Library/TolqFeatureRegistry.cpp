/*
 * Carries toggle values from the settings into the Tolq framework, whose manager may become
 * reachable only after the settings have been read. The setters record each accepted value in one
 * process-wide Bridge and, if the manager can be reached, push it at once; otherwise initUzo
 * pushes the records later. Reads go to the manager itself, not to the records. The expected order
 * is startup, loading, initUzo and finally shutdown, which ends the framework only if startup
 * began it.
 */
#include "Library/TolqFeatureRegistry.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"
#include "platform/Components/Tolq.h"

#include <map>

namespace Vantrel::Utilities {
namespace {

using Kiv::Utilities::StringHelper;

constexpr char clientName[] = "Vantrel";

// State shared by all the static methods. The maps hold one value per name, so of several
// documents loaded before the manager exists, the last one decides: a dynamic toggle that is false
// in the defaults and true in the client's document is pushed once, as true.
struct Bridge {
    bool initializedByLibrary = false;
    std::map<std::string, bool> dynamicToggles;
    std::map<std::string, bool> staticToggles;
};

/// Never destroyed: a host may shut the library down from a static destructor of its own.
Bridge& bridge()
{
    static Bridge& instance = *new Bridge;
    return instance;
}

/// What reading differs in between static and dynamic toggles.
struct ToggleKind {
    const wchar_t* name;
    int (ITolqManager::*isRegistered)(const char*);
    UzoResult (ITolqManager::*get)(const char*, int*);
};

constexpr ToggleKind staticKind{L"static", &ITolqManager::IsStaticToggleRegistered, &ITolqManager::GetStaticToggle};
constexpr ToggleKind dynamicKind{L"dynamic", &ITolqManager::IsDynamicToggleRegistered, &ITolqManager::GetDynamicToggle};

// Looked up afresh on each call, so callers notice when the manager appears. Null means that there
// is no component factory yet or that it could not supply the manager.
UzoPtr<ITolqManager> queryManager()
{
    const auto factory = uzoComponentFactory();
    return factory ? Jovix::Uzo::createComponent<ITolqManager>(*factory, UzoCompID_TolqManager) : nullptr;
}

/// Start-up logs every toggle that the settings name, so the line is built by appending rather than through a stream.
void logToggle(const ToggleKind& kind, const std::string& name, bool active)
{
    VANTREL_LOG_TEXT(Kiv::Log::Level::Info, std::wstring(L"Vantrel has ")
                                                .append(active ? L"activated" : L"deactivated")
                                                .append(L" Tolq ")
                                                .append(kind.name)
                                                .append(L" feature: ")
                                                .append(StringHelper::fromUTF8Lossy(name))
                                                .append(L"."));
}

void pushStaticToggle(ITolqManager& manager, const std::string& name, bool active)
{
    if (manager.RegisterStaticToggle(name.c_str(), active, clientName) != UzoResult_OK)
        KIV_THROW(InvalidState, L"Failed to register static toggle '" << name << L"'.");
    logToggle(staticKind, name, active);
}

void pushDynamicToggle(ITolqManager& manager, const std::string& name, bool active)
{
    // Registering is for names that the manager does not know; a known one, from an earlier load
    // for instance, gets its value changed instead. Both paths log only after the manager has
    // accepted.
    if (manager.IsDynamicToggleRegistered(name.c_str()) != 1) {
        if (manager.RegisterDynamicToggle(name.c_str(), active, clientName) != UzoResult_OK)
            KIV_THROW(InvalidState, L"Failed to register dynamic toggle '" << name << L"'.");
    } else if (manager.SetDynamicToggle(name.c_str(), active) != UzoResult_OK) {
        KIV_THROW(InvalidState, L"Failed to set dynamic toggle value '" << name << L"'.");
    }
    logToggle(dynamicKind, name, active);
}

bool getToggle(const ToggleKind& kind, const std::wstring& wideName)
{
    const auto manager = queryManager();
    if (!manager)
        return false;

    const std::string name = StringHelper::wstringToString(wideName);
    int value = 0;
    // The manager is asked for a value only if the toggle is registered, so an unknown one keeps
    // the initial 0 and reads as off without an error. Only a failed read of a registered toggle
    // throws.
    if ((*manager.*kind.isRegistered)(name.c_str()) == 1 && (*manager.*kind.get)(name.c_str(), &value) != UzoResult_OK)
        KIV_THROW(InvalidState, L"Failed to get " << kind.name << L" toggle '" << name << L"'.");
    logToggle(kind, name, value == 1);
    return value == 1;
}

// A toggle that is unknown, or read without a manager, counts as inactive: expecting true then
// warns, expecting false stays silent.
void warnIfDifferent(const ToggleKind& kind, const std::wstring& name, bool expected)
{
    const bool current = getToggle(kind, name);
    if (current != expected)
        VANTREL_LOG_WARN(L"Vantrel has " << (current ? L"active" : L"inactive") << L" Tolq " << kind.name
                                         << L" feature '" << name
                                         << L"' which differs from the Vantrel default toggle state.");
}

} // namespace

void TolqFeatureRegistry::startup()
{
    // A framework that the host has already initialized is left alone, and the flag stays false so
    // that shutdown does not end it under the host.
    if (Tolq_IsInitialized())
        return;
    Tolq_Init("", true);
    bridge().initializedByLibrary = true;
}

void TolqFeatureRegistry::shutdown()
{
    if (bridge().initializedByLibrary)
        Tolq_Term();
    // Drops the records and the flag together, so a second shutdown does not terminate the
    // framework again and a later startup begins empty.
    bridge() = {};
}

void TolqFeatureRegistry::initUzo()
{
    if (Tolq_IsUzoInitialized())
        return;

    // The factory has to exist first, since both Tolq_InitUzo and the manager lookup depend on it.
    const auto componentFactory = uzoComponentFactory();
    KIV_ENFORCE(!componentFactory.isNull(), InvalidState, L"UzoComponentFactory is not registered.");
    Tolq_InitUzo(componentFactory.inArg());

    const auto tolqManager = queryManager();
    KIV_ENFORCE(!tolqManager.isNull(), InvalidState, L"Tolq_InitUzo has not registered ITolqManager component.");
    for (const auto& [name, active] : bridge().staticToggles)
        pushStaticToggle(*tolqManager, name, active);
    for (const auto& [name, active] : bridge().dynamicToggles)
        pushDynamicToggle(*tolqManager, name, active);
}

void TolqFeatureRegistry::reset()
{
    const auto manager = queryManager();
    if (!manager) {
        bridge().staticToggles.clear();
        bridge().dynamicToggles.clear();
        return;
    }
    // With a manager, only the dynamic toggles recorded here are switched off; static ones keep
    // their values. The record is set to false along with the framework so that the two agree.
    for (auto& [name, active] : bridge().dynamicToggles) {
        if (manager->IsDynamicToggleRegistered(name.c_str()) == 1) {
            active = false;
            manager->SetDynamicToggle(name.c_str(), false);
        }
    }
}

void TolqFeatureRegistry::load(const std::vector<FrameworkToggleSetting>& toggles, bool setValues)
{
    for (const auto& [isStatic, name, active] : toggles) {
        if (!setValues)
            warnIfDifferent(isStatic ? staticKind : dynamicKind, name, active);
        else if (isStatic)
            setStaticToggle(name, active);
        else
            setDynamicToggle(name, active);
    }
}

void TolqFeatureRegistry::setStaticToggle(const std::wstring& wideName, bool active)
{
    const std::string name = StringHelper::wstringToString(wideName);
    // Checked before recording: a value that is ignored must not enter the records, or initUzo
    // would try to register a toggle that exists already.
    if (Tolq_IsToggleRegistered(name.c_str())) {
        VANTREL_LOG_WARN(L"Tolq static toggle '" << name << L"' has already been registered to have default value '"
                                                 << int{Tolq_GetToggle(name.c_str())}
                                                 << L"'. New value will be ignored.");
        return;
    }
    bridge().staticToggles[name] = active;
    if (const auto manager = queryManager())
        pushStaticToggle(*manager, name, active);
}

void TolqFeatureRegistry::setDynamicToggle(const std::wstring& wideName, bool active)
{
    const std::string name = StringHelper::wstringToString(wideName);
    // Recorded even when a manager is present, because reset finds the toggles to switch off
    // through these records.
    bridge().dynamicToggles[name] = active;
    if (const auto manager = queryManager())
        pushDynamicToggle(*manager, name, active);
}

bool TolqFeatureRegistry::getStaticToggle(const std::wstring& name)
{
    return getToggle(staticKind, name);
}

bool TolqFeatureRegistry::getDynamicToggle(const std::wstring& name)
{
    return getToggle(dynamicKind, name);
}

} // namespace Vantrel::Utilities
