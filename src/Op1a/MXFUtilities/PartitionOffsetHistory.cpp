/*
 * Carries partition offsets from one reader of a file to the next, through a shared store keyed by
 * the file's path.
 */
#include "Op1a/MXFUtilities/PartitionOffsetHistory.h"

#include "Op1a/PartitionOffsetSharingSingleton.h"
#include "platform/MXF/Reading/Reader2.h"

namespace Vantrel::Op1a::MXFUtilities {

void optimizeWithPartitionOffsetHistory(MXFIO::Reader2& reader, const std::wstring& path)
{
    // Offset 0 means that nothing is known, and the reader is left as it was.
    if (const std::uint64_t offset = PartitionOffsetSharingSingleton::getInstance().largestKnownPartitionOffset(path))
        reader.partitionAtOffset(offset);
}

void storeLastPartitionLoadedForOptimization(MXFIO::Reader2& reader, const std::wstring& path)
{
    if (const MXFIO::Partition* partition = reader.lastLoadedPartition())
        PartitionOffsetSharingSingleton::getInstance().registerOffset(path, partition->offset());
}

} // namespace Vantrel::Op1a::MXFUtilities
