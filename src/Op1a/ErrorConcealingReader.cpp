#include "Op1a/ErrorConcealingReader.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Vantrel::Op1a {

namespace SDK = MXF::SDK;
using SDK::Packs::PartitionPack;

namespace {

constexpr std::size_t itemSizeOffset = PartitionPack::fixedSize + 4;
constexpr std::array<std::uint8_t, 4> labelItemSize = {0, 0, 0, 16};
constexpr std::uint64_t shortestValue = itemSizeOffset + labelItemSize.size();

} // namespace

std::unique_ptr<PartitionPack> ErrorConcealingReader::loadPartitionPack(SDK::KLV::Packet& packet)
{
    try {
        return Reader2::loadPartitionPack(packet);
    } catch (const SDK::Exceptions::InvalidLength&) {
        KIV_ENFORCE(
            SDK::Packs::isPartitionPack(packet.key()), SDK::Exceptions::InvalidFormat,
            L"Trying to load a PartitionPack from a KLV whose key is not indicating a PartitionPack is present.");
        if (std::unique_ptr<PartitionPack> repaired = concealErrorFromKLV(packet))
            return repaired;
        throw;
    }
}

std::unique_ptr<PartitionPack> ErrorConcealingReader::concealErrorFromKLV(const SDK::KLV::Packet& packet)
{
    if (packet.length() < shortestValue || packet.length() > PartitionPack::maximumValueSize)
        return nullptr;

    std::vector<std::uint8_t> value(packet.length());
    try {
        packet.value().readValue(value.data());
    } catch (const SDK::Exceptions::NotEnoughData&) {
        return nullptr;
    }

    const auto itemSize = value.begin() + itemSizeOffset;
    if (std::equal(labelItemSize.begin(), labelItemSize.end(), itemSize))
        return nullptr;
    std::copy(labelItemSize.begin(), labelItemSize.end(), itemSize);

    SDK::DataIO::Memory::MemoryDataSource repaired(value);
    return std::make_unique<PartitionPack>(SDK::KLV::Packet(
        packet.key(), packet.berLength(), packet.keyAbsoluteOffset(), SDK::KLV::Value(repaired, value.size())));
}

void ErrorConcealingReader::indexByteCountErrorConcealed(const SDK::MXFIO::Partition* partition) const
{
    VANTREL_LOG_WARN(L"For partition starting at offset " << partition->offset()
                                                          << L", IndexByteCount error was concealed near offset "
                                                          << source().absoluteOffset() << L".");
}

} // namespace Vantrel::Op1a
