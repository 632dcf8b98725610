#pragma once

#include "Op1a/Forward.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MXF::SDK::DataIO {
class RandomAccessDataSink;
}

namespace MXF::SDK::MXFIO {
class Partition;
}

namespace MXF::SDK::Packs {
struct RandomIndexPack;
}

namespace Vantrel::Op1a::MXFUtilities {

/// Writes edited header metadata back into the file that the reader reads, through a sink on the same bytes, without
/// moving any essence. Each closed partition that carries header metadata takes the new one where the old one stood,
/// if it fits, and is marked open if not. The footer is written anew, after its index and before the random index
/// pack, when it has header metadata that could not be replaced in place, or when it has none and no other partition
/// took the new metadata; the file never becomes shorter.
///
/// Everything is read and planned before the first byte is written. Throws `IOError` where a seek goes astray.
void updateMetadataInFile(MXFIO::Reader2& reader, PartitionMetadata& metadata,
                          MXF::SDK::DataIO::RandomAccessDataSink& sink);

namespace FileMetaUpdater {

/// The whole KLVs of the index table segments of a partition, in file order.
std::vector<std::vector<std::uint8_t>> preserveIndex(const MXFIO::Partition& partition);

/// The serialized metadata, with a fill item for the rest of the area; false, writing nothing, if it does not fit.
bool updatePartitionMetadata(MXF::SDK::DataIO::RandomAccessDataSink& sink, const std::vector<std::uint8_t>& metadata,
                             const MXFIO::Partition& partition);

/// Rewrites the key of the partition pack with an open status, which tells readers to look elsewhere.
void markPartitionOpen(MXF::SDK::DataIO::RandomAccessDataSink& sink, const MXFIO::Partition& partition);

/// The footer with the metadata, at least 64 KiB of fill, the index segments and the random index pack, if any,
/// reaching at least to `minimumEnd`.
void recreateFooterPartition(MXF::SDK::DataIO::RandomAccessDataSink& sink, const PartitionMetadata& metadata,
                             const MXFIO::Partition& footer,
                             const std::vector<std::vector<std::uint8_t>>& indexSegments,
                             const std::shared_ptr<const MXF::SDK::Packs::RandomIndexPack>& rip,
                             std::uint64_t minimumEnd);

} // namespace FileMetaUpdater

} // namespace Vantrel::Op1a::MXFUtilities
