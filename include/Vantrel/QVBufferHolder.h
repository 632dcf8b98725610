#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/IQVBuffer.h>

#include <cstddef>
#include <memory>

namespace Vantrel::DataIO {

/// A window onto a shared `IQVBuffer`. Copies and crops share the bytes and each keeps its own window; the last one to
/// let go calls the buffer's `release`.
///
/// Holders of one buffer may live on different threads. The bytes are not protected: test `unique` before writing.
class VANTREL_API QVBufferHolder : public Core::PublicAllocation {
public:
    QVBufferHolder() = default;
    /// Holds the whole of `buffer`; null gives an empty holder.
    explicit QVBufferHolder(IQVBuffer* buffer);
    /// A new zero-filled buffer. `alignment` is 0 or a power of two.
    QVBufferHolder(std::size_t size, std::size_t alignment);

    // Declared so that moving copies: a holder that was moved from must not keep a size without a buffer.
    QVBufferHolder(const QVBufferHolder&) = default;
    QVBufferHolder& operator=(const QVBufferHolder&) = default;

    /// Splits off and returns the first `offset` bytes. Throws `InvalidValue` if there are fewer.
    QVBufferHolder cropBegin(std::size_t offset);
    /// Splits off and returns everything after the first `offset` bytes. Throws `InvalidValue` if there are fewer.
    QVBufferHolder cropEnd(std::size_t offset);

    std::size_t size() const { return m_size; }
    /// The window's first byte; null without a buffer.
    unsigned char* ptr() const { return m_buffer ? m_buffer->ptr() + m_offset : nullptr; }
    unsigned char& operator[](std::size_t index) const { return ptr()[index]; }

    bool empty() const { return m_size == 0; }
    /// Whether there is a buffer and no other holder shares it.
    bool unique() const { return m_buffer.use_count() == 1; }
    void reset() { *this = QVBufferHolder(); }

private:
    QVBufferHolder window(std::size_t offset, std::size_t size) const;

    std::shared_ptr<IQVBuffer> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_offset = 0;
};

} // namespace Vantrel::DataIO
