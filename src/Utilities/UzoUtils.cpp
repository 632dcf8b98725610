/*
 * Converts identifiers, rationals and strings between the MXF layer and the component framework,
 * and fetches the process's component factory. Both UUID conversions run through one field swap,
 * which is its own inverse and so serves either direction. Labels bypass it and keep their byte
 * order.
 */
#include "Utilities/UzoUtils.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "platform/Components/JovixHost.h"

#include <boost/endian/conversion.hpp>

#include <bit>

namespace Vantrel::Utilities {
namespace {

using Kiv::Utilities::StringHelper;
using MXF::SDK::Templates::Rational64;
using MXF::SDK::Types::UUID;

/// Between big-endian and host order, in either direction.
_uzoUID withFieldsSwapped(_uzoUID uid)
{
    // On a little-endian host the UUID bytes 00 11 22 33 become the number 0x00112233; the bytes
    // after these three fields stay as they are.
    boost::endian::big_to_native_inplace(uid.data1);
    boost::endian::big_to_native_inplace(uid.data2);
    boost::endian::big_to_native_inplace(uid.data3);
    return uid;
}

} // namespace

UzoPtr<IUzoComponentFactory> uzoComponentFactory()
{
    UzoPtr<IUzoComponentFactory> factory;
    Jovix::Uzo::CPIUzoUnknown::Factory::Acquire(factory.outArg());
    return factory;
}

_uzoUID toUzoUid(const UUID& uuid)
{
    return withFieldsSwapped(std::bit_cast<_uzoUID>(uuid.bytes()));
}

UUID toMxfUuid(const _uzoUID& uid)
{
    return UUID(std::bit_cast<UUID::Bytes>(withFieldsSwapped(uid)));
}

_uzoUID toUzoUid(const MXF::SDK::Types::UniversalLabel& label)
{
    return std::bit_cast<_uzoUID>(label.bytes());
}

_uzoRational64 convertUzoRational(const Rational64& value)
{
    return {value.numerator(), value.denominator()};
}

Rational64 convertUzoRational(const _uzoRational64& value)
{
    if (value.denominator == 0)
        KIV_THROW(InvalidValue, L"Denominator is zero");
    return Rational64(value.numerator, value.denominator);
}

std::wstring convertUzoUTF8String(const UzoUTF8String& text)
{
    return StringHelper::utf8ToWString(reinterpret_cast<const char*>(text.c_str()));
}

UzoUTF8String convertUzoUTF8String(const std::wstring& text)
{
    // Passed as a C string, so the text ends at its first null character.
    const std::string bytes = StringHelper::wcstringToUTF8(text.c_str());
    return {bytes.begin(), bytes.end()};
}

} // namespace Vantrel::Utilities
