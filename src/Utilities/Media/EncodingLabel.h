#pragma once

#include <string_view>

namespace Vantrel::Utilities {

/// Stands between the base of an encoding label and its extension.
inline constexpr std::wstring_view ENCODING_LABEL_SEPARATOR = L" - ";

/// The label without its extension.
constexpr std::wstring_view labelBase(std::wstring_view label)
{
    return label.substr(0, label.find(ENCODING_LABEL_SEPARATOR));
}

} // namespace Vantrel::Utilities
