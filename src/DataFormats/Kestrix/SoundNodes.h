#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Kestrix/Node.h"

// Sound tracks in the terms of Kestrix, and back.
namespace Vantrel::Processors {

/// The query by which a decoder is found; null for an encoding that Kestrix is not to decode.
NIBPtr<codecs::IKXNode> createSoundIdentifyQuery(const SoundTrackInfo& track);

/// A copy of `track` as PCM in an uncompressed format that Kestrix offers; null unless its samples are interleaved and
/// signed. Throws `InvalidElement` when a node lacks its field, and `NotImplemented` for an unknown code.
SoundTrackInfo_ptr createUncompressedSoundTrack(const codecs::IKXNode& format, const SoundTrackInfo& track);

} // namespace Vantrel::Processors
