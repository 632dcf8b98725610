/*
 * Fetches the system's text for an error number, either the thread's current `errno` or one the
 * caller kept.
 */
#include "Kiv/Utilities/System.h"

#include "Kiv/Utilities/StringHelper.h"
#include "platform/Machine/SystemError.h"

#include <cerrno>

namespace Kiv::Utilities {

std::wstring System::lastErrorMessage()
{
    return errorMessage(errno);
}

std::wstring System::errorMessage(int error)
{
    return StringHelper::fromUTF8Lossy(Machine::systemErrorText(error));
}

} // namespace Kiv::Utilities
