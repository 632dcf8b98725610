/*
 * Runs a Python server as a child process, learns its port through a named pipe and shares a
 * folder with it. The constructor returns only once the port is known, so derived servers can
 * build URLs at once. A SOAP reply is handed over as a file, and recorded requests are read back
 * from files named by request number, directly or through xmllint.
 */
#include "tests/Support/LoopbackServer.h"

#include "tests/Support/Command.h"

#include <stdexcept>
#include <sys/stat.h>

namespace TestSupport {

namespace {

// Indexed by the value of `Fault`, so the order must follow the enumerators: RefusesAtTheEnd is 3
// and gives "full".
const char* const faultNames[] = {"none", "no-restart", "drop", "full"};

} // namespace

LoopbackServer::LoopbackServer(const std::string& protocol, const std::string& arguments)
{
    const TempDirectory meetingPlace;
    const std::string portPipe = meetingPlace.file("port");
    if (mkfifo(portPipe.c_str(), 0600) != 0)
        throw std::runtime_error("Cannot create " + portPipe);

    // Debian's Python modules are not seen by any other python3 that may come first on the path.
    const std::string command = "exec /usr/bin/python3 " + shellQuoted(VANTREL_SERVER_SCRIPT) + " " + protocol + " " +
                                shellQuoted(m_folder.path()) + " " + arguments + " >" + shellQuoted(portPipe);
    // The shell blocks on opening the named pipe until the read below opens its other end. The "e"
    // keeps later child processes from inheriting the server's input and so holding it open.
    m_process = popen(command.c_str(), "we");
    if (!m_process)
        throw std::runtime_error("Cannot start: " + command);
    m_port = std::stoi(outputOf("head -n 1 " + shellQuoted(portPipe)));
}

LoopbackServer::~LoopbackServer()
{
    // Closes the server's input, then waits for its exit, so the server has to end when its input
    // does.
    pclose(m_process);
}

FtpServer::FtpServer(Fault fault) : LoopbackServer("ftp", faultNames[static_cast<int>(fault)]) {}

std::wstring FtpServer::url(const std::wstring& name, const std::wstring& withPassword) const
{
    return L"ftp://operator:" + withPassword + L"@" + address() + L"/" + name;
}

void SoapServer::reply(const std::string& contentType, const std::string& bytes) const
{
    writeFile(file("reply"), contentType + "\n" + bytes);
}

std::string SoapServer::envelopeAround(const std::string& body)
{
    return "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/' "
           "xmlns='http://zuvo.example/dws/assets/types'><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

std::string SoapServer::headers(int request) const
{
    return readFile(file(std::to_string(request) + ".headers"));
}

std::string SoapServer::text(int request, const std::string& element) const
{
    return evaluate(request, element, "");
}

std::string SoapServer::attachment(int request, const std::string& element) const
{
    // In request 2, an href of "cid:abc" leads to the file "2.abc"; the envelope itself is "2.0".
    const std::string reference = evaluate(request, element, "/*[local-name()='Include']/@href");
    return readFile(file(std::to_string(request) + "." + reference.substr(std::string("cid:").size())));
}

std::string SoapServer::evaluate(int request, const std::string& element, const std::string& rest) const
{
    const std::string path = "string(//*[local-name()='" + element + "']" + rest + ")";
    std::string value =
        outputOf("xmllint --xpath " + shellQuoted(path) + " " + shellQuoted(file(std::to_string(request) + ".0")));
    // Where there are only line ends, npos + 1 is 0 and the value becomes empty.
    value.erase(value.find_last_not_of('\n') + 1);
    return value;
}

} // namespace TestSupport
