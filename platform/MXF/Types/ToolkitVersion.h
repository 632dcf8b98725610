#pragma once

#include "platform/MXF/Types/ProductVersion.h"

#include <string>

/// What a file's identification says about the MXF layer that wrote it.
namespace MXF::SDK {

namespace Version {

inline constexpr Types::ProductVersion toolkitVersion{1, 0, 0, 0, Types::ProductVersion::RELEASE_RELEASED};

inline std::wstring versionString()
{
    return std::to_wstring(toolkitVersion.major()) + L"." + std::to_wstring(toolkitVersion.minor()) + L"." +
           std::to_wstring(toolkitVersion.patch());
}

} // namespace Version

namespace Platform {

inline std::wstring platformName()
{
    return L"Linux";
}

} // namespace Platform
} // namespace MXF::SDK
