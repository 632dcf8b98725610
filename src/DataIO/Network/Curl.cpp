/*
 * Counts the holds on libcurl's global state and makes the handles, string lists and URLs for its
 * users. One mutex guards the count and the started flag, so start and cleanup cannot overlap. A
 * hold should outlive the handles made under it, since the last one to go cleans up.
 */
#include "DataIO/Network/Curl.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/QVPathUtils.h"

#include <cstddef>
#include <mutex>

namespace Vantrel::DataIO {
namespace {

std::mutex g_mutex;
std::size_t g_holders = 0;
bool g_started = false;

/// A failed start is tried again by the next handle; until then libcurl starts itself, as it does for any handle.
void startCurl()
{
    const std::lock_guard lock(g_mutex);
    if (!g_started)
        g_started = Utilities::curl().global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

} // namespace

CurlRuntime::CurlRuntime()
{
    const std::lock_guard lock(g_mutex);
    ++g_holders;
}

CurlRuntime::~CurlRuntime()
{
    const std::lock_guard lock(g_mutex);
    // Cleans up only after a start that succeeded here, to keep the two calls balanced. Clearing
    // the flag lets a later handle start libcurl again.
    if (--g_holders == 0 && g_started) {
        Utilities::curl().global_cleanup();
        g_started = false;
    }
}

CurlHandle createCurlHandle()
{
    startCurl();
    CurlHandle handle(Utilities::curl().easy_init());
    KIV_ENFORCE(handle != nullptr, IOError, L"Failed to initialize curl session with curl_easy_init.");
    return handle;
}

CurlList createCurlList(std::initializer_list<std::string> lines)
{
    CurlList list;
    for (const std::string& line : lines) {
        curl_slist* const head = Utilities::curl().slist_append(list.get(), line.c_str());
        KIV_ENFORCE(head != nullptr, BadAlloc, L"Failed to allocate " << line.size() << L" bytes.");
        // Appending returns the same head once there is one; resetting to it again would free the
        // list.
        if (!list)
            list.reset(head);
    }
    return list;
}

std::string curlURL(const std::wstring& url)
{
    return Utilities::QVPathUtils::encodeURL(Kiv::Utilities::StringHelper::wstringToString(url));
}

} // namespace Vantrel::DataIO
