/*
 * Converts bytes to hexadecimal and Base64 text, and reads hexadecimal and integers back. The
 * encoders accept any bytes, while the readers throw InvalidFormat for characters they cannot use.
 * The templates are defined here rather than in the header, so the instantiations at the end
 * decide which types other sources can link against.
 */
#include "Kiv/Utilities/StringHelper.h"

#include "Kiv/Assert.h"

#include <algorithm>
#include <locale>
#include <typeinfo>

namespace Kiv::Utilities {

template <class CharT>
std::basic_string<CharT> StringHelper::encodeHex(const unsigned char* data, std::size_t count, CharT separator)
{
    constexpr char digits[] = "0123456789abcdef";
    std::basic_string<CharT> text;
    // Room for two digits a byte, plus a separator; the first byte has none before it, so this is
    // one character more than needed.
    text.reserve(count * (separator ? 3 : 2));
    for (std::size_t i = 0; i < count; ++i) {
        if (separator && i > 0)
            text += separator;
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0x0f];
    }
    return text;
}

template <class CharT>
std::basic_string<CharT> StringHelper::encodeBase64(const unsigned char* data, std::size_t count)
{
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::basic_string<CharT> text;
    text.reserve((count + 2) / 3 * 4);
    for (std::size_t start = 0; start < count; start += 3) {
        const std::size_t bytes = std::min<std::size_t>(3, count - start);
        unsigned group = 0;
        // Packs three bytes into 24 bits, with zeros for those missing at the end, so that data is
        // never read past count.
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < bytes ? data[start + i] : 0);
        // n bytes fill n + 1 characters and the rest is padding: the single byte 0x4d gives the
        // group 0x4d0000, whose first two sextets are 19 and 16, hence "TQ==".
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= bytes ? alphabet[group >> (18 - 6 * i) & 0x3f] : '=';
    }
    return text;
}

// Gives the value 0 to 15 of a digit in either case: 'b' is 1 past 'a', so 11.
template <class CharT>
unsigned char StringHelper::impl::hex_to_char(CharT digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;

    // A UTF-16 unit may be half a character, so it is shown as its code.
    using Shown = std::conditional_t<std::is_same_v<CharT, char16_t>, unsigned, CharT>;
    KIV_THROW(InvalidFormat, L"Invalid hex character received: '" << static_cast<Shown>(digit) << L"'.");
}

template <class CharT>
DataIO::BufferHolder StringHelper::decodeHex(const CharT* text, std::size_t length,
                                             const std::type_identity_t<CharT>* separators)
{
    const std::basic_string_view<CharT> skipped(separators, cstring_length(separators));
    // An upper bound, since each byte uses up two characters; separators and an early terminator
    // leave part of it unused.
    DataIO::BufferHolder bytes(length / 2, 0);
    std::size_t count = 0;
    // Stops at length or at a terminator, whichever comes first. With "-" as separator, "0a-1f"
    // gives 0x0a, skips one position and gives 0x1f, while "0-a1" throws, because the separator
    // stands inside a pair.
    for (std::size_t position = 0; position + 1 < length && text[position] && text[position + 1];) {
        if (skipped.find(text[position]) != skipped.npos) {
            ++position;
            continue;
        }
        const unsigned char high = impl::hex_to_char(text[position]);
        bytes[count++] = high << 4 | impl::hex_to_char(text[position + 1]);
        position += 2;
    }
    return bytes.cropBegin(count);
}

template <class Integer>
Integer StringHelper::impl::parseInteger(const std::wstring& text)
{
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    Integer value = 0;
    // Without noskipws, leading blanks would be accepted.
    stream >> std::noskipws >> value;
    // Tests for the end of the text and not for failure: an empty text and a number out of range
    // both set the fail bit, yet count as read. So 70000 as a short gives 32767, while "12x" stops
    // before the x and throws.
    if (!stream.eof())
        KIV_THROW(InvalidFormat,
                  L"Failed to convert string '" << text << L"' to type '" << typeid(Integer).name() << L"'.");
    return value;
}

// A type without an entry in these lists still compiles against the header but fails to link.
template std::string StringHelper::encodeHex(const unsigned char*, std::size_t, char);
template std::wstring StringHelper::encodeHex(const unsigned char*, std::size_t, wchar_t);
template std::string StringHelper::encodeBase64<char>(const unsigned char*, std::size_t);
template std::wstring StringHelper::encodeBase64<wchar_t>(const unsigned char*, std::size_t);

template unsigned char StringHelper::impl::hex_to_char(char);
template unsigned char StringHelper::impl::hex_to_char(char16_t);
template unsigned char StringHelper::impl::hex_to_char(wchar_t);
template DataIO::BufferHolder StringHelper::decodeHex(const char*, std::size_t, const char*);
template DataIO::BufferHolder StringHelper::decodeHex(const char16_t*, std::size_t, const char16_t*);
template DataIO::BufferHolder StringHelper::decodeHex(const wchar_t*, std::size_t, const wchar_t*);

template short StringHelper::impl::parseInteger(const std::wstring&);
template int StringHelper::impl::parseInteger(const std::wstring&);
template long StringHelper::impl::parseInteger(const std::wstring&);
template long long StringHelper::impl::parseInteger(const std::wstring&);
template unsigned short StringHelper::impl::parseInteger(const std::wstring&);
template unsigned StringHelper::impl::parseInteger(const std::wstring&);
template unsigned long StringHelper::impl::parseInteger(const std::wstring&);
template unsigned long long StringHelper::impl::parseInteger(const std::wstring&);

} // namespace Kiv::Utilities
