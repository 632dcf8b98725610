// The conversions between encodings of StringHelper. They use neither the locale, which is "C" in most hosts and
// knows only ASCII, nor std::wstring_convert, which lets surrogates and truncated sequences through.

#include "Kiv/Utilities/StringHelper.h"

#include "platform/MXF/Types/Platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace Kiv::Utilities {

namespace {

// UTF-16 reserves this range for the halves of pairs: high halves lie below 0xdc00, low halves
// from there on.
constexpr char32_t firstHighSurrogate = 0xd800;
constexpr char32_t firstLowSurrogate = 0xdc00;
constexpr char32_t lastSurrogate = 0xdfff;
constexpr char32_t firstSupplementary = 0x10000;
constexpr char32_t lastCodePoint = 0x10ffff;

// Where `wchar_t` is signed, a negative one arrives here as a huge value and fails the first test.
bool isCharacter(char32_t value)
{
    return value <= lastCodePoint && (value < firstHighSurrogate || value > lastSurrogate);
}

std::optional<std::string> encodeUTF8(const wchar_t* text)
{
    const std::wstring_view wide = text ? std::wstring_view(text) : std::wstring_view();
    // Most text is ASCII, which is copied as it stands rather than a character at a time.
    const auto notAscii = std::find_if(wide.begin(), wide.end(), [](wchar_t character) {
        // Without the cast, a negative value of a signed `wchar_t` would pass for ASCII.
        return static_cast<std::make_unsigned_t<wchar_t>>(character) >= 0x80;
    });
    std::string encoded(wide.begin(), notAscii);
    for (auto character = notAscii; character != wide.end(); ++character) {
        // One character that cannot be encoded refuses the whole text; the part already encoded is
        // dropped.
        if (!MXF::SDK::Platform::appendUtf8(encoded, *character))
            return std::nullopt;
    }
    return encoded;
}

std::optional<std::wstring> decodeUTF8(std::string_view text)
{
    std::wstring decoded;
    // Each character takes at least one byte of UTF-8, so this is enough for the whole result.
    decoded.reserve(text.size());
    while (!text.empty()) {
        // The call has to move the view past what it read, since nothing else ends the loop.
        const std::optional<char32_t> character = MXF::SDK::Platform::takeCodePoint(text);
        if (!character)
            return std::nullopt;
        decoded += static_cast<wchar_t>(*character);
    }
    return decoded;
}

} // namespace

std::string StringHelper::wstringToString(const std::wstring& text)
{
    return wstringToString(text.c_str());
}

std::string StringHelper::wstringToString(const wchar_t* text, std::size_t)
{
    // Text that cannot be encoded gives an empty string here, whereas `wcstringToUTF8` throws for
    // it.
    return encodeUTF8(text).value_or("");
}

std::wstring StringHelper::stringToWstring(const std::string& text)
{
    return stringToWstring(text.c_str(), text.size());
}

std::wstring StringHelper::stringToWstring(const char* text, std::size_t length)
{
    if (!text)
        return {};
    // `npos` stands for zero-terminated text. Any other length is an upper bound, as `strnlen`
    // also stops at an earlier zero.
    const std::size_t used = length == std::string::npos ? std::strlen(text) : strnlen(text, length);
    return decodeUTF8({text, used}).value_or(L"");
}

std::string StringHelper::wcstringToUTF8(const wchar_t* text)
{
    if (auto encoded = encodeUTF8(text))
        return std::move(*encoded);
    throw std::range_error("wstring_convert: to_bytes error");
}

std::wstring StringHelper::utf8ToWString(const char* text)
{
    if (auto decoded = decodeUTF8(text ? text : ""))
        return std::move(*decoded);
    throw std::range_error("wstring_convert: from_bytes error");
}

std::string StringHelper::toUTF8Lossy(std::wstring_view text)
{
    return MXF::SDK::Platform::wstringToString(text);
}

std::wstring StringHelper::fromUTF8Lossy(std::string_view text)
{
    return MXF::SDK::Platform::stringToWstring(text);
}

std::optional<std::u16string> StringHelper::wstringToUTF16(std::wstring_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const char32_t value : text) {
        if (!isCharacter(value))
            return std::nullopt;
        if (value < firstSupplementary) {
            units += static_cast<char16_t>(value);
        } else {
            // The offset above 0x10000 has twenty bits, ten for each half. For 0x1f600 it is
            // 0xf600: the upper bits 0x3d give 0xd83d, the lower bits 0x200 give 0xde00. The low
            // half can mask the value itself, because subtracting 0x10000 leaves the lower ten
            // bits alone.
            units += static_cast<char16_t>(firstHighSurrogate + ((value - firstSupplementary) >> 10));
            units += static_cast<char16_t>(firstLowSurrogate + (value & 0x3ff));
        }
    }
    return units;
}

std::wstring StringHelper::utf16ToWString(std::u16string_view text)
{
    std::wstring decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t value = text[i];
        // Zero is no low surrogate, so a high one at the very end stays unpaired and is refused
        // below.
        const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
        const bool isHigh = value >= firstHighSurrogate && value < firstLowSurrogate;
        if (isHigh && next >= firstLowSurrogate && next <= lastSurrogate) {
            // The reverse of the split above: 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 =
            // 0x1f600. The extra increment then skips the low half.
            value = firstSupplementary + ((value - firstHighSurrogate) << 10) + (next - firstLowSurrogate);
            ++i;
        }
        // A surrogate without its partner empties the whole result, which then looks the same as
        // that of empty input.
        if (!isCharacter(value))
            return {};
        decoded += static_cast<wchar_t>(value);
    }
    return decoded;
}

} // namespace Kiv::Utilities
