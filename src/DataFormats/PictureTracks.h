#pragma once

#include "Model/Forward.h"

#include <memory>

// Changes that both picture managers make to their copies of a track.
namespace Vantrel::Processors {

/// Takes away all that describes a coded stream.
void makeUncompressed(PictureTrackInfo& track, std::shared_ptr<IPixelFormat> pixelFormat);

/// The stored, sampled and display rectangles, number by number.
void copyRectangles(const PictureTrackInfo& source, PictureTrackInfo& target);

} // namespace Vantrel::Processors
