/*
 * Turns a parser's reports into text with their position and logs them by severity. Errors and
 * fatal errors also go to a shared count that keeps the first description; warnings leave it
 * alone.
 */
#include "Kiv/XML/ParserErrorHandler.h"

#include "Kiv/Log.h"
#include "Kiv/XML/XMLString.h"
#include "platform/XML/Parsers.h"

#include <xercesc/sax/SAXParseException.hpp>

namespace Kiv::XML {
namespace {

std::wstring describe(const xercesc::SAXParseException& report)
{
    // A report comes from a parser, so the module that holds the parser is open.
    const ConfinedXML::Position position = ConfinedXML::parsers().position(report);
    return KIV_TEXT(XMLUtils::fromXMLString(report.getMessage())
                    << L" (line:" << position.line << L", col:" << position.column << L").");
}

} // namespace

void ParserErrorHandler::warning(const xercesc::SAXParseException& report)
{
    VANTREL_LOG_WARN(L"Warning happened while parsing xml: " << describe(report));
}

void ParserErrorHandler::error(const xercesc::SAXParseException& report)
{
    const std::wstring description = describe(report);
    VANTREL_LOG_ERROR(L"Error happened while parsing xml: " << description);
    count(description);
}

void ParserErrorHandler::fatalError(const xercesc::SAXParseException& report)
{
    const std::wstring description = describe(report);
    VANTREL_LOG_ERROR(L"FatalError happened while parsing xml: " << description);
    count(description);
}

void ParserErrorHandler::count(const std::wstring& description)
{
    // The comparison sees the count before the increment, so only the first error since
    // construction or `resetErrors` is stored.
    if (m_errorsCount++ == 0)
        m_firstError = description;
}

} // namespace Kiv::XML
