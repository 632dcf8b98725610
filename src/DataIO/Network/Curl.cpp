#include "DataIO/Network/Curl.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/QVPathUtils.h"

namespace Vantrel::DataIO {

CurlHandle createCurlHandle()
{
    CurlHandle handle(curl_easy_init());
    KIV_ENFORCE(handle != nullptr, IOError, L"Failed to initialize curl session with curl_easy_init.");
    return handle;
}

CurlList createCurlList(std::initializer_list<std::string> lines)
{
    CurlList list;
    for (const std::string& line : lines) {
        curl_slist* const head = curl_slist_append(list.get(), line.c_str());
        KIV_ENFORCE(head != nullptr, BadAlloc, L"Failed to allocate " << line.size() << L" bytes.");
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
