#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

#include <cstddef>

inline constexpr _uzoUID IID_IUzoComponentFactory = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F101");
inline constexpr _uzoUID IID_IUzoSingletonManager = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F102");
inline constexpr _uzoUID IID_IUzoEnumerator = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F103");
inline constexpr _uzoUID IID_IUzoDefinition = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F104");

/// A `_uzoUID`.
inline constexpr _uzoUID UzoTypeID_UID = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F201");
/// Wide characters, with their terminator.
inline constexpr _uzoUID UzoTypeID_UnicodeString = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F202");
/// A `_uzoRational64`.
inline constexpr _uzoUID UzoTypeID_Rational64 = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F203");

inline constexpr _uzoUID UzoATTR_Definition_UID = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F301");
inline constexpr _uzoUID UzoATTR_Definition_Name = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F302");

/// Describes one component class by attributes. An unknown attribute gives `UzoResult_NotFound`.
class VANTREL_API IUzoDefinition : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoDefinition;

    virtual UzoResult GetAttributeInfo(const _uzoUID& attribute, _uzoUID* typeId, std::size_t* byteCount) = 0;
    virtual UzoResult CopyAttribute(const _uzoUID& attribute, const _uzoUID& typeId, std::size_t byteCount,
                                    void* value) = 0;
};

/// Walks once over a list of components, on one thread.
class VANTREL_API IUzoEnumerator : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoEnumerator;

    /// Stores the next `count` components, each with one reference; `UzoResult_NotFound` when fewer are left.
    virtual UzoResult Next(std::uint32_t count, const _uzoUID& interfaceId, void** objects) = 0;
};

/// Creates components by class, on any thread. The object that a host passes to `Vantrel::initialize` answers this
/// interface; its classes take precedence over the library's own.
class VANTREL_API IUzoComponentFactory : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoComponentFactory;

    /// An unknown class gives `UzoResult_NotFound`. Components are not aggregated: `outer` is null.
    virtual UzoResult CreateComponent(const _uzoUID& classId, IUzoUnknown* outer, const _uzoUID& interfaceId,
                                      void** object) = 0;

    /// The `IUzoDefinition`s of the classes of one component type, always in the same order.
    virtual UzoResult EnumerateDefinitions(const _uzoUID& componentType, IUzoEnumerator** definitions) = 0;
};

/// Hands out one shared component for each class, created on first request.
class VANTREL_API IUzoSingletonManager : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoSingletonManager;

    virtual UzoResult GetSingleton(const _uzoUID& classId, const _uzoUID& interfaceId, void** object) = 0;
};
