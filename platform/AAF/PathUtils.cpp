/*
 * Tells what kind of file locator a text is, and turns locators into paths and paths into URLs.
 * `netLocatorFormat` judges by the first characters alone, and both `convertToFilepath` and
 * `resolveRelativeLocator` build on its answer: the first refuses `Unknown`, the second works on
 * nothing else. Escaping goes through `fixInvalidURICharacters`, which `validateURICharacters`
 * reuses as its test. Nothing here looks whether a file exists, and no state is kept between
 * calls.
 */
#include "platform/AAF/PathUtils.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/Components/FileUrl.h"
#include "platform/MXF/Types/Platform.h"

#include <algorithm>
#include <filesystem>

namespace Moravel14::Zuvo::Generic::PathUtils {
namespace {

using MXF::SDK::Platform::stringToWstring;
using MXF::SDK::Platform::wstringToString;

constexpr std::wstring_view fileScheme = L"file://";
// The first sixteen serve as digits when an escape is written, so they must stay in order and come
// first; the lower-case ones only count when an escape is recognised.
constexpr std::string_view hexDigits = "0123456789ABCDEFabcdef";

bool isLetter(wchar_t character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isSeparator(wchar_t character)
{
    return character == L'/' || character == L'\\';
}

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view lowerCase)
{
    // `lowerCase` must already be in lower case, since only `text` is folded: 'F' (0x46) | 0x20
    // gives 'f' (0x66). Other characters are left alone, or the control character 0x0F would pass
    // for '/' (0x2F).
    return text.size() >= lowerCase.size() &&
           std::equal(lowerCase.begin(), lowerCase.end(), text.begin(),
                      [](wchar_t lower, wchar_t any) { return lower == (isLetter(any) ? any | 0x20 : any); });
}

bool startsWithDrive(std::wstring_view text)
{
    return text.size() >= 3 && isLetter(text[0]) && text[1] == L':' && isSeparator(text[2]);
}

bool mayStartURIPart(std::string_view rest)
{
    constexpr std::string_view others = "0123456789-._~:/?#[]@!$&'()*+,;=";
    // `rest` must not be empty. A "%" counts only with two hexadecimal digits behind it, so the
    // one in "%20" stays and the one in "100%" does not.
    if (rest.front() == '%')
        return rest.size() >= 3 && rest.substr(1, 2).find_first_not_of(hexDigits) == rest.npos;
    return isLetter(rest.front()) || others.find(rest.front()) != others.npos;
}

/// RFC 3986: a scheme is a letter and then letters, digits, "+", "-" or ".", before the first ":". One letter is a
/// drive's.
bool startsWithScheme(std::wstring_view text)
{
    const std::size_t colon = text.find(L':');
    if (colon == text.npos || colon < 2 || !isLetter(text[0]))
        return false;
    return std::all_of(text.begin() + 1, text.begin() + colon, [](wchar_t character) {
        return isLetter(character) || (character >= L'0' && character <= L'9') || character == L'+' ||
               character == L'-' || character == L'.';
    });
}

} // namespace

LocatorFormat netLocatorFormat(std::wstring_view locator)
{
    if (startsWithIgnoringCase(locator, fileScheme)) {
        const std::wstring_view rest = locator.substr(fileScheme.size());
        if (rest.empty())
            return LocatorFormat::Unknown;
        const bool namesHost = !rest.starts_with(L'/') && !startsWithIgnoringCase(rest, L"localhost/");
        return namesHost || rest.starts_with(L"//") ? LocatorFormat::UNCURL : LocatorFormat::LocalURL;
    }
    if (locator.size() > 2 && isSeparator(locator[0]) && isSeparator(locator[1]))
        return LocatorFormat::UNCPath;
    return locator.starts_with(L'/') || startsWithDrive(locator) ? LocatorFormat::LocalPath : LocatorFormat::Unknown;
}

bool validateURICharacters(std::wstring_view uri)
{
    return fixInvalidURICharacters(uri) == uri;
}

std::wstring fixInvalidURICharacters(std::wstring_view uri)
{
    const std::string bytes = wstringToString(uri);
    std::wstring fixed;
    for (std::string_view rest = bytes; !rest.empty(); rest.remove_prefix(1)) {
        const auto byte = static_cast<unsigned char>(rest.front());
        // Works byte by byte on the narrow text, so a character of several bytes becomes several
        // escapes. A space (0x20) gives "%20", and a stray "%" gives "%25". A whole escape
        // survives because its digits are allowed by themselves, so a second pass changes nothing.
        if (mayStartURIPart(rest))
            fixed += byte;
        else
            fixed += {L'%', hexDigits[byte / 16], hexDigits[byte % 16]};
    }
    return fixed;
}

std::wstring convertToFilepath(std::wstring_view locator)
{
    if (netLocatorFormat(locator) == LocatorFormat::Unknown)
        throw Exceptions::OperationNotAllowed(L"The locator '" + std::wstring(locator) + L"' does not name a file.");
    std::wstring path = Jovix::Url::file_DecodeURL(locator);
    // Looked for after decoding, since an escaped zero, "%00", shows only then.
    if (path.find(L'\0') != path.npos)
        throw Exceptions::OperationNotAllowed(L"The locator '" + std::wstring(locator) + L"' holds a zero character.");
    return path;
}

std::optional<std::wstring> resolveRelativeLocator(std::wstring_view locator, std::wstring_view folder)
{
    constexpr std::wstring_view bareFileScheme = L"file:";
    if (netLocatorFormat(locator) != LocatorFormat::Unknown || folder.empty())
        return std::nullopt;
    if (startsWithIgnoringCase(locator, bareFileScheme) && !locator.substr(bareFileScheme.size()).starts_with(L"//"))
        locator.remove_prefix(bareFileScheme.size());
    else if (startsWithScheme(locator))
        return std::nullopt;
    const std::wstring relative = Jovix::Url::file_DecodeEscapes(locator);
    // Tested on the decoded text, so "%2Fname" is refused like "/name". Joining an absolute path
    // to `folder` would drop the folder.
    if (relative.empty() || relative.find(L'\0') != relative.npos || isSeparator(relative.front()))
        return std::nullopt;
    return stringToWstring((MXF::SDK::Platform::pathOf(folder) / MXF::SDK::Platform::pathOf(relative)).native());
}

std::wstring convertToURL(std::wstring_view path)
{
    if (path.find(L"://") != path.npos)
        return fixInvalidURICharacters(path);
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(MXF::SDK::Platform::pathOf(path), failure);
    if (path.empty() || failure)
        throw Exceptions::OperationNotAllowed(L"The path '" + std::wstring(path) + L"' has no URL.");
    return stringToWstring(Jovix::Url::file_EncodeURL(stringToWstring(absolute.native())));
}

} // namespace Moravel14::Zuvo::Generic::PathUtils
