#pragma once

#include "Utilities/CurlLibrary.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace Vantrel::DataIO {

struct CurlDeleter {
    void operator()(CURL* handle) const { Utilities::curl().easy_cleanup(handle); }
    void operator()(curl_slist* list) const { Utilities::curl().slist_free_all(list); }
    void operator()(curl_mime* mime) const { Utilities::curl().mime_free(mime); }
};

using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;
using CurlMime = std::unique_ptr<curl_mime, CurlDeleter>;

/// A hold on libcurl's global state, which the host may share. libcurl is started by the first handle that is
/// created, since its start loads the TLS library's configuration and few jobs talk to a server; the last hold to go
/// cleans up what was started. Holds may come and go on any thread.
class CurlRuntime {
public:
    CurlRuntime();
    ~CurlRuntime();
    CurlRuntime(const CurlRuntime&) = delete;
    CurlRuntime& operator=(const CurlRuntime&) = delete;
};

/// Starts libcurl if no handle has yet. Throws `IOError` if libcurl gives none.
CurlHandle createCurlHandle();

CurlList createCurlList(std::initializer_list<std::string> lines);

/// The URL as libcurl takes it: narrow and percent-encoded.
std::string curlURL(const std::wstring& url);

} // namespace Vantrel::DataIO
