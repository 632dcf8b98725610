#pragma once

#include <cstddef>
#include <memory>

namespace Kiv::DataIO {

/// A window onto shared, zero-filled memory. Copies and crops share the bytes and each keeps its own window.
/// Holders of the same memory may live on different threads; the bytes themselves are not protected.
class BufferHolder {
public:
    BufferHolder() = default;
    /// `alignment` is 0 or a power of two.
    explicit BufferHolder(std::size_t size, std::size_t alignment = 0);
    // Declared so that moving copies: a holder that was moved from must not keep a size without memory.
    BufferHolder(const BufferHolder&) = default;
    BufferHolder& operator=(const BufferHolder&) = default;

    /// A new buffer with a copy of the bytes.
    static BufferHolder copyOf(const void* data, std::size_t size);

    /// Splits off and returns the first `offset` bytes.
    BufferHolder cropBegin(std::size_t offset);
    /// Splits off and returns everything after the first `offset` bytes.
    BufferHolder cropEnd(std::size_t offset);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    /// Whether there is memory and no other holder shares it.
    bool unique() const { return m_start.use_count() == 1; }
    void reset() { *this = BufferHolder(); }

    unsigned char* ptr() { return m_start.get(); }
    const unsigned char* ptr() const { return m_start.get(); }
    unsigned char& operator[](std::size_t index) { return ptr()[index]; }
    const unsigned char& operator[](std::size_t index) const { return ptr()[index]; }

private:
    BufferHolder window(std::size_t offset, std::size_t size) const;

    std::shared_ptr<unsigned char> m_start; ///< Points into the memory and shares the ownership of all of it.
    std::size_t m_size = 0;
};

} // namespace Kiv::DataIO
