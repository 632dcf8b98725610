#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Kestrix/Node.h"

namespace Vantrel::Processors {

/// Adds the track's primaries, transfer characteristic and coding equations to an encoder's query, under the names
/// that Kestrix has for them. One that is absent or has no name is left out, or with `fillUnspecified` is said to be
/// so.
void forgeColorLabels(const PictureTrackInfo& track, codecs::IKXNode& query, bool fillUnspecified);

} // namespace Vantrel::Processors
