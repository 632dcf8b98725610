#pragma once

#include "platform/AAF/Types/MobID.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/UUID.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <cstdint>

/// The AAF layer: AAF files and OP-Atom media, as one object model that it shares with the MXF layer.
namespace Moravel14::Zuvo::Generic {

namespace Types {
using MXF::SDK::Types::UniversalLabel;
using MXF::SDK::Types::UUID;
} // namespace Types

using MXF::SDK::Templates::Rational32;
using MXF::SDK::Templates::Rational64;
using Types::MobID;
using Types::NULL_MOB_ID;
using Types::UniversalLabel;
using Types::UUID;
using namespace MXF::SDK::Types::Literals;

using SlotID = std::uint32_t;

/// In place of a length that is not known, or not yet.
inline constexpr std::int64_t unknownLength = -1;

/// The nearest whole number, halves away from zero; 0 for a zero denominator. Throws `InvalidFile` beyond 2^60.
std::int64_t round(const Rational64& value);

/// The nearest number of edit units at another rate. Throws `InvalidFile` for a rate that is not positive, and for a
/// number beyond 2^60, so that sums of them cannot overflow.
std::int64_t convertUnits(std::int64_t units, const Rational32& from, const Rational32& to);

/// Whether `convertUnits` keeps a position to within less than one unit of `from`: a sample counted at 48000/1 that
/// lies on a frame boundary at 25/1, or on the nearest sample to one at 30000/1001.
bool convertsInPlace(std::int64_t units, const Rational32& from, const Rational32& to);

} // namespace Moravel14::Zuvo::Generic
