/*
 * Converts between UTF-8 and wide text, and builds path and environment access on that. Two
 * functions handle a single code point and report failure; the string conversions loop over them
 * and put the replacement character where they fail. One `wchar_t` is taken to hold a whole code
 * point.
 */
#include "platform/MXF/Types/Platform.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace MXF::SDK::Platform {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

/// The least value that needs a sequence of 1, 2, 3 and 4 bytes.
constexpr char32_t firstOfLength[] = {0, 0x80, 0x800, 0x10000};

// Surrogates, 0xD800 to 0xDFFF, are no characters of their own, and UTF-8 may not encode them.
constexpr bool isScalarValue(char32_t value)
{
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

/// The number of characters before the first that is not ASCII.
template <class Character>
std::size_t leadingAscii(std::basic_string_view<Character> text)
{
    // The cast matters where `char` is signed: bytes from 0x80 up would be negative and pass for
    // ASCII.
    std::size_t count = 0;
    while (count < text.size() && static_cast<std::make_unsigned_t<Character>>(text[count]) < 0x80)
        ++count;
    return count;
}

} // namespace

std::optional<char32_t> takeCodePoint(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    // The lead byte goes before any check, so even a failure moves on by one byte and a caller's
    // loop must end.
    text.remove_prefix(1);
    // The leading one bits give the sequence length: 0xE2 is 11100010, hence 3. ASCII has none,
    // and exactly one marks a continuation byte, which cannot lead.
    const std::size_t length = std::countl_one(lead);
    if (length == 0)
        return lead;
    if (length == 1 || length > 4 || text.size() < length - 1)
        return std::nullopt;

    // The mask keeps the payload of the lead byte. For E2 82 AC the value grows from 2 to 0x82 to
    // 0x20AC.
    char32_t value = lead & (0x7F >> length);
    for (const unsigned char byte : text.substr(0, length - 1)) {
        if ((byte & 0xC0) != 0x80)
            return std::nullopt;
        value = value << 6 | (byte & 0x3F);
    }
    // Refuses overlong forms: C0 80 would decode to 0, which is below the 0x80 that two bytes
    // require.
    if (value < firstOfLength[length - 1] || !isScalarValue(value))
        return std::nullopt;
    text.remove_prefix(length - 1);
    return value;
}

bool appendUtf8(std::string& text, char32_t codePoint)
{
    if (!isScalarValue(codePoint))
        return false;
    // Stops at 0 at the latest, because no value is below the first table entry.
    int continuations = 3;
    while (codePoint < firstOfLength[continuations])
        --continuations;
    // The cast to `char` keeps the low byte of the mark: 0xC0, 0xE0 or 0xF0 for one, two or three
    // continuations. U+20AC has two, so its lead is 0xE0 | 2 = 0xE2.
    const unsigned leadMark = continuations == 0 ? 0 : 0xFF80u >> continuations;
    text += static_cast<char>(leadMark | codePoint >> 6 * continuations);
    while (continuations-- > 0)
        text += static_cast<char>(0x80 | (codePoint >> 6 * continuations & 0x3F));
    return true;
}

std::wstring stringToWstring(std::string_view text)
{
    // Most text is ASCII, which needs no decoding.
    const std::size_t ascii = leadingAscii(text);
    std::wstring wide(text.begin(), text.begin() + ascii);
    wide.reserve(text.size());
    text.remove_prefix(ascii);
    while (!text.empty())
        wide += static_cast<wchar_t>(takeCodePoint(text).value_or(replacementCharacter));
    return wide;
}

std::string wstringToString(std::wstring_view text)
{
    const std::size_t ascii = leadingAscii(text);
    std::string narrow(text.begin(), text.begin() + ascii);
    narrow.reserve(text.size());
    for (const wchar_t character : text.substr(ascii)) {
        if (!appendUtf8(narrow, static_cast<char32_t>(character)))
            appendUtf8(narrow, replacementCharacter);
    }
    return narrow;
}

std::filesystem::path pathOf(std::wstring_view path)
{
    return wstringToString(path);
}

std::wstring widePath(const std::filesystem::path& path)
{
    return stringToWstring(path.native());
}

bool getenv(const char* name, std::wstring& value)
{
    // An unset variable leaves `value` untouched; one set to nothing gives true and an empty text.
    const char* text = std::getenv(name);
    if (text)
        value = stringToWstring(text);
    return text != nullptr;
}

} // namespace MXF::SDK::Platform
