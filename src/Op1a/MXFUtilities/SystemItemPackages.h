#pragma once

#include "Op1a/Forward.h"
#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/Types/UMID32.h"

#include <cstdint>
#include <vector>

namespace Vantrel::Op1a::MXFUtilities {

/// The file offsets of the package UIDs equal to `uid` in the package metadata sets of an essence container's system
/// items, as RDD 9 has each content package name its file package. Edit units are found by the index, and past the last
/// that it gives (all of them where it gives none) by reading the container's partitions packet by packet; a system
/// item that cannot be read names nothing. Reads `file` and moves it.
std::vector<std::uint64_t> systemItemsNaming(EssenceContainerIndexer& indexer,
                                             MXF::SDK::DataIO::RandomAccessDataSource& file,
                                             const MXF::SDK::Types::UMID32& uid);

} // namespace Vantrel::Op1a::MXFUtilities
