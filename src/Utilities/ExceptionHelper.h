#pragma once

#include "Kiv/Utilities/System.h"

namespace Vantrel::Utilities::ExceptionHelper {

/// The operating system's text for the calling thread's `errno`.
inline std::wstring lastErrorMessage()
{
    return Kiv::Utilities::System::lastErrorMessage();
}

} // namespace Vantrel::Utilities::ExceptionHelper
