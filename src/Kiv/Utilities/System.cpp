#include "Kiv/Utilities/System.h"

#include "Kiv/Utilities/StringHelper.h"

#include <cerrno>
#include <system_error>

namespace Kiv::Utilities {

std::wstring System::lastErrorMessage()
{
    return errorMessage(errno);
}

std::wstring System::errorMessage(int error)
{
    return StringHelper::fromUTF8Lossy(std::generic_category().message(error));
}

} // namespace Kiv::Utilities
