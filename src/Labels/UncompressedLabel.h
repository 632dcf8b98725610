#pragma once

#include "Model/Forward.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

inline constexpr std::wstring_view UNCOMPRESSED_FAMILY = L"Uncompressed";

/// The target of "Uncompressed", optionally followed by a frame layout: the source as it is decoded, without padding.
PictureTrackInfo_ptr parseUncompressedLabel(const PictureTrackInfo& source, std::wstring_view label);

/// The name of a frame layout in those labels.
std::wstring layoutToString(std::uint8_t frameLayout);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
