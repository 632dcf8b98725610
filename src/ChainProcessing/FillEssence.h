#pragma once

#include "DataIO/ElementUnitSource.h"
#include "Model/Forward.h"

// What stands in where a track has no essence: black, silence or empty ancillary data. Any other kind of track
// throws `InvalidFormat`.

namespace Vantrel::ChainProcessing {

/// The uncompressed format in which fill for the track is generated.
EssenceTrackInfo_ptr createFillTrackInfo(const EssenceTrackInfo& track);

/// An endless source, one edit unit at a time. The track must be uncompressed.
DataIO::ElementUnitSource_ptr createFillElementUnitSource(const EssenceTrackInfo& track);

} // namespace Vantrel::ChainProcessing
