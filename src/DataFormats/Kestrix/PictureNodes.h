#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Kestrix/Node.h"

// Picture tracks in the terms of Kestrix.
namespace Vantrel::Processors {

/// The query by which a decoder is found: the properties of the track's MXF descriptor.
/// Null for a track without an essence coding label or a colour model.
NIBPtr<codecs::IKXNode> createPictureIdentifyQuery(const PictureTrackInfo& track);

/// The format of an uncompressed track; null when Kestrix has no code for its pixel format.
NIBPtr<codecs::IKXNode> createUncompressedVideoKXNode(const PictureTrackInfo& track);

/// A copy of an uncompressed format with the row sizes of the track's pixel format.
NIBPtr<codecs::IKXNode> recreateDFNodeWithNewRowBytes(const codecs::IKXNode& format, const PictureTrackInfo& track);

} // namespace Vantrel::Processors
