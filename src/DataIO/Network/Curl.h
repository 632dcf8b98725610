#pragma once

#include <curl/curl.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace Vantrel::DataIO {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;
using CurlMime = std::unique_ptr<curl_mime, CurlDeleter>;

/// Throws `IOError` if libcurl gives none.
CurlHandle createCurlHandle();

CurlList createCurlList(std::initializer_list<std::string> lines);

/// The URL as libcurl takes it: narrow and percent-encoded.
std::string curlURL(const std::wstring& url);

} // namespace Vantrel::DataIO
