#pragma once

#include "platform/MXF/DataIO/Slice.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Vantrel::DataIO {

/// A bounded ring of bytes between one writing and one reading thread. Any thread may close or reset it.
class PushPullCircularBuffer {
public:
    explicit PushPullCircularBuffer(std::uint64_t capacity);

    /// Blocks until all is stored; stores less only if the ring is closed.
    std::uint64_t write(const void* data, std::uint64_t size);

    /// Blocks until all is delivered; delivers less only if the ring is closed and has run empty.
    std::uint64_t read(void* buffer, std::uint64_t size);

    void close();

    /// Empties and reopens the ring.
    void reset();

    bool closed() const;
    std::uint64_t bytesRead() const;

private:
    std::uint64_t fillCount() const { return m_bytesWritten - m_bytesRead; }

    const MXF::SDK::DataIO::Slice m_storage;
    mutable std::mutex m_mutex;
    std::condition_variable m_dataAvailable;
    std::condition_variable m_spaceAvailable;
    std::uint64_t m_bytesWritten = 0;
    std::uint64_t m_bytesRead = 0;
    bool m_closed = false;
};

} // namespace Vantrel::DataIO
