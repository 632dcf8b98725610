#pragma once

#include <xercesc/sax/ErrorHandler.hpp>

#include <cstdint>

namespace Kiv::XML {

/// Logs what a parser reports, with line and column, and counts the errors.
class ParserErrorHandler final : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException& report) override;
    void error(const xercesc::SAXParseException& report) override;
    void fatalError(const xercesc::SAXParseException& report) override;
    void resetErrors() override { m_errorsCount = 0; }

    std::uint64_t errorsCount() const { return m_errorsCount; }

private:
    std::uint64_t m_errorsCount = 0;
};

} // namespace Kiv::XML
