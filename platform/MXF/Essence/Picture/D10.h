#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"

#include <cstdint>

/// The variants of ST 356 as the labels of ST 386 number them.
namespace MXF::SDK::GenericContainer::D10 {

/// The values are those of the 625-line variants; each 525-line variant follows its own.
enum class BitRateClass : std::uint8_t { None = 0, Rate50 = 1, Rate40 = 3, Rate30 = 5 };

constexpr BitRateClass classOf(std::uint64_t bitRate)
{
    return bitRate <= 30'000'000   ? BitRateClass::Rate30
           : bitRate <= 40'000'000 ? BitRateClass::Rate40
                                   : BitRateClass::Rate50;
}

/// `None` counts as 50 Mb/s, which holds any frame.
constexpr std::uint8_t variant(BitRateClass bitRateClass, const Templates::Rational32& frameRate)
{
    const BitRateClass effective = bitRateClass == BitRateClass::None ? BitRateClass::Rate50 : bitRateClass;
    return static_cast<std::uint8_t>(effective) + (frameRate == 25 ? 0 : 1);
}

constexpr Types::UniversalLabel containerLabel(BitRateClass bitRateClass, const Templates::Rational32& frameRate)
{
    constexpr std::uint8_t definedTemplate = 0x01;
    return GenericContainer::containerLabel(0x01, 0x01, variant(bitRateClass, frameRate), definedTemplate);
}

constexpr std::uint32_t maximumFrameSize(BitRateClass bitRateClass, const Templates::Rational32& frameRate)
{
    constexpr std::uint32_t sizes[] = {250'000, 208'541, 200'000, 166'833, 150'000, 125'125};
    return sizes[variant(bitRateClass, frameRate) - 1];
}

} // namespace MXF::SDK::GenericContainer::D10
