#pragma once

#include "platform/MXF/Essence/Picture/MPEG2VideoHeaders.h"

#include <cstddef>
#include <cstdint>
#include <span>

/// The fields of ISO/IEC 13818-2 that the fixers look at, each placed from the first byte of its header's start code.
namespace Vantrel::Processors::MPEG2Fields {

using enum MXF::SDK::GenericContainer::MPEG::MPEG2Video::StartCode;

struct Field {
    unsigned byte;
    unsigned firstBit; ///< 0 is the byte's most significant.
    unsigned bits;

    /// The bytes that a header needs to hold the field.
    constexpr std::size_t end() const { return byte + (firstBit + bits + 7) / 8; }

    std::uint32_t read(std::span<const std::uint8_t> header) const;
    void write(std::span<std::uint8_t> header, std::uint32_t value) const;
};

// The sequence header, without its quantiser matrices.
inline constexpr std::size_t sequenceHeaderSize = 12;
inline constexpr Field aspectRatioInformation{7, 0, 4};
inline constexpr Field frameRateCode{7, 4, 4};
inline constexpr Field bitRateValue{8, 0, 18};
inline constexpr std::uint64_t bitRateUnit = 400;

enum FrameRateCode : std::uint32_t { FrameRate2398 = 1, FrameRate25 = 3, FrameRate2997 = 4, FrameRate60 = 8 };

// Every extension; the sequence extension.
inline constexpr Field extensionIdentifier{4, 0, 4};
inline constexpr Field bitRateExtension{6, 3, 12};

// The picture header, as far as all kinds of picture have it.
inline constexpr std::size_t pictureHeaderSize = 8;
inline constexpr Field temporalReference{4, 0, 10};
inline constexpr Field pictureCodingType{5, 2, 3};

enum PictureCodingType : std::uint32_t { IPicture = 1, BPicture = 3, DPicture = 4 };

} // namespace Vantrel::Processors::MPEG2Fields
