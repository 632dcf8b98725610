/*
 * Builds the messages for fields that break a rule. Two functions end in an `InvalidFormat`
 * exception and so never return; `logFix` only writes a warning and leaves the assignment to its
 * caller.
 */
#include "Handlers/TrackInfoHandlerFixer.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"

namespace Vantrel::TrackInfoHandlerFixer::Private {

void failCondition(std::string_view fieldName, const std::wstring& value, std::string_view condition)
{
    KIV_THROW(InvalidFormat, L"Found incorrect value of '" << value << L"' for " << fieldName
                                                           << L". The value doesn't meet the necessary condition: "
                                                           << condition << L".");
}

void failExpectation(std::string_view fieldName, const std::wstring& value, const std::wstring& expected)
{
    KIV_THROW(InvalidFormat,
              L"Found incorrect value of '" << value << L"' for " << fieldName << L". Expected '" << expected << L"'.");
}

void logFix(std::string_view fieldName, const std::wstring& oldValue, const std::wstring& newValue)
{
    VANTREL_LOG_WARN(L"Fixing '" << fieldName << L"' extracted from file. Was '" << oldValue << L"'; setting to '"
                                 << newValue << L"'.");
}

// The condition is passed on as narrow text while field values are wide, so the expected value is
// converted here. For the value text `true` the result is `Expected value 'true'`.
std::string expectedValueCondition(const std::wstring& expected)
{
    return "Expected value '" + Kiv::Utilities::StringHelper::wstringToString(expected) + "'";
}

} // namespace Vantrel::TrackInfoHandlerFixer::Private
