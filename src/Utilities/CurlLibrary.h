#pragma once

#include <curl/curl.h>

namespace Vantrel::Utilities {

// Every function of libcurl that the library calls, by its name without the "curl_" prefix.
#define VANTREL_CURL_FUNCTIONS(X)                                                                                      \
    X(easy_cleanup)                                                                                                    \
    X(easy_getinfo)                                                                                                    \
    X(easy_init)                                                                                                       \
    X(easy_perform)                                                                                                    \
    X(easy_reset)                                                                                                      \
    X(easy_setopt)                                                                                                     \
    X(easy_strerror)                                                                                                   \
    X(free)                                                                                                            \
    X(global_cleanup)                                                                                                  \
    X(global_init)                                                                                                     \
    X(mime_addpart)                                                                                                    \
    X(mime_data_cb)                                                                                                    \
    X(mime_free)                                                                                                       \
    X(mime_headers)                                                                                                    \
    X(mime_init)                                                                                                       \
    X(mime_name)                                                                                                       \
    X(slist_append)                                                                                                    \
    X(slist_free_all)                                                                                                  \
    X(url)                                                                                                             \
    X(url_cleanup)                                                                                                     \
    X(url_get)                                                                                                         \
    X(url_set)

/// The functions of libcurl, reached through the library that `curl` opens. Calls through the table escape the type
/// checks that curl.h lays over direct calls of the variadic `curl_easy_setopt` and `curl_easy_getinfo`.
struct CurlFunctions {
#define VANTREL_CURL_POINTER(name) decltype(&::curl_##name) name;
    VANTREL_CURL_FUNCTIONS(VANTREL_CURL_POINTER)
#undef VANTREL_CURL_POINTER
};

/// Opens libcurl on the first call, from any thread, and keeps it open until the process ends: it and the TLS and
/// directory libraries behind it cost every process a few million instructions of loading, and only jobs that talk
/// to a server or name a URL use it. Throws `IOError` when it cannot be opened; a later call tries again.
const CurlFunctions& curl();

} // namespace Vantrel::Utilities
