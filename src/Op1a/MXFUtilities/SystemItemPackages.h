#pragma once

#include "Op1a/Forward.h"
#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/Types/UMID32.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Vantrel::Op1a::MXFUtilities {

/// Where the system items of an essence container name a package.
struct SystemItemNames {
    /// The file offsets of the package UIDs.
    std::vector<std::uint64_t> places;
    /// Where the container could not be read further, before its end, where no index led past: a damaged packet, or
    /// the end of the file. The system items after it are not known.
    std::optional<std::uint64_t> unreadFrom;
};

/// The package UIDs equal to `uid` in the package metadata sets of an essence container's system items, as RDD 9 has
/// each content package name its file package. Edit units are found by the index, and past the last that it gives
/// (all of them where it gives none) by reading the container's partitions packet by packet; a system item that cannot
/// be read names nothing. Reads `file` and moves it.
SystemItemNames systemItemsNaming(EssenceContainerIndexer& indexer, MXF::SDK::DataIO::RandomAccessDataSource& file,
                                  const MXF::SDK::Types::UMID32& uid);

} // namespace Vantrel::Op1a::MXFUtilities
