#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeCode.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer {

/// The flags of an index entry (ST 377-1, ST 381-2, ST 381-3).
namespace EditUnitFlags {
inline constexpr std::uint8_t randomAccess = 0x80;
inline constexpr std::uint8_t sequenceHeader = 0x40;
inline constexpr std::uint8_t forwardPrediction = 0x20;
inline constexpr std::uint8_t backwardPrediction = 0x10;
inline constexpr std::uint8_t offsetsOutOfRange = 0x08;
inline constexpr std::uint8_t idrPicture = 0x04;
inline constexpr std::uint8_t pPicture = 0x02;
inline constexpr std::uint8_t bPicture = 0x03;
} // namespace EditUnitFlags

/// A piece of essence as an analyser cuts it, with its finished index entry.
struct EditUnit {
    DataIO::Chain chain;
    Templates::Rational32 duration; ///< In seconds.

    /// From this unit's place in stored order to the stored unit that is displayed at that place.
    std::int8_t temporalOffset = 0;
    /// Back to the unit at which decoding must start for this one; 0 for a key frame.
    std::int8_t keyFrameOffset = 0;
    std::uint8_t flags = EditUnitFlags::randomAccess;

    Utils::TimeCode timeCode; ///< Undefined unless the bitstream carries one.
};

} // namespace MXF::SDK::GenericContainer
