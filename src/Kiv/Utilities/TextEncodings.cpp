// The conversions between encodings of StringHelper. They use neither the locale, which is "C" in most hosts and
// knows only ASCII, nor std::wstring_convert, which lets surrogates and truncated sequences through.

#include "Kiv/Utilities/StringHelper.h"

#include <cstring>
#include <stdexcept>

namespace Kiv::Utilities {

namespace {

constexpr char32_t replacementCharacter = 0xfffd;
constexpr char32_t firstHighSurrogate = 0xd800;
constexpr char32_t firstLowSurrogate = 0xdc00;
constexpr char32_t lastSurrogate = 0xdfff;
constexpr char32_t firstSupplementary = 0x10000;
constexpr char32_t lastCodePoint = 0x10ffff;

/// The UTF-8 sequences of RFC 3629, indexed by the number of their continuation bytes.
struct SequenceForm {
    unsigned char leadBits;
    unsigned char leadMask;
    char32_t firstCodePoint;
};
constexpr SequenceForm sequenceForms[] = {
    {0x00, 0x80, 0}, {0xc0, 0xe0, 0x80}, {0xe0, 0xf0, 0x800}, {0xf0, 0xf8, firstSupplementary}};
constexpr std::size_t maxContinuationBytes = 3;

enum class OnInvalid { Fail, Replace };

bool isCharacter(char32_t value)
{
    return value <= lastCodePoint && (value < firstHighSurrogate || value > lastSurrogate);
}

void appendUTF8(std::string& text, char32_t character)
{
    std::size_t continuations = maxContinuationBytes;
    while (character < sequenceForms[continuations].firstCodePoint)
        --continuations;
    text += static_cast<char>(sequenceForms[continuations].leadBits | character >> 6 * continuations);
    while (continuations-- > 0)
        text += static_cast<char>(0x80 | (character >> 6 * continuations & 0x3f));
}

/// Takes one sequence off the front of a text that is not empty; of a malformed one, at least its first byte.
std::optional<char32_t> takeUTF8(std::string_view& text)
{
    const unsigned char lead = text.front();
    text.remove_prefix(1);

    std::size_t continuations = 0;
    while ((lead & sequenceForms[continuations].leadMask) != sequenceForms[continuations].leadBits) {
        if (++continuations > maxContinuationBytes)
            return std::nullopt;
    }
    const SequenceForm& form = sequenceForms[continuations];

    char32_t character = lead & ~form.leadMask;
    for (; continuations > 0; --continuations) {
        if (text.empty() || (text.front() & 0xc0) != 0x80)
            return std::nullopt;
        character = character << 6 | (text.front() & 0x3f);
        text.remove_prefix(1);
    }
    if (character < form.firstCodePoint || !isCharacter(character))
        return std::nullopt;
    return character;
}

std::optional<std::string> encodeUTF8(std::wstring_view text, OnInvalid onInvalid)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (const char32_t value : text) {
        if (!isCharacter(value) && onInvalid == OnInvalid::Fail)
            return std::nullopt;
        appendUTF8(encoded, isCharacter(value) ? value : replacementCharacter);
    }
    return encoded;
}

std::optional<std::wstring> decodeUTF8(std::string_view text, OnInvalid onInvalid)
{
    std::wstring decoded;
    decoded.reserve(text.size());
    while (!text.empty()) {
        const std::optional<char32_t> character = takeUTF8(text);
        if (!character && onInvalid == OnInvalid::Fail)
            return std::nullopt;
        decoded += static_cast<wchar_t>(character.value_or(replacementCharacter));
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
    return encodeUTF8(text ? text : L"", OnInvalid::Fail).value_or("");
}

std::wstring StringHelper::stringToWstring(const std::string& text)
{
    return stringToWstring(text.c_str(), text.size());
}

std::wstring StringHelper::stringToWstring(const char* text, std::size_t length)
{
    if (!text)
        return {};
    const std::size_t used = length == std::string::npos ? std::strlen(text) : strnlen(text, length);
    return decodeUTF8({text, used}, OnInvalid::Fail).value_or(L"");
}

std::string StringHelper::wcstringToUTF8(const wchar_t* text)
{
    if (auto encoded = encodeUTF8(text ? text : L"", OnInvalid::Fail))
        return std::move(*encoded);
    throw std::range_error("wstring_convert: to_bytes error");
}

std::wstring StringHelper::utf8ToWString(const char* text)
{
    if (auto decoded = decodeUTF8(text ? text : "", OnInvalid::Fail))
        return std::move(*decoded);
    throw std::range_error("wstring_convert: from_bytes error");
}

std::string StringHelper::toUTF8Lossy(std::wstring_view text)
{
    return *encodeUTF8(text, OnInvalid::Replace);
}

std::wstring StringHelper::fromUTF8Lossy(std::string_view text)
{
    return *decodeUTF8(text, OnInvalid::Replace);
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
        const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
        const bool isHigh = value >= firstHighSurrogate && value < firstLowSurrogate;
        if (isHigh && next >= firstLowSurrogate && next <= lastSurrogate) {
            value = firstSupplementary + ((value - firstHighSurrogate) << 10) + (next - firstLowSurrogate);
            ++i;
        }
        if (!isCharacter(value))
            return {};
        decoded += static_cast<wchar_t>(value);
    }
    return decoded;
}

} // namespace Kiv::Utilities
