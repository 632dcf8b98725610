/*
 * Parses mob ID text into a UMID32, and validates text by parsing it and dropping the result.
 */
#include "Model/Host/MobIDString.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelperExtension.h"

namespace Vantrel {

using Kiv::Utilities::StringHelper;
using MXF::SDK::Types::UMID32;

UMID32 Ozm::OzmUtilities::MobIDStringToUMID32(const wchar_t* text, std::size_t length)
{
    // With no length given, the text must be terminated. With 68 given, exactly that many
    // characters are read and no terminator is needed.
    if (length == 0)
        length = StringHelper::cstring_length(text);
    KIV_ENFORCE(length == 68, InvalidFormat, L"MobID string length shall be equal to 68.");
    return StringHelper::fromString<UMID32>(std::wstring(text, length));
}

void checkMobID(const wchar_t* text)
{
    if (text && *text)
        Ozm::OzmUtilities::MobIDStringToUMID32(text);
}

} // namespace Vantrel
