#include "Op1a/MXFUtilities/SystemItemPackages.h"

#include "Op1a/EssenceContainerIndexer.h"
#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/KLV/Reader.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Writing/SystemItemGenerator.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace Vantrel::Op1a::MXFUtilities {

namespace {

namespace KLV = MXF::SDK::KLV;
using MXF::SDK::GenericContainer::packageMetadataSetKey;
using MXF::SDK::GenericContainer::systemMetadataPackKey;
using MXF::SDK::GenericContainer::umidItemTag;
using MXF::SDK::Types::UMID32;

/// Far more than the few items of a package metadata set, which is read whole.
constexpr std::uint64_t largestPackageMetadataSet = 65536;

/// Where the value of the set's UMID item equal to `uid` lies within the set.
std::optional<std::uint64_t> umidItemIn(std::span<const std::uint8_t> set, const UMID32& uid)
{
    MXF::SDK::DataIO::ByteReader items(set);
    constexpr std::size_t tagAndLength = 3;
    while (items.remaining() >= tagAndLength) {
        const std::uint8_t tag = items.u8();
        const std::uint16_t length = items.u16();
        if (length > items.remaining())
            return std::nullopt;
        const std::size_t at = items.position();
        const std::span<const std::uint8_t> value = items.bytes(length);
        if (tag == umidItemTag && std::ranges::equal(value, uid.bytes()))
            return at;
    }
    return std::nullopt;
}

/// The file offset of the UID in the system item at `offset`, if it names `uid`.
std::optional<std::uint64_t> placeNaming(KLV::Reader& reader, std::uint64_t offset, const UMID32& uid)
{
    reader.seek(offset);
    const std::optional<KLV::Packet> pack = reader.nextKLV();
    if (!pack || !MXF::SDK::Types::equalIgnoringVersion(pack->key(), systemMetadataPackKey))
        return std::nullopt;
    const std::optional<KLV::Packet> set = reader.nextKLV();
    if (!set || !MXF::SDK::Types::equalIgnoringVersion(set->key(), packageMetadataSetKey, KLV::keySize - 1) ||
        set->length() > largestPackageMetadataSet)
        return std::nullopt;
    std::vector<std::uint8_t> items(set->length());
    set->value().readValue(items.data());
    const std::optional<std::uint64_t> at = umidItemIn(items, uid);
    return at ? std::optional(set->valueAbsoluteOffset() + *at) : std::nullopt;
}

/// Calls `visit` with the file offset of each content package that the index gives, and gives the offset of the last.
template <typename Visit>
std::optional<std::uint64_t> forEachIndexedPackage(EssenceContainerIndexer& indexer, Visit visit)
{
    // A content package begins with its system item, the first element that the index gives of an edit unit.
    constexpr std::uint32_t firstElement = 0;
    std::uint64_t bodyOffset = 0;
    std::uint64_t fileOffset = 0;
    std::optional<std::uint64_t> last;
    for (std::uint64_t editUnit = 0; indexer.editUnitOffset(editUnit, firstElement, bodyOffset) &&
                                     indexer.fileAbsoluteOffset(bodyOffset, fileOffset);
         ++editUnit) {
        visit(fileOffset);
        last = fileOffset;
    }
    return last;
}

/// The next packet, if there is one, and whether the bytes there could not be read as one.
std::pair<std::optional<KLV::Packet>, bool> nextPacket(KLV::Reader& reader)
{
    try {
        return {reader.nextKLV(), false};
    } catch (const MXF::SDK::Exceptions::KeyNotFound&) {
    } catch (const MXF::SDK::Exceptions::InvalidLength&) {
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        // Damaged, or cut short: what follows cannot be found without an index.
    }
    return {std::nullopt, true};
}

/// Calls `visit` with the file offset of each system item of the container that lies past `past`, read packet by
/// packet: where there is no index, or from the last content package that it gives on. Gives the offset of a packet
/// that could not be read, before the end of the container.
template <typename Visit>
std::optional<std::uint64_t> forEachPacket(EssenceContainerIndexer& indexer, KLV::Reader& reader,
                                           std::optional<std::uint64_t> past, Visit visit)
{
    for (const EssenceContainerIndexer::BodyRange& range : indexer.bodyRanges()) {
        const std::uint64_t end = range.fileOffset + std::min(range.size, UINT64_MAX - range.fileOffset);
        if (past && *past >= end)
            continue;
        reader.seek(past ? std::max(range.fileOffset, *past) : range.fileOffset);
        while (reader.absoluteOffset() < end) {
            const auto [packet, unreadable] = nextPacket(reader);
            // The essence of a last partition runs to the end of the file.
            if (!packet && !unreadable && end == UINT64_MAX)
                break;
            if (!packet)
                return reader.absoluteOffset();
            if (MXF::SDK::Types::equalIgnoringVersion(packet->key(), systemMetadataPackKey)) {
                if (!past || packet->keyAbsoluteOffset() > *past)
                    visit(packet->keyAbsoluteOffset());
                reader.seek(packet->endAbsoluteOffset());
            }
        }
    }
    return std::nullopt;
}

} // namespace

SystemItemNames systemItemsNaming(EssenceContainerIndexer& indexer, MXF::SDK::DataIO::RandomAccessDataSource& file,
                                  const UMID32& uid)
{
    SystemItemNames names;
    std::vector<std::uint64_t>& places = names.places;
    KLV::Reader reader(file);
    const auto visit = [&](std::uint64_t offset) {
        try {
            if (const std::optional<std::uint64_t> place = placeNaming(reader, offset, uid))
                places.push_back(*place);
        } catch (const MXF::SDK::Exceptions::KeyNotFound&) {
        } catch (const MXF::SDK::Exceptions::InvalidLength&) {
        } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
            // Damaged or cut short: such a system item names nothing.
        }
    };
    // An index may give only the first edit units, as that of a writer that stopped indexing does.
    const std::optional<std::uint64_t> lastIndexed = forEachIndexedPackage(indexer, visit);
    names.unreadFrom = forEachPacket(indexer, reader, lastIndexed, visit);
    return names;
}

} // namespace Vantrel::Op1a::MXFUtilities
