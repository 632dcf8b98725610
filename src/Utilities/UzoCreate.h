#pragma once

#include "platform/Components/UzoPtr.h"

#include <Vantrel/Components/UzoTypes.h>

#include <iosfwd>
#include <string>

// Creating components of the process's factory and asking them for interfaces, with the library's failures.

namespace Vantrel::Utilities {

/// The code as a failure message writes it: lower-case hexadecimal of its 32 bits, without leading zeros.
std::wstring uzoResultHex(UzoResult result);

/// " (Error returned: 0x<code>)", which ends the message of every failed component call.
std::wstring uzoErrorSuffix(UzoResult result);

namespace Internal {

/// A null-terminated interface pointer; throws `ObjectCreationError` when the factory refuses, and the integer
/// `UzoResult_NullPointer` when there is no factory.
void* uzoCreateUntyped(const _uzoUID& componentId, const _uzoUID& interfaceId, const wchar_t* interfaceName);

/// A new component of the process's factory, as the interface.
template <class Interface>
UzoPtr<Interface> uzoCreate(const _uzoUID& componentId, const _uzoUID& interfaceId, const wchar_t* interfaceName)
{
    return UzoPtr<Interface>::adopt(static_cast<Interface*>(uzoCreateUntyped(componentId, interfaceId, interfaceName)));
}

} // namespace Internal

/// Null when the object is null or lacks the interface; throws `InvalidState` for any other failure of the query.
/// `interfaceName` may be null.
void* uzoTryCastUntyped(IUzoUnknown* object, const _uzoUID& interfaceId, const wchar_t* interfaceName);

template <class Interface>
void uzoTryCast(UzoPtr<Interface>& result, IUzoUnknown* object, const _uzoUID& interfaceId,
                const wchar_t* interfaceName)
{
    result = UzoPtr<Interface>::adopt(static_cast<Interface*>(uzoTryCastUntyped(object, interfaceId, interfaceName)));
}

template <class Interface>
UzoPtr<Interface> uzoTryCast(IUzoUnknown* object, const wchar_t* interfaceName)
{
    UzoPtr<Interface> result;
    uzoTryCast(result, object, Interface::iid, interfaceName);
    return result;
}

/// The identifier as the MXF layer writes a UUID.
std::wstring uzoUidText(const _uzoUID& uid);

} // namespace Vantrel::Utilities

std::wostream& operator<<(std::wostream& stream, const _uzoUID& uid);
