#pragma once

#include "platform/Codecs/Picture/CodedPictureFormat.h"

#include <string_view>

namespace codecs {

/// The pictures that a caller wants coded.
struct EncodeRequest {
    unsigned width = 0;
    unsigned height = 0;
    bool interlaced = false;
    FrameRate rate;
    unsigned depth = 0; ///< 0 leaves it to the preset.
    bool alpha = false;
    // Only the presets for any raster follow these; the others have their standard's.
    bool bottomFieldFirst = false;
    bool singleField = false;
};

/// The format in which a preset codes such pictures. Throws `CodecError`, with the reason, for an unknown preset and
/// for a raster or rate that it cannot code.
CodedPictureFormat formatOfPreset(std::string_view key, const EncodeRequest& request);

} // namespace codecs
