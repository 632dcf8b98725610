#pragma once

#include <xercesc/sax/ErrorHandler.hpp>

#include <cstdint>
#include <string>

namespace Kiv::XML {

/// Logs what a parser reports, with line and column, counts the errors and keeps the first of them.
class ParserErrorHandler final : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException& report) override;
    void error(const xercesc::SAXParseException& report) override;
    void fatalError(const xercesc::SAXParseException& report) override;
    void resetErrors() override
    {
        m_errorsCount = 0;
        m_firstError.clear();
    }

    std::uint64_t errorsCount() const { return m_errorsCount; }
    /// The parser's text, line and column of the first error or fatal error; empty if there was none.
    const std::wstring& firstError() const { return m_firstError; }

private:
    void count(const std::wstring& description);

    std::uint64_t m_errorsCount = 0;
    std::wstring m_firstError;
};

} // namespace Kiv::XML
