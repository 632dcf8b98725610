#pragma once

#include "DataIO/ElementUnit.h"
#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel::Processors {

/// A new 16-byte-aligned block of exactly `size` bytes, whole in one slice; an empty slice when the memory cannot be
/// had, for the caller to report.
DataIO::Slice allocateFrame(std::uint64_t size);

/// Throws `InvalidState` for a `PictureTrackInfo` cast that found another kind of track.
PictureTrackInfo_const_ptr expectPicture(const EssenceTrackInfo_const_ptr& track, const wchar_t* processorName);

} // namespace Vantrel::Processors
