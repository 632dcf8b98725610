#pragma once

#include "platform/Components/Component.h"

#include <Vantrel/Components/IUzoComponentFactory.h>

#include <functional>
#include <string>

namespace Jovix::Uzo {

/// A class of components that a factory can create.
struct ComponentClass {
    _uzoUID classId;
    std::wstring name;
    /// Called on any thread, without a lock of the factory. What it throws becomes a failure result.
    std::function<UzoPtr<IUzoUnknown>()> create;
    /// Groups the classes for `EnumerateDefinitions`.
    _uzoUID componentType{};
};

/// The class of the default-constructed components of `T`.
template <class T>
ComponentClass componentClass(const _uzoUID& classId, std::wstring name, const _uzoUID& componentType = {})
{
    return {classId, std::move(name), [] { return uzoQuery<IUzoUnknown>(makeComponent<T>()); }, componentType};
}

/// The side of a factory through which a layer adds its classes. Any thread may call it.
class IComponentRegistry : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F105");

    /// A class with the same identifier is replaced, in its place.
    virtual void registerClass(ComponentClass componentClass) = 0;

    /// Also lets go of the class's singleton.
    virtual void unregisterClass(const _uzoUID& classId) = 0;
};

/// A factory without classes that also answers `IComponentRegistry` and `IUzoSingletonManager`.
/// Every request goes first to `hostFactory`, if there is one.
UzoPtr<IUzoComponentFactory> createComponentFactory(UzoPtr<IUzoComponentFactory> hostFactory = nullptr);

/// A new component of the class; empty when it cannot be created or lacks the interface.
template <class Interface>
UzoPtr<Interface> createComponent(IUzoComponentFactory& factory, const _uzoUID& classId)
{
    UzoPtr<Interface> component;
    factory.CreateComponent(classId, nullptr, Interface::iid, component.outArgUntyped());
    return component;
}

} // namespace Jovix::Uzo
