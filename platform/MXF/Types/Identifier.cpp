/*
 * Turns identifier bytes into hexadecimal text and back. Writing chooses group sizes and a
 * separator for each form and leaves the rest to one grouping routine. Reading lowers the case,
 * strips one decoration and then skips separators, so a single parser serves every form.
 */
#include "platform/MXF/Types/Identifier.h"

#include "platform/MXF/Types/Exceptions.h"

#include <initializer_list>

namespace MXF::SDK::Types {
namespace {

// A digit's position is its value, which serves writing and reading alike. As it holds lower case
// only, text must be lowered before it is parsed.
constexpr std::wstring_view hexDigits = L"0123456789abcdef";
constexpr std::wstring_view uuidUrnPrefix = L"urn:uuid:";

/// The last group size repeats for as long as there are bytes.
std::wstring groupedHex(std::span<const std::uint8_t> bytes, std::initializer_list<std::size_t> groups,
                        wchar_t separator)
{
    // Group sizes count bytes, not digits: {4, 2, 2, 2, 6} gives 8-4-4-4-12 digits. The separator
    // is written only when a further byte opens a new group, so none trails.
    std::wstring text;
    auto group = groups.begin();
    std::size_t inGroup = 0;
    for (const std::uint8_t byte : bytes) {
        if (inGroup == *group) {
            text += separator;
            inGroup = 0;
            if (group + 1 != groups.end())
                ++group;
        }
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 0x0F];
        ++inGroup;
    }
    return text;
}

std::wstring lowerCase(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& character : lower) {
        if (character >= L'A' && character <= L'Z')
            character += L'a' - L'A';
    }
    return lower;
}

std::wstring_view withoutDecoration(std::wstring_view text, std::wstring_view urnPrefix)
{
    // Expects lower-case text and removes one decoration at most. The result is a view into
    // `text`.
    if (text.starts_with(urnPrefix))
        return text.substr(urnPrefix.size());
    if (text.starts_with(L"0x"))
        return text.substr(2);
    // One character cannot be both braces, so the size is at least 2 here and the subtraction
    // cannot wrap.
    if (text.starts_with(L'{') && text.ends_with(L'}'))
        return text.substr(1, text.size() - 2);
    return text;
}

bool parseHex(std::wstring_view text, std::span<std::uint8_t> bytes)
{
    std::size_t digits = 0;
    for (const wchar_t character : text) {
        // Separators may stand only between whole bytes: "06.0e" is read, "0.60e" is refused.
        if ((character == L'.' || character == L'-') && digits % 2 == 0)
            continue;
        const std::size_t value = hexDigits.find(character);
        // Testing the digit count before the write keeps `bytes` from being overrun by long text.
        if (value == hexDigits.npos || digits == 2 * bytes.size())
            return false;
        std::uint8_t& byte = bytes[digits++ / 2];
        // Two digits shift out whatever the byte held before, so the caller need not clear it.
        // After a failure the bytes may be partly overwritten.
        byte = static_cast<std::uint8_t>(byte << 4 | value);
    }
    return digits == 2 * bytes.size();
}

} // namespace

std::wstring formatIdentifier(std::span<const std::uint8_t> bytes, StringRepresentation form,
                              std::wstring_view urnPrefix)
{
    switch (form) {
    case StringRepresentation::PlainHex: return groupedHex(bytes, {bytes.size()}, L'.');
    case StringRepresentation::PrefixedHex: return L"0x" + groupedHex(bytes, {bytes.size()}, L'.');
    case StringRepresentation::Hyphenated: return groupedHex(bytes, {4, 2, 2, 2, 6}, L'-');
    case StringRepresentation::MobID: return groupedHex(bytes, {13, 3, 8, 6, 2}, L'-');
    case StringRepresentation::URN:
        // A UUID's URN carries the hyphenated form; the others carry groups of four bytes joined
        // by dots.
        return std::wstring(urnPrefix) + (urnPrefix == uuidUrnPrefix
                                              ? formatIdentifier(bytes, StringRepresentation::Hyphenated, urnPrefix)
                                              : groupedHex(bytes, {4}, L'.'));
    case StringRepresentation::DottedHex: break;
    }
    return groupedHex(bytes, {1}, L'.');
}

void parseIdentifier(std::wstring_view text, std::wstring_view urnPrefix, std::span<std::uint8_t> bytes)
{
    // The lowered copy is a temporary that lives until this full expression ends, so the view into
    // it must be used up here and not stored.
    if (!parseHex(withoutDecoration(lowerCase(text), urnPrefix), bytes)) {
        throw Exceptions::InvalidFormat(L"'" + std::wstring(text) + L"' is not an identifier of " +
                                        std::to_wstring(bytes.size()) + L" bytes.");
    }
}

} // namespace MXF::SDK::Types
