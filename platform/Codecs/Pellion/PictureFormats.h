#pragma once

#include "platform/Codecs/Pellion/DataFormat.h"
#include "platform/Codecs/Picture/CodedPictureFormat.h"

#include <optional>

namespace Pellion {

/// What the codecs need to know of a compressed picture format; nothing if they cannot code it in this direction.
std::optional<codecs::CodedPictureFormat> codedFormatOf(const IDataFormat& compressed, Direction direction);

/// The buffer of an uncompressed format that goes with `coded`, if it is one that the enumerator offers.
std::optional<Pixels::BufferFormat> bufferFormatOf(const IDataFormat& uncompressed,
                                                   const codecs::CodedPictureFormat& coded);

} // namespace Pellion
