#pragma once

#include "Kiv/DataIO/BufferHolder.h"
#include "Kiv/Text.h"

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Kiv::Utilities {

/// Conversions between encodings, and between values and their text forms. Wide text is UTF-32, `char16_t` text
/// (that of the XML libraries) is UTF-16, and narrow text is UTF-8 whatever the process's locale.
/// The text forms of identifiers and versions are in StringHelperExtension.h.
class StringHelper {
public:
    /// Empty for a null pointer and for text that cannot be encoded.
    static std::string wstringToString(const std::wstring& text);
    /// Converts up to the terminator, whatever `length` says.
    static std::string wstringToString(const wchar_t* text, std::size_t length = std::string::npos);

    /// Empty for a null pointer and for malformed text.
    static std::wstring stringToWstring(const std::string& text);
    static std::wstring stringToWstring(const char* text, std::size_t length = std::string::npos);

    /// These throw `std::range_error` for what is not valid Unicode; a null pointer gives the empty text.
    static std::string wcstringToUTF8(const wchar_t* text);
    static std::wstring utf8ToWString(const char* text);

    /// These put U+FFFD for what is not valid Unicode: for text that people read, never for paths.
    static std::string toUTF8Lossy(std::wstring_view text);
    static std::wstring fromUTF8Lossy(std::string_view text);

    /// Nothing when the text holds a value that is no character.
    static std::optional<std::u16string> wstringToUTF16(std::wstring_view text);
    /// Empty when the text holds a lone surrogate.
    static std::wstring utf16ToWString(std::u16string_view text);

    template <class CharT>
    static std::size_t cstring_length(const CharT* text)
    {
        return text ? std::char_traits<CharT>::length(text) : 0;
    }

    /// Lower-case hexadecimal pairs, with `separator` between them unless it is 0. For `char` and `wchar_t`.
    template <class CharT = wchar_t>
    static std::basic_string<CharT> encodeHex(const unsigned char* data, std::size_t count, CharT separator = 0);

    /// RFC 4648, padded, without line breaks. For `char` and `wchar_t`.
    template <class CharT = wchar_t>
    static std::basic_string<CharT> encodeBase64(const unsigned char* data, std::size_t count);

    /// Skips any of `separators` where a pair would begin, ignores a single last character, and throws
    /// `InvalidFormat` for anything else that is no hexadecimal digit.
    template <class CharT>
    static DataIO::BufferHolder decodeHex(const CharT* text, std::size_t length,
                                          const std::type_identity_t<CharT>* separators = nullptr);

    /// The customisation points behind `toString` and `fromString`: one specialisation per value type.
    struct impl {
        template <class CharT, class T>
        struct toStringImpl;

        template <class CharT, class T>
        struct fromStringImpl;

        template <class CharT, class T>
        static std::basic_string<CharT> pointerToString(const T* value)
        {
            return value ? toString<CharT>(*value) : toString<CharT>(L"<nullptr>");
        }

        template <class CharT>
        static unsigned char hex_to_char(CharT digit);

        /// Every unit as one wide character of the same value.
        template <class CharT>
        static std::wstring widenUnits(const CharT* text, std::size_t length)
        {
            return std::wstring(text, text + length);
        }

        template <class Integer>
        static Integer parseInteger(const std::wstring& text);
    };

    /// Numbers in decimal, "true" and "false", rationals as "25/1", enumerations as their number, and smart pointers
    /// as their object or "<nullptr>".
    template <class CharT = wchar_t, class T>
    static std::basic_string<CharT> toString(const T& value)
    {
        return impl::toStringImpl<CharT, T>::convert(value);
    }

    /// Integers are read leniently, as stored documents expect: an empty text is 0, a number out of range is clamped
    /// and a negative one wraps in an unsigned type. Any other character, a blank too, throws `InvalidFormat`.
    template <class T, class CharT>
    static T fromString(const CharT* text)
    {
        return impl::fromStringImpl<CharT, T>::convert(text, cstring_length(text));
    }

    template <class T, class CharT>
    static T fromString(const std::basic_string<CharT>& text)
    {
        return impl::fromStringImpl<CharT, T>::convert(text.c_str(), text.size());
    }
};

/// A type whose text form needs no specialisation of its own.
template <class T>
concept HasPlainTextForm = std::is_arithmetic_v<T> || std::is_enum_v<T> ||
    std::is_convertible_v<const T&, std::wstring_view> || std::is_convertible_v<const T&, std::string_view> ||
    requires(T value)
{
    value.denominator();
};

template <HasPlainTextForm T>
struct StringHelper::impl::toStringImpl<wchar_t, T> {
    static std::wstring convert(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value ? L"true" : L"false";
        else if constexpr (std::is_same_v<T, std::string>)
            return stringToWstring(value);
        else if constexpr (std::is_enum_v<T>)
            return std::to_wstring(static_cast<std::underlying_type_t<T>>(value));
        else
            return KIV_TEXT(value);
    }
};

template <class T>
struct StringHelper::impl::toStringImpl<wchar_t, std::unique_ptr<T>> {
    static std::wstring convert(const std::unique_ptr<T>& value) { return pointerToString<wchar_t>(value.get()); }
};

template <class T>
struct StringHelper::impl::toStringImpl<wchar_t, std::shared_ptr<T>> {
    static std::wstring convert(const std::shared_ptr<T>& value) { return pointerToString<wchar_t>(value.get()); }
};

template <class T>
struct StringHelper::impl::toStringImpl<char, T> {
    static std::string convert(const T& value) { return wstringToString(toString<wchar_t>(value)); }
};

template <class CharT, std::integral Integer>
struct StringHelper::impl::fromStringImpl<CharT, Integer> {
    static Integer convert(const CharT* text, std::size_t length)
    {
        return parseInteger<Integer>(widenUnits(text, length));
    }
};

} // namespace Kiv::Utilities
