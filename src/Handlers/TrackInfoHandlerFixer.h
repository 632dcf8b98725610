#pragma once

#include "Kiv/Text.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

/// Applies one rule to one field of a track. A value that breaks the rule is replaced; with `checkOnly` it is left
/// alone and `InvalidFormat` is thrown.
namespace Vantrel::TrackInfoHandlerFixer {

namespace Private {

[[noreturn]] void failCondition(std::string_view fieldName, const std::wstring& value, std::string_view condition);
[[noreturn]] void failExpectation(std::string_view fieldName, const std::wstring& value, const std::wstring& expected);
void logFix(std::string_view fieldName, const std::wstring& oldValue, const std::wstring& newValue);
std::string expectedValueCondition(const std::wstring& expected);

template <class T>
std::wstring valueText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? L"true" : L"false";
    else if constexpr (std::is_integral_v<T>)
        return std::to_wstring(value);
    else if constexpr (std::is_same_v<T, MXF::SDK::Types::UniversalLabel>)
        return value.toString();
    else
        return KIV_TEXT(value);
}

template <class T>
std::wstring valueText(const std::optional<T>& value)
{
    return value ? valueText(*value) : L"<nullptr>";
}

/// The rule that an optional field equals `expected`, in presence and value. A fix is always logged.
template <class T>
void fixOrCheckPointerValue(const std::type_identity_t<std::optional<T>>& expected, std::optional<T>& field,
                            std::string_view fieldName, bool checkOnly)
{
    if (field == expected)
        return;
    if (checkOnly)
        failExpectation(fieldName, valueText(field), valueText(expected));
    logFix(fieldName, valueText(field), valueText(expected));
    field = expected;
}

} // namespace Private

/// For a rule that the caller has evaluated; `condition` states it for the message.
template <class T>
void fixOrCheck(bool valueIsValid, T& field, const std::type_identity_t<T>& newValue, std::string_view fieldName,
                std::string_view condition, bool checkOnly, bool logFix)
{
    if (valueIsValid)
        return;
    if (checkOnly)
        Private::failCondition(fieldName, Private::valueText(field), condition);
    if (logFix)
        Private::logFix(fieldName, Private::valueText(field), Private::valueText(newValue));
    field = newValue;
}

/// The rule that the field equals `expected`. Replacing `unsetValue`, which no file gave, is not worth a warning.
template <class T>
void fixOrCheck(const std::type_identity_t<T>& expected, T& field, const std::type_identity_t<T>& unsetValue,
                std::string_view fieldName, bool checkOnly)
{
    if (field == expected)
        return;
    fixOrCheck(false, field, expected, fieldName, Private::expectedValueCondition(Private::valueText(expected)),
               checkOnly, field != unsetValue);
}

/// The rule that the field equals `expected`, with every fix logged.
template <class T>
void requireValue(T& field, const std::type_identity_t<T>& expected, std::string_view fieldName, bool checkOnly)
{
    fixOrCheck(expected, field, expected, fieldName, checkOnly);
}

/// The rule that an optional field is absent.
template <class T>
void requireAbsent(std::optional<T>& field, std::string_view fieldName, bool checkOnly)
{
    Private::fixOrCheckPointerValue(std::nullopt, field, fieldName, checkOnly);
}

} // namespace Vantrel::TrackInfoHandlerFixer
