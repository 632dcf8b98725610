/*
 * Declares the factories that copy an identifier, a rational, a wide string or raw typed bytes
 * into a value component.
 */
#pragma once

#include "platform/Components/UzoPtr.h"

#include <Vantrel/Components/IUzoValue.h>

#include <string>

namespace Jovix::Uzo {

UzoPtr<IUzoValue> makeValue(const _uzoUID& value);
UzoPtr<IUzoValue> makeValue(const _uzoRational64& value);
UzoPtr<IUzoValue> makeValue(const std::wstring& value);
UzoPtr<IUzoValue> makeValue(const _uzoUID& typeId, const void* bytes, std::size_t byteCount);

} // namespace Jovix::Uzo
