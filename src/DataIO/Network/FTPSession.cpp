#include "DataIO/Network/FTPSession.h"

#include "DataIO/Network/FTPPort.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <charconv>
#include <string_view>

namespace Vantrel::DataIO {

namespace {

/// A transfer that has moved no byte for this long has lost its server.
constexpr long stalledTransferSeconds = 180;

std::size_t throw_away(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

std::wstring describe(CURLcode result)
{
    return KIV_TEXT(Utilities::curl().easy_strerror(result) << L"(" << static_cast<int>(result) << L").");
}

void logReply(std::string_view line)
{
    // The continuation lines of a long reply have no code, and so count as undefined.
    int code = 0;
    const std::string_view digits = line.substr(0, 3);
    std::from_chars(digits.data(), digits.data() + digits.size(), code);

    if (code >= 100 && code < 400)
        VANTREL_LOG_INFO(L"FTP <- " << line);
    else if (code >= 400 && code < 500)
        VANTREL_LOG_WARN(L"FTP <- " << line);
    else if (code >= 500 && code < 600)
        VANTREL_LOG_ERROR(L"FTP <- " << line);
    else
        VANTREL_LOG_WARN(L"FTP <- Undefined FTP error: " << line);
}

void logCommand(std::string_view line)
{
    if (line.starts_with("USER") || line.starts_with("PASS"))
        VANTREL_LOG_DEBUG(L"FTP -> " << line.substr(0, 4) << L" **********");
    else
        VANTREL_LOG_DEBUG(L"FTP -> " << line);
}

} // namespace

FTPSession::FTPSession(const std::wstring& url, std::uint32_t port)
    : m_fileURL(curlURL(url)), m_port(port), m_handle(createCurlHandle())
{
}

FTPSession::~FTPSession()
{
    // Closing the connection talks to the server, and must call back into no transfer that is gone.
    Utilities::curl().easy_reset(m_handle.get());
    VANTREL_LOG_DEBUG(L"curl_easy_cleanup - start");
    m_handle.reset();
    VANTREL_LOG_DEBUG(L"curl_easy_cleanup - done");
}

void FTPSession::selectFileMethod(Address address, const std::function<bool()>& accept)
{
    CURLcode result = CURLE_OK;
    for (const long method : {CURLFTPMETHOD_NOCWD, CURLFTPMETHOD_SINGLECWD, CURLFTPMETHOD_MULTICWD}) {
        configureFTPSession(address);
        VANTREL_LOG_INFO(L"Checking cURL FTP file method: " << method);
        setOption(CURLOPT_FTP_FILEMETHOD, method, L"Unable to set FTP file method in curl: ");

        result = perform();
        if (result == CURLE_LOGIN_DENIED)
            break;
        if (result != CURLE_OK) {
            VANTREL_LOG_INFO(L"FTPDataSource probing CWD method '" << method << L"' returned error: "
                                                                   << describe(result));
        } else if (accept()) {
            VANTREL_LOG_INFO(L"cURL FTP file method " << method << L" has been selected.");
            m_fileMethod = method;
            return;
        }
    }
    KIV_THROW(IOError, L"Server does not support any valid FTP file method: " << describe(result));
}

void FTPSession::configureTransfer()
{
    configureFTPSession(Address::File);
    setOption(CURLOPT_NOBODY, 0L, L"Unable to set curl option to not download file: ");
    setOption(CURLOPT_NOPROGRESS, 0L, L"Unable to configure cURL no progress option: ");
    setOption(CURLOPT_FTP_FILEMETHOD, m_fileMethod, L"Unable to set FTP file method in cURL: ");
    setOption(CURLOPT_ERRORBUFFER, m_errorBuffer, L"Unable to configure cURL error msg buffer: ");
    setOption(CURLOPT_LOW_SPEED_LIMIT, 1L, L"Unable to set cURL stall limit: ");
    setOption(CURLOPT_LOW_SPEED_TIME, stalledTransferSeconds, L"Unable to set cURL stall limit: ");
}

std::int64_t FTPSession::remoteSize() const
{
    curl_off_t size = -1;
    check(Utilities::curl().easy_getinfo(m_handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size),
          L"Unable to get remote filesize: ");
    return size;
}

void FTPSession::check(CURLcode result, const wchar_t* failure)
{
    if (result != CURLE_OK)
        KIV_THROW(IOError, failure << describe(result));
}

void FTPSession::configureFTPSession(Address address)
{
    const std::string url = address == Address::File ? m_fileURL : m_fileURL.substr(0, m_fileURL.rfind('/') + 1);

    Utilities::curl().easy_reset(m_handle.get());
    setOption(CURLOPT_NOBODY, 1L, L"Unable to set curl option to not download file: ");
    setOption(CURLOPT_HEADER, 0L, L"Unable to set curl option to analyze header sent by server: ");
    setOption(CURLOPT_HEADERFUNCTION, throw_away, L"Unable to set curl option to analyze header sent by server: ");
    setOption(CURLOPT_WRITEFUNCTION, throw_away, L"Unable to set cURL pull callback: ");
    setOption(CURLOPT_DEBUGFUNCTION, ftpDebugCallback, L"Unable to register curl debug callback: ");
    setOption(CURLOPT_PROTOCOLS_STR, "ftp,ftps", L"Unable to set curl FTP URL: ");
    setOption(CURLOPT_URL, url.c_str(), L"Unable to set curl FTP URL: ");
    if (m_port != portOfUrl)
        setOption(CURLOPT_PORT, static_cast<long>(m_port), L"Unable to set curl server port: ");
}

int ftpDebugCallback(CURL*, curl_infotype type, char* text, std::size_t length, void*) noexcept
{
    std::string_view line(text, length);
    line = line.substr(0, line.find_last_not_of("\r\n") + 1);
    try {
        if (type == CURLINFO_TEXT)
            VANTREL_LOG_INFO(L"FTP <- " << line << L".");
        else if (type == CURLINFO_HEADER_IN)
            logReply(line);
        else if (type == CURLINFO_HEADER_OUT)
            logCommand(line);
    } catch (...) {
        // A line that cannot be composed is no reason to end the transfer.
    }
    return 0;
}

} // namespace Vantrel::DataIO
