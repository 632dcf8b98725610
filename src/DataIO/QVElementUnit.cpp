/*
 * Holds the buffers of one unit with an optional time offset, and joins them into one contiguous
 * buffer on request.
 */
#include <Vantrel/QVElementUnit.h>

#include <algorithm>
#include <utility>

namespace Vantrel::DataIO {

QVElementUnit::QVElementUnit(Core::Vector<QVBufferHolder> buffers,
                             const Core::Optional<Core::Rational>& posTableOffsetInSeconds)
    : m_buffers(std::move(buffers)), m_posTableOffsetInSeconds(posTableOffsetInSeconds)
{
}

QVElementUnit::QVElementUnit(QVBufferHolder buffer, const Core::Optional<Core::Rational>& posTableOffsetInSeconds)
    : m_buffers{buffer}, m_posTableOffsetInSeconds(posTableOffsetInSeconds)
{
}

QVBufferHolder QVElementUnit::mergedBuffer() const
{
    // A single buffer is returned without a copy, so the result shares its memory with the unit.
    // Otherwise the result is new memory, of size 0 when there are no buffers.
    if (m_buffers.size() == 1)
        return m_buffers.front();

    std::size_t size = 0;
    for (const QVBufferHolder& buffer : m_buffers)
        size += buffer.size();

    const QVBufferHolder merged(size, 0);
    unsigned char* next = merged.ptr();
    // copy_n returns the position after the last byte written, which is where the next buffer
    // belongs.
    for (const QVBufferHolder& buffer : m_buffers)
        next = std::copy_n(buffer.ptr(), buffer.size(), next);
    return merged;
}

} // namespace Vantrel::DataIO
