/*
 * Recognises URLs and absolute paths by how the text begins, and converts between paths and URLs.
 * The scheme tests and the file URL conversions read their text through viewOf, so null acts as an
 * empty text. Completed and decoded paths both end in makePreferred. URL encoding goes through the
 * functions that curl() supplies.
 */
#include "Utilities/QVPathUtils.h"

#include "Kiv/Utilities/PathUtils.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/CurlLibrary.h"
#include "platform/Components/FileUrl.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>

#include <locale>
#include <sstream>

namespace Vantrel::Utilities {
namespace {

using Kiv::Utilities::PathUtils;

std::wstring_view viewOf(const wchar_t* text)
{
    return text ? text : L"";
}

/// Schemes are ASCII; the host's locale must not decide whether "FILE" is "file".
bool hasScheme(const wchar_t* text, std::wstring_view scheme)
{
    return boost::istarts_with(viewOf(text), scheme, std::locale::classic());
}

} // namespace

bool QVPathUtils::isAbsolute(const wchar_t* path)
{
    return PathUtils::isURL(path) || viewOf(path).starts_with(SYSTEM_PREFERRED_SEPARATOR);
}

void QVPathUtils::makeAbsolute(std::wstring& path)
{
    if (path.empty())
        return;
    if (!isSeparator(path.front())) {
        auto folder = Kiv::Utilities::StringHelper::utf8ToWString(boost::filesystem::current_path().c_str());
        // In the root folder "/" the separator is already there, so "a.mov" becomes "/a.mov"; in
        // "/home" one is added, which gives "/home/a.mov".
        if (!folder.ends_with(SYSTEM_PREFERRED_SEPARATOR))
            folder += SYSTEM_PREFERRED_SEPARATOR;
        path.insert(0, folder);
    }
    PathUtils::makePreferred(path);
}

bool QVPathUtils::isFileURL(const wchar_t* text)
{
    return hasScheme(text, L"file://");
}

bool QVPathUtils::isFTPURL(const wchar_t* text)
{
    return hasScheme(text, L"ftp://");
}

std::wstring QVPathUtils::encodeFileURL(const wchar_t* path)
{
    const Jovix::String::CUTF8Char url = Jovix::Url::file_EncodeURL(viewOf(path));
    // Widens byte by byte, which is right only because the encoded URL is plain ASCII.
    return {url.begin(), url.end()};
}

std::wstring QVPathUtils::decodeFileURL(const wchar_t* url)
{
    std::wstring path = Jovix::Url::file_DecodeURL(viewOf(url));
    PathUtils::makePreferred(path);
    return path;
}

std::wstring QVPathUtils::decodeIfFileURL(const std::wstring& location)
{
    // Only a decoded path is put in preferred form; other text is returned without that step.
    return isFileURL(location.c_str()) ? decodeFileURL(location.c_str()) : location;
}

std::string QVPathUtils::encodeURL(const std::string& url)
{
    // Since 7.78 libcurl rejects a blank, rather than encode it, unless it is allowed.
    constexpr unsigned flags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;

    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl().url(), curl().url_cleanup);
    char* encoded = nullptr;
    if (!handle || curl().url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK ||
        curl().url_get(handle.get(), CURLUPART_URL, &encoded, 0) != CURLUE_OK)
        return url;
    // libcurl allocated this text, so its own free must release it. The return copies it into a
    // string before the owner does so.
    const std::unique_ptr<char, decltype(&curl_free)> owner(encoded, curl().free);
    return encoded;
}

std::wstring QVPathUtils::localTimeFileName(const std::wstring& prefix, const wchar_t* extension)
{
    std::wostringstream text;
    // The locale takes ownership of the new facet and deletes it. "%f" pads to six digits, so 42
    // microseconds become "000042".
    text.imbue(std::locale(std::locale::classic(), new boost::posix_time::wtime_facet(L"%d-%m-%Y_%H-%M-%S-%f")));
    text << prefix << L'_' << boost::posix_time::microsec_clock::local_time() << extension;
    return text.str();
}

} // namespace Vantrel::Utilities
