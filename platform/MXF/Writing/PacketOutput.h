#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/Keys.h"

/// Writing packets straight to a sink, without allocating and without copying their values.
namespace MXF::SDK::KLV {

/// The key and length take `size` bytes together.
void writeKeyAndLength(DataIO::DataSink& sink, const Key& key, std::uint64_t length, std::size_t size);
void writeChain(DataIO::DataSink& sink, const DataIO::Chain& chain);

/// Whether a gap is closed already or can take a fill item.
constexpr bool isFillable(std::uint64_t size)
{
    return size == 0 || size > keySize;
}

/// Writes the key and length of a fill item of `size` bytes in all, and gives the length of its value.
std::uint64_t writeFillKeyAndLength(DataIO::DataSink& sink, std::uint64_t size);
void writeFill(DataIO::DataSink& sink, std::uint64_t size);

/// Throws `IOError` if the sink does not get there.
void seekTo(DataIO::RandomAccessDataSink& sink, std::uint64_t offset);

} // namespace MXF::SDK::KLV
