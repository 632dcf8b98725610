#pragma once

#include "platform/MXF/Essence/AVC/ParameterSets.h"
#include "platform/MXF/Essence/Picture/PictureFormat.h"

#include <cstdint>
#include <optional>

/// What follows from a sequence parameter set.
namespace MXF::SDK::Essence::MPEG::AVC {

/// With the label of the unconstrained profile, and without the order of the fields.
GenericContainer::PictureFormat pictureFormatOf(const SequenceParameterSet& sps);

bool isIntraProfile(const SequenceParameterSet& sps);

/// The most frames that can come before another in stored order and after it in display order.
unsigned reorderDepth(const SequenceParameterSet& sps);

struct RP2027Class {
    Types::UniversalLabel coding;
    std::uint32_t frameSize; ///< With the 512 bytes of parameter sets.
};

/// Nothing unless profile and raster are those of class 50 or 100.
std::optional<RP2027Class> rp2027ClassOf(const SequenceParameterSet& sps, const Templates::Rational32& frameRate);

} // namespace MXF::SDK::Essence::MPEG::AVC
