/*
 * Gives the library's version as text and as an MXF product version, both from the VANTREL_VERSION
 * macros.
 */
#include "Utilities/Version.h"

namespace Vantrel::Utilities {

const wchar_t* libraryVersion()
{
    return L"" VANTREL_VERSION;
}

MXF::SDK::Types::ProductVersion libraryProductVersion()
{
    constexpr std::uint16_t build = 0;
    return {VANTREL_VERSION_MAJOR, VANTREL_VERSION_MINOR, VANTREL_VERSION_PATCH, build,
            MXF::SDK::Types::ProductVersion::RELEASE_RELEASED};
}

} // namespace Vantrel::Utilities
