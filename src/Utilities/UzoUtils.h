#pragma once

#include "platform/Components/UzoPtr.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/UUID.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <Vantrel/Components/IUzoComponentFactory.h>

#include <string>

// Conversions between the library's types and those of the component framework.

namespace Vantrel::Utilities {

using UzoUTF8String = std::basic_string<_uzoUTF8Char>;

/// Empty while the library is not started.
UzoPtr<IUzoComponentFactory> uzoComponentFactory();

/// The identifier that is written like the UUID.
_uzoUID toUzoUid(const MXF::SDK::Types::UUID& uuid);
MXF::SDK::Types::UUID toMxfUuid(const _uzoUID& uid);

/// The identifier that has the label's bytes in memory; unlike a UUID's, no field is swapped.
_uzoUID toUzoUid(const MXF::SDK::Types::UniversalLabel& label);

_uzoRational64 convertUzoRational(const MXF::SDK::Templates::Rational64& value);

/// Throws `InvalidValue` for a denominator of 0.
MXF::SDK::Templates::Rational64 convertUzoRational(const _uzoRational64& value);

std::wstring convertUzoUTF8String(const UzoUTF8String& text);
UzoUTF8String convertUzoUTF8String(const std::wstring& text);

} // namespace Vantrel::Utilities
