#pragma once

#include "platform/Codecs/Kestrix/Keys.h"
#include "platform/Pixels/Image.h"

#include <span>

namespace codecs {

struct PixelFormatCode {
    std::uint32_t code;
    Pixels::PixelLayout layout;
};

/// The layouts that uncompressed pictures can have on their way into and out of a driver.
std::span<const PixelFormatCode> pixelFormatCodes();

/// An uncompressed picture format, as its node states it.
struct UncompressedPicture {
    Pixels::BufferFormat buffer;
    bool singleField = false;
    bool firstFieldOnTop = true;   ///< Also of a single field.
    bool secondFieldFirst = false; ///< In time: a field dominance of 2.

    /// Sets `firstFieldOnTop`, and the buffer's scan if it has two fields.
    void setFirstFieldOnTop(bool onTop);
};

NIBPtr<IKXNode> describePicture(const UncompressedPicture& picture);

/// Throws `CodecError` for a node that describes no picture that can be worked on.
UncompressedPicture readPicture(const IKXNode& node);

} // namespace codecs
