#include "platform/MXF/DataIO/BufferSliceSource.h"

#include "platform/MXF/Types/Enforce.h"

#include <utility>

namespace MXF::SDK::DataIO {

void BufferSliceSource::write(Slice slice)
{
    MXF_ENFORCE(!m_closed, Exceptions::OperationNotAllowed, "Cannot write to a closed buffer.");
    if (!slice.empty())
        m_slices.push_back(std::move(slice));
}

void BufferSliceSource::write(Chain&& chain)
{
    while (!chain.empty())
        write(chain.pop_front());
}

Slice BufferSliceSource::read(std::uint64_t size)
{
    Slice slice = m_slices.pop_front(size);
    m_offset += slice.size();
    return slice;
}

std::uint64_t BufferSliceSource::skip(std::uint64_t size)
{
    const std::uint64_t skipped = m_slices.removePrefix(size);
    m_offset += skipped;
    return skipped;
}

} // namespace MXF::SDK::DataIO
