#include "Kiv/XML/ParserErrorHandler.h"

#include "Kiv/Log.h"
#include "Kiv/XML/XMLString.h"

#include <xercesc/sax/SAXParseException.hpp>

namespace Kiv::XML {
namespace {

std::wstring describe(const xercesc::SAXParseException& report)
{
    return KIV_TEXT(XMLUtils::fromXMLString(report.getMessage())
                    << L" (line:" << report.getLineNumber() << L", col:" << report.getColumnNumber() << L").");
}

} // namespace

void ParserErrorHandler::warning(const xercesc::SAXParseException& report)
{
    VANTREL_LOG_WARN(L"Warning happened while parsing xml: " << describe(report));
}

void ParserErrorHandler::error(const xercesc::SAXParseException& report)
{
    ++m_errorsCount;
    VANTREL_LOG_ERROR(L"Error happened while parsing xml: " << describe(report));
}

void ParserErrorHandler::fatalError(const xercesc::SAXParseException& report)
{
    ++m_errorsCount;
    VANTREL_LOG_ERROR(L"FatalError happened while parsing xml: " << describe(report));
}

} // namespace Kiv::XML
