#pragma once

#include <iosfwd>
#include <string>

/// Cuts URL text at fixed delimiters. Nothing is decoded, so "/", "?" and "@" in a password must be percent-encoded.
namespace Vantrel::DataIO::URLParsing {

struct ParsedUrl {
    std::wstring m_protocol;
    std::wstring m_user;
    std::wstring m_password;
    std::wstring m_host;
    std::wstring m_path; ///< With its leading "/".
    std::wstring m_search;
    std::wstring m_port;

    bool operator==(const ParsedUrl&) const = default;
};

/// Throws `InvalidFormat` if the host is missing or the port is no number.
ParsedUrl parseUrl(const std::wstring& url);

/// Protocol, host and path alone: the form for names, messages and the log.
std::wstring normalizedUrl(ParsedUrl url);

/// The text without what lies between "://" and its last "@". Unlike `normalizedUrl` it takes any text, also a plain
/// path or a URL that does not parse.
std::wstring withoutCredentials(std::wstring text);

/// These write the credentials too, but never the query.
std::wostream& operator<<(std::wostream& stream, const ParsedUrl& url);
std::ostream& operator<<(std::ostream& stream, const ParsedUrl& url);

/// Cuts off and returns what precedes (head) or follows (tail) the first delimiter; nothing if there is none.
std::wstring headSlice(std::wstring& text, const std::wstring& delimiter);
std::wstring tailSlice(std::wstring& text, const std::wstring& delimiter, bool keepDelimiter);

std::wstring extractProtocol(std::wstring& text);
std::wstring extractUserpass(std::wstring& text);
std::wstring extractPassword(std::wstring& text);
std::wstring extractPort(std::wstring& text);
std::wstring extractPath(std::wstring& text);
std::wstring extractSearch(std::wstring& text);

} // namespace Vantrel::DataIO::URLParsing
