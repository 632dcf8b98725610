#pragma once

#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>

namespace MXF::SDK::KLV {

/// The value of a KLV packet: a range of a source, which must outlive it, read on demand. On a source that can seek
/// it may be read at any time and again; on another, once and before what follows it.
/// A value that the source does not hold, or not yet, throws `NotEnoughData`.
class Value {
public:
    /// The `length` bytes at the source's present offset.
    Value(DataIO::DataSource& source, std::uint64_t length) : Value(source, length, source.absoluteOffset()) {}

    Value(DataIO::DataSource& source, std::uint64_t length, std::uint64_t absoluteOffset)
        : m_source(&source), m_offset(absoluteOffset), m_length(length)
    {
    }

    std::uint64_t totalLength() const { return m_length; }
    std::uint64_t absoluteOffset() const { return m_offset; }

    /// The whole value, into `totalLength` bytes.
    void readValue(void* buffer) const { readPart(0, buffer, m_length); }
    void readPart(std::uint64_t offset, void* buffer, std::uint64_t size) const;

    /// The whole value in a new block, which is not allocated for a length beyond the end of a finished source. In a
    /// block of the pool, which begins on a line, the value begins at its `placeInLine`, so that it is copied into a
    /// file in place wherever it came from, unless the factory refuses a block that large.
    DataIO::Slice readSlice(DataIO::BlockFactory& factory = DataIO::Memory::MemoryBlockFactory::instance()) const;

private:
    DataIO::DataSource* m_source;
    std::uint64_t m_offset;
    std::uint64_t m_length;
};

/// Moves any source to an offset, by seeking or else by skipping forward; false if it ends before. Throws
/// `OperationNotAllowed` when one that cannot seek would have to go back.
bool moveTo(DataIO::DataSource& source, std::uint64_t offset);
/// As above, for a caller that has found once whether the source can seek: `seekable` is the source, or null.
bool moveTo(DataIO::DataSource& source, DataIO::RandomAccessible* seekable, std::uint64_t offset);

} // namespace MXF::SDK::KLV
