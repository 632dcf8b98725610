#pragma once

#include "tests/Support/TempDirectory.h"

#include <cstdio>
#include <string>

namespace TestSupport {

/// A server process on a free loopback port, with a folder of its own. It ends with this object, or with the test
/// process should that die.
class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string file(const std::string& name) const { return m_folder.file(name); }

protected:
    LoopbackServer(const std::string& protocol, const std::string& arguments);
    ~LoopbackServer();

    std::wstring address() const { return L"127.0.0.1:" + std::to_wstring(m_port); }

private:
    TempDirectory m_folder;
    FILE* m_process = nullptr;
    int m_port = 0;
};

/// pyftpdlib, serving its folder.
class FtpServer : public LoopbackServer {
public:
    enum class Fault { None, RefusesRestart, DropsTransfers, RefusesAtTheEnd };

    static constexpr const wchar_t* password = L"s3cret";

    explicit FtpServer(Fault fault = Fault::None);

    /// With the credentials.
    std::wstring url(const std::wstring& name, const std::wstring& withPassword = password) const;
};

/// Records SOAP requests, which are counted from 1, and stays silent until it is given a reply.
class SoapServer : public LoopbackServer {
public:
    SoapServer() : LoopbackServer("http", "") {}

    std::wstring url() const { return L"http://" + address() + L"/assets"; }

    void reply(const std::string& contentType, const std::string& bytes) const;

    /// Replies with an envelope around `body`, whose elements are those of the asset-management service.
    void replyWithBody(const std::string& body) const { reply("text/xml", envelopeAround(body)); }
    static std::string envelopeAround(const std::string& body);

    /// With their names in lower case.
    std::string headers(int request) const;

    /// The text of the first element of that local name in a request's envelope, as xmllint reads it.
    std::string text(int request, const std::string& element) const;

    /// The bytes of the MIME part to which the element refers.
    std::string attachment(int request, const std::string& element) const;

private:
    std::string evaluate(int request, const std::string& element, const std::string& rest) const;
};

} // namespace TestSupport
