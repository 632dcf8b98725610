#pragma once

#include "platform/MXF/KLV/Keys.h"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::KLV {
class Packet;
}

namespace MXF::SDK::DataIO {
class DataSink;
}

namespace MXF::SDK::Packs {

bool isPartitionPack(const KLV::Key& key);

/// The pack with which every partition starts (ST 377-1, 7.1). Its offsets count from the header partition, and so
/// leave out any run-in.
struct PartitionPack {
    enum class PartitionKind : std::uint8_t { Header = 2, Body = 3, Footer = 4 };

    /// Byte 14 of the key.
    enum class Status : std::uint8_t {
        OpenIncomplete = 1,
        ClosedIncomplete = 2,
        OpenComplete = 3,
        ClosedComplete = 4,
        GenericStream = 0x11, ///< ST 410.
    };

    static constexpr KLV::Key keyPrefix = "060e2b34.02050101.0d010201.01000000"_ul;
    static constexpr std::size_t keyPrefixSize = 13;

    /// The part of the value before the batch of essence containers.
    static constexpr std::size_t fixedSize = 80;
    /// Room for thousands of container labels; what claims more is not a partition pack.
    static constexpr std::uint64_t maximumValueSize = 65536;

    PartitionPack() = default;

    /// Throws `InvalidLength` unless the key is a partition pack's and the value holds a whole batch of 16-byte labels.
    explicit PartitionPack(const KLV::Packet& packet);

    static Status statusOf(bool closed, bool complete);

    bool isOpen() const { return status == Status::OpenIncomplete || status == Status::OpenComplete; }
    bool isComplete() const { return status == Status::OpenComplete || status == Status::ClosedComplete; }
    bool isGenericStreamsPartition() const { return status == Status::GenericStream; }
    bool isFooter() const { return partitionKind == PartitionKind::Footer; }
    KLV::Key key() const;

    /// The whole KLV. A pack that was read keeps the size of its length field.
    std::vector<std::uint8_t> serialize() const;
    void serialize(DataIO::DataSink& sink) const;
    std::uint64_t serializedSize() const { return serialize().size(); }

    PartitionKind partitionKind = PartitionKind::Header;
    Status status = Status::OpenIncomplete;
    std::uint16_t majorVersion = 1;
    std::uint16_t minorVersion = 3;
    std::uint32_t kagSize = 1;
    std::uint64_t thisPartition = 0;
    std::uint64_t previousPartition = 0;
    std::uint64_t footerPartition = 0; ///< 0 while unknown.
    std::uint64_t headerByteCount = 0; ///< From the key of the primer pack, with the fill that follows the sets.
    std::uint64_t indexByteCount = 0;  ///< From the key of the first segment, with the fill that follows the last.
    std::uint32_t indexSID = 0;
    std::uint64_t bodyOffset = 0; ///< Where this partition's essence stands in its container's stream.
    std::uint32_t bodySID = 0;
    Types::UniversalLabel operationalPattern;
    std::vector<Types::UniversalLabel> essenceContainers;

private:
    void parse(std::span<const std::uint8_t> value);

    std::size_t m_berSize = 4;
};

} // namespace MXF::SDK::Packs
