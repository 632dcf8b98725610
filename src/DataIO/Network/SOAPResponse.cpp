/*
 * Gathers the raw bytes of a SOAP reply and parses them only when the body element is asked for.
 * The virtual `envelopeIn` chooses which stretch of the buffer goes to the parser: the whole
 * reply, or the first MIME part once a header line has named a boundary. Header lines must
 * therefore be fed in before the envelope is extracted.
 */
#include "DataIO/Network/SOAPResponse.h"

#include "Kiv/Assert.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"

#include <boost/algorithm/string/find.hpp>

#include <algorithm>

namespace Vantrel::DataIO {

namespace {

/// Those of RFC 2046, less the blank.
constexpr std::string_view boundaryCharacters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'()+,-./:=?_";

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

/// A character for each byte, since a bad reply may be in any encoding.
std::wstring asText(std::string_view bytes)
{
    // Read as unsigned, byte 0xE9 becomes character 0xE9; a signed char would be widened as a
    // negative number.
    return std::wstring(bytesOf(bytes), bytesOf(bytes) + bytes.size());
}

} // namespace

Kiv::DataIO::BufferHolder SOAPEnvelopeResponse::rawBuffer()
{
    return Kiv::DataIO::BufferHolder::copyOf(m_buffer.data(), m_buffer.size());
}

const xercesc::DOMElement* SOAPEnvelopeResponse::extractBody()
{
    using namespace Kiv::XML;
    // The document is kept only after a successful parse, so a failed call parses again, while
    // bytes received after a success no longer change the result.
    if (!m_document) {
        KIV_ENFORCE(!m_buffer.empty(), IOError, L"Received empty response.");
        const std::string_view envelope = envelopeIn(m_buffer);
        const DOMDocument_ptr document = XMLManager::loadFromMemory(bytesOf(envelope), envelope.size(), m_schemas);
        if (!document || !XMLUtils::documentElement(*document))
            KIV_THROW(IOError, L"Failed to parse received SOAPEnvelope response: " << asText(envelope) << L".");
        m_document = document;
    }
    return XMLUtils::findFirstElement(*XMLUtils::documentElement(*m_document), L"Body");
}

void MTOM_SOAPEnvelopeResponse::receiveHeader(std::string_view line)
{
    if (!m_boundary.empty())
        return;
    const auto parameter = boost::algorithm::ifind_first(line, "boundary=", std::locale::classic());
    if (parameter.empty())
        return;

    std::string_view value(parameter.end(), line.end());
    value.remove_prefix(std::min(value.find_first_not_of("\" "), value.size()));
    // Quote and semicolon are outside the permitted set and end the value: `boundary="ab1";
    // type=x` gives `--ab1`. A bare `--` means that nothing usable followed.
    std::string boundary = "--" + std::string(value.substr(0, value.find_first_not_of(boundaryCharacters)));
    KIV_ENFORCE(boundary.size() > 2, ParseError, L"Invalid MIME boundary.");
    m_boundary = std::move(boundary);
}

std::string_view MTOM_SOAPEnvelopeResponse::envelopeIn(std::string_view reply) const
{
    const std::size_t firstPart = reply.find(m_boundary);
    if (m_boundary.empty() || reply.size() <= m_boundary.size() || firstPart == reply.npos)
        return reply;

    constexpr std::string_view blankLine = "\r\n\r\n";
    const std::size_t headersEnd = reply.find(blankLine, firstPart + m_boundary.size());
    if (headersEnd == reply.npos)
        KIV_THROW(IOError, L"Failed to locate response MIME part body: " << asText(reply) << L".");

    const std::string_view rest = reply.substr(headersEnd + blankLine.size());
    // Without a closing boundary `find` gives npos, and everything after the part's headers is
    // taken.
    return rest.substr(0, rest.find(m_boundary));
}

} // namespace Vantrel::DataIO
