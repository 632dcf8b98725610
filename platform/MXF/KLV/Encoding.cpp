/*
 * Appends KLV packets and fill items to byte vectors and computes the sizes that go with them.
 * Both kinds share `appendKeyAndLength`, and `berSizeFor` settles the width of the length field,
 * so that `keyAndLengthSize` agrees beforehand with what `appendKLV` writes. `fillSizeToGrid`
 * yields totals that `appendFill` accepts.
 */
#include "platform/MXF/KLV/Encoding.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>

namespace MXF::SDK::KLV {
namespace {

void appendKeyAndLength(std::vector<std::uint8_t>& bytes, const Key& key, std::uint64_t length, std::size_t berSize)
{
    DataIO::ByteWriter(bytes).bytes(key.bytes()).zeros(berSize);
    ByteCoders::codeBER(length, berSize, &bytes[bytes.size() - berSize]);
}

std::size_t berSizeFor(std::uint64_t length)
{
    return std::max(usualBERSize, ByteCoders::minimumBERSize(length));
}

} // namespace

std::size_t keyAndLengthSize(std::uint64_t length)
{
    return keySize + berSizeFor(length);
}

std::size_t placeInLine(std::uint64_t length)
{
    return keyAndLengthSize(length) % lineSize;
}

void appendKLV(std::vector<std::uint8_t>& bytes, const Key& key, std::span<const std::uint8_t> value)
{
    appendKeyAndLength(bytes, key, value.size(), berSizeFor(value.size()));
    DataIO::ByteWriter(bytes).bytes(value);
}

void appendFill(std::vector<std::uint8_t>& bytes, std::uint64_t totalSize)
{
    if (totalSize == 0)
        return;
    MXF_ENFORCE(totalSize > keySize, Exceptions::InvalidLength, "There is no room for a fill item.");
    // Totals of 17 to 19 bytes have no room for the usual length field: 19 makes 16 + 1 + 2, while
    // 20 makes 16 + 4 + 0.
    const std::size_t berSize = totalSize < minimumFillSize ? 1 : berSizeFor(totalSize);
    const std::uint64_t length = totalSize - keySize - berSize;
    appendKeyAndLength(bytes, fillItemKey(), length, berSize);
    DataIO::ByteWriter(bytes).zeros(length);
}

std::uint64_t fillSizeToGrid(std::uint64_t offset, std::uint32_t kagSize)
{
    if (kagSize <= 1 || offset % kagSize == 0)
        return 0;
    const std::uint64_t earliestEnd = offset + minimumFillSize;
    // At offset 500 with a grid of 512, the 12 bytes left are too few, so the item ends at 1024
    // and has 524.
    return (earliestEnd + kagSize - 1) / kagSize * kagSize - offset;
}

} // namespace MXF::SDK::KLV
