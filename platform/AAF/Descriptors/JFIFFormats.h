#pragma once

#include "platform/AAF/Descriptors/Providers.h"

namespace Moravel14::Zuvo::Generic::Descriptors {

/// The JFIF formats have fixed rasters, whose picture lies at the bottom, and labels under Zuvo's private node.
struct JFIFFormat {
    Providers::JFIFClass jfifClass;
    bool has625Lines;
    std::uint32_t vcid;
    std::uint32_t width;
    std::uint32_t storedHeight;
    std::uint32_t displayHeight;
    std::int32_t firstLines[2];
    UniversalLabel coding;
};

// clang-format off
inline constexpr JFIFFormat jfifFormats[] = {
    {Providers::JFIFClass::Ratio10To1,  false, 75,  720, 248, 243, {16, 278}, "060e2b34.04010101.0e040201.02010103"_ul},
    {Providers::JFIFClass::Ratio10To1,  true,  75,  720, 296, 288, {15, 328}, "060e2b34.04010101.0e040201.02010104"_ul},
    {Providers::JFIFClass::Ratio10To1m, false, 110, 288, 248, 243, {16, 0},   "060e2b34.04010101.0e040201.02010401"_ul},
    {Providers::JFIFClass::Ratio10To1m, true,  110, 288, 296, 288, {15, 0},   "060e2b34.04010101.0e040201.02010402"_ul},
    {Providers::JFIFClass::Ratio14To1,  false, 103, 720, 496, 486, {32, 0},   "060e2b34.04010101.0e040201.02010307"_ul},
    {Providers::JFIFClass::Ratio14To1,  true,  103, 720, 592, 576, {29, 0},   "060e2b34.04010101.0e040201.02010308"_ul},
    {Providers::JFIFClass::Ratio15To1s, false, 78,  352, 248, 243, {16, 0},   "060e2b34.04010101.0e040201.02010201"_ul},
    {Providers::JFIFClass::Ratio15To1s, true,  78,  352, 296, 288, {15, 0},   "060e2b34.04010101.0e040201.02010202"_ul},
};
// clang-format on

} // namespace Moravel14::Zuvo::Generic::Descriptors
