#pragma once

#include "DataIO/Network/Curl.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Vantrel::DataIO {

/// The connection of one FTP source or sink, for one thread at a time. Failures throw `IOError`, and none names the
/// URL, which carries the credentials.
class FTPSession {
public:
    enum class Address { File, Directory };

    FTPSession(const std::wstring& url, std::uint32_t port);
    ~FTPSession();

    /// Finds a way of changing directories that the server supports. `accept` may refuse a probe that succeeded.
    /// The handle stays configured for the last probe.
    void selectFileMethod(Address address, const std::function<bool()>& accept);

    /// Drops the options of the last request and prepares for one that moves the file's bytes.
    void configureTransfer();

    template <class Value>
    void setOption(CURLoption option, Value value, const wchar_t* failure)
    {
        check(Utilities::curl().easy_setopt(m_handle.get(), option, value), failure);
    }

    CURLcode perform() { return Utilities::curl().easy_perform(m_handle.get()); }

    /// As the last request reported it; negative if it did not.
    std::int64_t remoteSize() const;

    /// What libcurl has to say about the last transfer.
    const char* errorText() const { return m_errorBuffer; }

private:
    static void check(CURLcode result, const wchar_t* failure);

    void configureFTPSession(Address address);

    const std::string m_fileURL;
    const std::uint32_t m_port;
    long m_fileMethod = CURLFTPMETHOD_NOCWD;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    CurlHandle m_handle;
};

/// Turns the FTP dialogue into log lines, with the login masked. libcurl calls it in verbose mode only.
int ftpDebugCallback(CURL* handle, curl_infotype type, char* text, std::size_t length, void* user) noexcept;

} // namespace Vantrel::DataIO
