#pragma once

#include "platform/MXF/Packs/PartitionPack.h"

#include <cstdint>
#include <span>

namespace MXF::SDK::Metadata {
class PartitionMetadata;
}

/// The points at which the user of a `Creator` takes part. All run inside its calls, and their exceptions pass through.
namespace MXF::SDK::MXFIO {

/// Is told of each new partition.
class CreatorListener {
public:
    virtual ~CreatorListener() = default;
    virtual void handlePartition(std::uint64_t offset, const Packs::PartitionPack& pack) = 0;
};

/// Has the last word on header metadata, each time that it is written.
class PartitionMetadataSerializationListener {
public:
    virtual ~PartitionMetadataSerializationListener() = default;

    /// The descriptors and durations are up to date. `position` is the offset of the partition.
    virtual void beforeSerialization(std::uint64_t position, Packs::PartitionPack::PartitionKind kind,
                                     Metadata::PartitionMetadata& metadata) = 0;
    virtual void afterSerialization(std::span<const std::uint8_t> /*bytes*/) {}
};

/// Numbers the streams of the `n`th essence container, counted from 1.
class AbstractSIDGenerator {
public:
    virtual ~AbstractSIDGenerator() = default;
    virtual std::uint32_t bodySID(std::uint32_t n) const = 0;
    virtual std::uint32_t indexSID(std::uint32_t n) const = 0;
};

} // namespace MXF::SDK::MXFIO
