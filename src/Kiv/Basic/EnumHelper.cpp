/*
 * Builds the messages for failed enum conversions in one place, so that the header's templates
 * need only pass the value or text and the type.
 */
#include "Kiv/Basic/EnumHelper.h"

#include "Kiv/Assert.h"

namespace Kiv::Basic::impl {

// The value arrives already cast to unsigned, so an entry of -1 is reported as 4294967295.
void throwUnknownEnumEntry(std::uint32_t value, const std::type_info& enumType)
{
    KIV_THROW(InvalidValue, L"Unknown enumeration entry '" << value << L"' received for enum '" << enumType.name()
                                                           << L"', cannot convert to string.");
}

void throwUnknownEnumString(std::wstring_view text, const std::type_info& enumType)
{
    KIV_THROW(InvalidValue, L"Unknown enumeration string '" << text << L"' received for enum '" << enumType.name()
                                                            << L"', cannot convert to enumeration entry.");
}

} // namespace Kiv::Basic::impl
