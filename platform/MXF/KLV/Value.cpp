#include "platform/MXF/KLV/Value.h"

#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Types/Enforce.h"

#include <string>
#include <utility>

namespace MXF::SDK::KLV {
namespace {

[[noreturn]] void throwIncomplete(const Value& value)
{
    throw Exceptions::NotEnoughData("The data ends inside the KLV value of " + std::to_string(value.totalLength()) +
                                    " bytes at offset " + std::to_string(value.absoluteOffset()) + ".");
}

bool mayHold(const DataIO::DataSource& source, std::uint64_t offset, std::uint64_t length)
{
    const auto* bounded = dynamic_cast<const DataIO::BoundedDataSource*>(&source);
    if (!bounded)
        return true;
    std::uint64_t size = bounded->absoluteOffset() + bounded->remaining();
    const auto holds = [&] { return offset <= size && length <= size - offset; };
    if (holds())
        return true;
    const auto* growing = dynamic_cast<const DataIO::StreamingDataSource*>(&source);
    return growing && (!growing->expectedTotalSize(size) || holds());
}

} // namespace

void Value::readPart(std::uint64_t offset, void* buffer, std::uint64_t size) const
{
    MXF_ENFORCE(offset <= m_length && size <= m_length - offset, Exceptions::IndexOutOfBounds,
                "The range lies beyond the KLV value.");
    if (size > 0 && (!moveTo(*m_source, m_offset + offset) || m_source->read(buffer, size) != size))
        throwIncomplete(*this);
}

// A value's place in a line is the same place in memory only in a block that begins on a line.
static_assert(DataIO::Memory::MemoryBlockFactory::alignment % lineSize == 0);

DataIO::Slice Value::readSlice(DataIO::BlockFactory& factory) const
{
    if (!mayHold(*m_source, m_offset, m_length))
        throwIncomplete(*this);
    const std::uint64_t lead = m_length == 0 || m_length > ~std::uint64_t{0} - lineSize ? 0 : placeInLine(m_length);
    DataIO::BlockHolder block;
    try {
        block = factory.create(lead + m_length);
    } catch (...) {
        // The place in a line is worth no refusal of a value that the factory would give a block of its own size to,
        // such as one at a factory's largest size; a refusal of that is the one that the caller gets.
        if (lead == 0)
            throw;
    }
    DataIO::Slice slice =
        block ? DataIO::Slice(std::move(block), lead, m_length) : DataIO::Slice(factory.create(m_length), 0, m_length);
    readValue(slice.data());
    return slice;
}

bool moveTo(DataIO::DataSource& source, std::uint64_t offset)
{
    return source.absoluteOffset() == offset ||
           moveTo(source, dynamic_cast<DataIO::RandomAccessible*>(&source), offset);
}

bool moveTo(DataIO::DataSource& source, DataIO::RandomAccessible* seekable, std::uint64_t offset)
{
    const std::uint64_t current = source.absoluteOffset();
    if (current == offset)
        return true;
    if (seekable)
        return seekable->seek(offset) == offset;
    MXF_ENFORCE(offset > current, Exceptions::OperationNotAllowed, "A sequential source cannot go back.");
    return source.skip(offset - current) == offset - current;
}

} // namespace MXF::SDK::KLV
