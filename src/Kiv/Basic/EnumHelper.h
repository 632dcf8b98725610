#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <typeinfo>

namespace Kiv::Basic {

/// One value of an enumeration and the name under which documents, logs and messages show it.
template <typename E>
struct EnumEntry {
    E value;
    const wchar_t* name;
};

template <typename E>
using EnumTable = std::span<const EnumEntry<E>>;

/// The names of an enumeration. The enumeration's header declares the specialisation of `s_instance`; its source
/// defines it `constinit`, so that other load-time tables can read it.
template <typename E>
struct EnumToStringMap {
    static const EnumTable<E> s_instance;
};

namespace impl {

[[noreturn]] void throwUnknownEnumEntry(std::uint32_t value, const std::type_info& enumType);
[[noreturn]] void throwUnknownEnumString(std::wstring_view text, const std::type_info& enumType);

} // namespace impl

/// The two failures of the conversions below; both throw `InvalidValue`.
template <typename E>
struct EnumToStringInvalidValue {
    /// `text` names no value.
    [[noreturn]] static void invalid_value(std::wstring_view text) { impl::throwUnknownEnumString(text, typeid(E)); }

    /// `value` has no name.
    [[noreturn]] static void invalid_wstring(E value)
    {
        impl::throwUnknownEnumEntry(static_cast<std::uint32_t>(value), typeid(E));
    }
};

/// The name of `value`, in static storage.
template <typename E>
const wchar_t* enumToWString(E value)
{
    for (const EnumEntry<E>& entry : EnumToStringMap<E>::s_instance) {
        if (entry.value == value)
            return entry.name;
    }
    EnumToStringInvalidValue<E>::invalid_wstring(value);
}

/// The value whose name is exactly `text`, case and blanks included.
template <typename E>
E wstringToEnum(std::wstring_view text)
{
    for (const EnumEntry<E>& entry : EnumToStringMap<E>::s_instance) {
        if (entry.name == text)
            return entry.value;
    }
    EnumToStringInvalidValue<E>::invalid_value(text);
}

} // namespace Kiv::Basic
