#pragma once

#include "platform/MXF/Types/TimeStamp.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UUID.h"

#include <cstdint>

/// Makers of fresh values. All may be called from any thread.
namespace MXF::SDK::Types::Factories {

namespace UID {

/// Byte 11 of a UMID (ST 330).
enum class MaterialType : std::uint8_t { MixedGroup = 0x0D, NotIdentified = 0x0F };

/// The upper and the lower half of byte 12 of a UMID.
enum class MaterialNumberType : std::uint8_t { SMPTE = 0x10, UUID = 0x20 };
enum class InstanceNumberType : std::uint8_t { Undefined = 0, PseudoRandom = 2 };

/// A random UUID.
UUID generateUUID();

/// A UMID for new material, which therefore has the instance number 0.
UMID32 generateBasicUMID(MaterialType materialType = MaterialType::MixedGroup,
                         MaterialNumberType materialNumberType = MaterialNumberType::SMPTE,
                         InstanceNumberType instanceNumberType = InstanceNumberType::PseudoRandom);

} // namespace UID

namespace TimeStamp {

Types::TimeStamp getCurrentDate();

}

} // namespace MXF::SDK::Types::Factories
