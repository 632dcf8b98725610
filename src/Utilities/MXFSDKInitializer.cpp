/*
 * Builds the shared MXF state on the first call of `instance`: the standard dictionary and the
 * platform string.
 */
#include "Utilities/MXFSDKInitializer.h"

#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Types/ToolkitVersion.h"

namespace Vantrel::Utilities {

using namespace MXF::SDK;

MXFSDKInitializer& MXFSDKInitializer::instance()
{
    // C++ runs this initialisation once, even when several threads arrive together.
    static MXFSDKInitializer initializer;
    return initializer;
}

MXFSDKInitializer::MXFSDKInitializer()
    : m_dictionary(MetaMetadata::Dictionary::standard()),
      m_platformString(L"MXF::SDK (" + Version::versionString() + L") on " + Platform::platformName())
{
    constexpr std::uint8_t registeredFillKeyVersion = 2;
    KLV::fillItemKey(registeredFillKeyVersion);
}

} // namespace Vantrel::Utilities
