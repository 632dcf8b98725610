#pragma once

#include "Model/Forward.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Vantrel::OpAtom {

class MoravelReadingObjectsContainer;

/// Positions, in ascending order, of the tracks that no atom file has filled yet.
using UnlinkedTracks = std::vector<std::size_t>;

/// Replaces each track of the description that the atom file at `path` carries by one described from the file's own
/// descriptor, keeping the old one's identity and timing, and removes its position from `unlinked`. A track is the
/// file's when its package is the file's file mob, or else when it comes from the same physical-source track as one
/// of the file's channels. True when the file is complete. A file that fills no track is only logged.
bool linkMediaTrack(MoravelReadingObjectsContainer& container, const std::wstring& path, UnlinkedTracks& unlinked,
                    AssetInfo& assetInfo);

} // namespace Vantrel::OpAtom
