#pragma once

#include "platform/Codecs/Pellion/DataFormat.h"
#include "platform/Codecs/Sound/SoundCoding.h"

#include <optional>

namespace Pellion {

constexpr std::uint32_t samplesPerLayer2Frame = 1152;

/// The Layer II format of a pair of sound formats; nothing unless it exists and `uncompressed` is its 16-bit PCM.
std::optional<codecs::CodedSoundFormat> codedSoundOf(const IDataFormat& compressed, const IDataFormat& uncompressed);

} // namespace Pellion
