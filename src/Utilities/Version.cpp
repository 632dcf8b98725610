#include "Utilities/Version.h"

namespace Vantrel::Utilities {

const wchar_t* libraryVersion()
{
    return L"" VANTREL_VERSION;
}

} // namespace Vantrel::Utilities
