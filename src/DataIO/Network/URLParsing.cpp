/*
 * Splits a URL into its members by cutting pieces off a shrinking string, and joins them again for
 * output. The two slicing helpers do the cutting: each returns one piece and removes it, with its
 * delimiter, from the caller's text, so the order of the extract calls decides what each one sees.
 * Writing goes through one template that serves both wide and narrow streams.
 */
#include "DataIO/Network/URLParsing.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cstdint>
#include <string>

namespace Vantrel::DataIO::URLParsing {

namespace {

/// `convert` is applied to each member on its own, so that a member that cannot be converted leaves the others.
template <class Text, class Convert>
Text textOf(const ParsedUrl& url, Convert convert)
{
    using Char = typename Text::value_type;
    const auto separator = [](const char* ascii) { return Text(ascii, ascii + std::char_traits<char>::length(ascii)); };

    Text text = convert(url.m_protocol) + separator("://") + convert(url.m_user);
    if (!url.m_password.empty())
        text += Char(':') + convert(url.m_password);
    // Written for a password without a user too, so that `:pw@host` is split the same way when
    // parsed again.
    if (!url.m_user.empty() || !url.m_password.empty())
        text += Char('@');
    text += convert(url.m_host);
    if (!url.m_port.empty())
        text += Char(':') + convert(url.m_port);
    return text + convert(url.m_path);
}

std::wstring textOf(const ParsedUrl& url)
{
    return textOf<std::wstring>(url, [](const std::wstring& member) { return member; });
}

} // namespace

ParsedUrl parseUrl(const std::wstring& url)
{
    std::wstring rest = url;
    ParsedUrl ret;
    ret.m_protocol = extractProtocol(rest);
    ret.m_search = extractSearch(rest);
    ret.m_path = extractPath(rest);
    ret.m_user = extractUserpass(rest);
    ret.m_password = extractPassword(ret.m_user);
    ret.m_port = extractPort(rest);
    ret.m_host = rest;

    KIV_ENFORCE(!ret.m_host.empty(), InvalidFormat, L"Invalid FTP url format, host is missing");
    std::int32_t port = 0;
    // The port stays text and is converted only as a test; `host:` leaves it empty and counts as
    // having none.
    if (!ret.m_port.empty() && !boost::conversion::try_lexical_convert(ret.m_port, port))
        KIV_THROW(InvalidFormat, L"Invalid FTP url format, host port defined but non numeric format");
    return ret;
}

std::wstring normalizedUrl(ParsedUrl url)
{
    url.m_user.clear();
    url.m_password.clear();
    url.m_port.clear();
    return textOf(url);
}

std::wstring withoutCredentials(std::wstring text)
{
    const std::wstring_view separator = L"://";
    const std::size_t protocolEnd = text.find(separator);
    const std::size_t credentialsEnd = text.rfind(L'@');
    if (protocolEnd != text.npos && credentialsEnd != text.npos && credentialsEnd > protocolEnd) {
        const std::size_t authority = protocolEnd + separator.size();
        text.erase(authority, credentialsEnd + 1 - authority);
    }
    return text;
}

std::wostream& operator<<(std::wostream& stream, const ParsedUrl& url)
{
    return stream << textOf(url);
}

std::ostream& operator<<(std::ostream& stream, const ParsedUrl& url)
{
    return stream << textOf<std::string>(
               url, [](const std::wstring& member) { return Kiv::Utilities::StringHelper::wstringToString(member); });
}

std::wstring headSlice(std::wstring& text, const std::wstring& delimiter)
{
    // Without the delimiter the text stays whole, which is how a URL without protocol or user
    // passes on to the next step.
    const std::size_t position = text.find(delimiter);
    if (position == text.npos)
        return {};
    std::wstring head = text.substr(0, position);
    text.erase(0, position + delimiter.size());
    return head;
}

std::wstring tailSlice(std::wstring& text, const std::wstring& delimiter, bool keepDelimiter)
{
    const std::size_t position = text.find(delimiter);
    if (position == text.npos)
        return {};
    std::wstring tail = text.substr(keepDelimiter ? position : position + delimiter.size());
    text.erase(position);
    return tail;
}

std::wstring extractProtocol(std::wstring& text)
{
    return headSlice(text, L"://");
}

std::wstring extractUserpass(std::wstring& text)
{
    return headSlice(text, L"@");
}

std::wstring extractPassword(std::wstring& text)
{
    // The first colon splits, so in `joe:a:b` the password is `a:b`.
    return tailSlice(text, L":", false);
}

std::wstring extractPort(std::wstring& text)
{
    return tailSlice(text, L":", false);
}

std::wstring extractPath(std::wstring& text)
{
    return tailSlice(text, L"/", true);
}

std::wstring extractSearch(std::wstring& text)
{
    return tailSlice(text, L"?", false);
}

} // namespace Vantrel::DataIO::URLParsing
