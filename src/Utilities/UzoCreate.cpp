/*
 * Turns component creation and interface queries into either a pointer or an exception whose
 * message names the interface and gives the result code in hexadecimal. The two untyped functions
 * return a raw pointer that the header's templates adopt into a `UzoPtr`, so ownership is settled
 * there. Identifiers are printed in the MXF layer's UUID form, which the stream operator shares.
 */
#include "Utilities/UzoCreate.h"

#include "Kiv/Assert.h"
#include "Utilities/UzoUtils.h"

#include <ostream>
#include <sstream>

namespace Vantrel::Utilities {

std::wstring uzoResultHex(UzoResult result)
{
    std::wostringstream text;
    text << std::hex << static_cast<std::uint32_t>(result);
    return text.str();
}

std::wstring uzoErrorSuffix(UzoResult result)
{
    return L" (Error returned: 0x" + uzoResultHex(result) + L")";
}

void* Internal::uzoCreateUntyped(const _uzoUID& componentId, const _uzoUID& interfaceId, const wchar_t* interfaceName)
{
    const UzoPtr<IUzoComponentFactory> factory = uzoComponentFactory();
    void* object = nullptr;
    const UzoResult result = factory->CreateComponent(componentId, nullptr, interfaceId, &object);
    // Negative results are failures; zero and positive ones count as success.
    if (result < 0) {
        KIV_THROW(ObjectCreationError, L"Failed create " << interfaceName << L" object instance from Component ID '"
                                                         << uzoUidText(componentId) << L"'. Error returned: 0x"
                                                         << uzoResultHex(result) << L".");
    }
    return object;
}

void* uzoTryCastUntyped(IUzoUnknown* object, const _uzoUID& interfaceId, const wchar_t* interfaceName)
{
    if (!object)
        return nullptr;
    void* found = nullptr;
    const UzoResult result = object->QueryInterface(interfaceId, &found);
    if (result >= 0)
        return found;
    // A missing interface is an ordinary answer, so it gives null just as a null object does.
    if (result == UzoResult_NoInterface)
        return nullptr;
    // Without a name the message falls back to the identifier alone.
    const std::wstring what =
        interfaceName ? KIV_TEXT(interfaceName << L" (" << uzoUidText(interfaceId) << L")") : uzoUidText(interfaceId);
    KIV_THROW(InvalidState,
              L"Unexpected error when querying interface " << what << L": 0x" << uzoResultHex(result) << L".");
}

std::wstring uzoUidText(const _uzoUID& uid)
{
    return toMxfUuid(uid).toString();
}

} // namespace Vantrel::Utilities

std::wostream& operator<<(std::wostream& stream, const _uzoUID& uid)
{
    return stream << Vantrel::Utilities::uzoUidText(uid);
}
