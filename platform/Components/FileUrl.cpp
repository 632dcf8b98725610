#include "platform/Components/FileUrl.h"

#include "platform/MXF/Types/Platform.h"

#include <boost/algorithm/string/predicate.hpp>

#include <charconv>

namespace Jovix::Url {
namespace {

constexpr std::string_view scheme = "file://";
constexpr std::size_t escapeLength = 3;

bool isUnreserved(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           std::string_view("-._~").find(byte) != std::string_view::npos;
}

/// The other characters that RFC 3986 allows in a path.
bool isPathDelimiter(char byte)
{
    return std::string_view("/:@!$&'()*+,;=").find(byte) != std::string_view::npos;
}

void appendEscape(std::string& text, unsigned char byte)
{
    constexpr char digits[] = "0123456789ABCDEF";
    text += {'%', digits[byte >> 4], digits[byte & 0xF]};
}

/// The byte of the escape with which the text begins, or 0. "%00" thus counts as no escape: decoded, it would cut
/// the path short and name another file.
unsigned char leadingEscape(std::string_view text)
{
    if (text.size() < escapeLength || text.front() != '%')
        return 0;
    unsigned char byte = 0;
    const char* end = text.data() + escapeLength;
    return std::from_chars(text.data() + 1, end, byte, 16).ptr == end ? byte : 0;
}

std::string unescaped(std::string_view text)
{
    std::string bytes;
    while (!text.empty()) {
        const unsigned char escaped = leadingEscape(text);
        bytes += escaped ? static_cast<char>(escaped) : text.front();
        text.remove_prefix(escaped ? escapeLength : 1);
    }
    return bytes;
}

std::string pathOf(std::string_view afterScheme)
{
    const std::size_t slash = afterScheme.find('/');
    const std::string_view host = afterScheme.substr(0, slash);
    if (slash == std::string_view::npos || host.empty() || host == "." || host == "..")
        return unescaped(afterScheme);
    if (boost::iequals(host, "localhost", std::locale::classic()))
        return unescaped(afterScheme.substr(slash));
    return "//" + unescaped(afterScheme);
}

} // namespace

String::CUTF8Char file_EncodeURL(std::wstring_view path)
{
    const bool absolute = path.starts_with(L'/');
    std::string url(scheme);
    for (const char byte : MXF::SDK::Platform::wstringToString(path)) {
        if (isUnreserved(byte) || (absolute && isPathDelimiter(byte)))
            url += byte;
        else
            appendEscape(url, static_cast<unsigned char>(byte));
    }
    return url;
}

String::CUzoWChar file_DecodeURL(std::wstring_view url)
{
    const std::string bytes = MXF::SDK::Platform::wstringToString(url);
    if (!boost::istarts_with(bytes, scheme, std::locale::classic()))
        return std::wstring(url);
    return MXF::SDK::Platform::stringToWstring(pathOf(std::string_view(bytes).substr(scheme.size())));
}

String::CUzoWChar file_DecodeEscapes(std::wstring_view text)
{
    return MXF::SDK::Platform::stringToWstring(unescaped(MXF::SDK::Platform::wstringToString(text)));
}

} // namespace Jovix::Url
