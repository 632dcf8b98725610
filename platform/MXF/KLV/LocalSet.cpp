/*
 * Tells and codes the items of MXF local sets, with the set's key as the one source of the coding.
 * Reading and appending branch on the same byte of that key, so a set must be read and extended
 * with the key it carries.
 */
#include "platform/MXF/KLV/LocalSet.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Types/Enforce.h"

namespace MXF::SDK::KLV {
namespace {

constexpr std::size_t categoryByte = 4;
constexpr std::size_t codingByte = 5;
constexpr std::uint8_t groupCategory = 0x02;
constexpr std::uint8_t twoByteLengths = 0x53;
constexpr std::uint8_t berLengths = 0x13;

} // namespace

bool isLocalSet(const Key& key)
{
    return key[categoryByte] == groupCategory && (key[codingByte] == twoByteLengths || key[codingByte] == berLengths);
}

bool isSameSet(const Key& key, const Key& reference)
{
    // Only the copy takes the reference's coding byte, so a 0x13 key can equal a 0x53 reference,
    // while isLocalSet still judges the key's own byte.
    Key recoded = key;
    recoded[codingByte] = reference[codingByte];
    return isLocalSet(key) && Types::equalIgnoringVersion(recoded, reference);
}

std::uint64_t readItemLength(DataIO::ByteReader& reader, const Key& setKey)
{
    return setKey[codingByte] == berLengths ? ByteCoders::decodeBER(reader) : reader.u16();
}

void appendItem(std::vector<std::uint8_t>& setValue, const Key& setKey, std::uint16_t tag,
                std::span<const std::uint8_t> value)
{
    DataIO::ByteWriter writer(setValue);
    writer.u16(tag);
    if (setKey[codingByte] == berLengths) {
        writer.zeros(usualBERSize);
        // The address is taken after the zeros have grown the vector, since growth may move its
        // storage.
        ByteCoders::codeBER(value.size(), usualBERSize, &setValue[setValue.size() - usualBERSize]);
    } else {
        MXF_ENFORCE(value.size() <= UINT16_MAX, Exceptions::InvalidLength,
                    "A property of " + std::to_string(value.size()) + " bytes does not fit a local set.");
        writer.u16(static_cast<std::uint16_t>(value.size()));
    }
    writer.bytes(value);
}

BatchHeader BatchHeader::read(DataIO::ByteReader& reader, std::size_t minimumItemSize)
{
    const BatchHeader header{reader.u32(), reader.u32()};
    // An empty batch may state any item size, even 0.
    if (header.count != 0 && header.itemSize < minimumItemSize) {
        throw Exceptions::InvalidLength("A batch has items of " + std::to_string(header.itemSize) + " bytes where " +
                                        std::to_string(minimumItemSize) + " are needed.");
    }
    // Three items of 16 bytes need 48 more bytes here.
    reader.require(header.count, header.itemSize);
    return header;
}

} // namespace MXF::SDK::KLV
