#include "Kiv/XML/XMLString.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"

#include <algorithm>

namespace Kiv::XML::XMLUtils {

using Utilities::StringHelper;

XMLString_ptr toXMLString(const wchar_t* text, std::size_t length)
{
    const auto units = StringHelper::wstringToUTF16({text, length ? length : StringHelper::cstring_length(text)});
    if (!units)
        return nullptr;
    XMLString_ptr result(new XMLCh[units->size() + 1]);
    std::copy_n(units->c_str(), units->size() + 1, result.get());
    return result;
}

XMLString_ptr toXMLString(const std::wstring& text)
{
    return toXMLString(text.c_str(), text.size());
}

XMLString_ptr requireXMLString(const wchar_t* text)
{
    XMLString_ptr result = toXMLString(text);
    KIV_ENFORCE(result != nullptr, InvalidValue, L"A text for an XML document holds a value that is no character.");
    return result;
}

std::wstring fromXMLString(const XMLCh* text)
{
    return text ? StringHelper::utf16ToWString(text) : std::wstring();
}

} // namespace Kiv::XML::XMLUtils
