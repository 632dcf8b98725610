#include "fuzz/Support/FuzzInput.h"

#include "DataIO/Network/SOAPResponse.h"

#include <string_view>

// A reply as the transfer hands it over: header lines up to the first empty one, then the body. It is read both as a
// plain envelope and as a multipart one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    const std::string_view reply = Fuzz::bytes(data, size);
    const std::size_t headerEnd = reply.find("\r\n\r\n");
    const std::string_view header = headerEnd == reply.npos ? std::string_view() : reply.substr(0, headerEnd + 2);
    const std::string_view body = headerEnd == reply.npos ? reply : reply.substr(headerEnd + 4);

    auto read = [&](Vantrel::DataIO::SOAPEnvelopeResponse& response) {
        Fuzz::expectOnlyLibraryFailures([&] {
            for (std::string_view rest = header; !rest.empty();) {
                const std::size_t lineEnd = rest.find("\r\n");
                response.receiveHeader(rest.substr(0, lineEnd + 2));
                rest.remove_prefix(lineEnd + 2);
            }
            response.receiveBody(body);
            response.extractBody();
        });
    };
    Vantrel::DataIO::SOAPEnvelopeResponse plain(Kiv::XML::XMLSchemaDescriptors{});
    read(plain);
    Vantrel::DataIO::MTOM_SOAPEnvelopeResponse multipart(Kiv::XML::XMLSchemaDescriptors{});
    read(multipart);
    return 0;
}
