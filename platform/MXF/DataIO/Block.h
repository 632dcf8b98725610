#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace MXF::SDK::DataIO {

class BlockHolder;

/// Reference-counted memory. A new block has the count 0 and frees itself when the count returns to 0, on
/// whichever thread that happens. Most kinds derive from `CountedBlock`.
class Block {
public:
    virtual ~Block() = default;

    virtual std::uint8_t* buffer() = 0;
    virtual const std::uint8_t* buffer() const = 0;
    virtual std::uint64_t size() const = 0;

    /// Both are atomic and give the new count.
    virtual int addRef() = 0;
    virtual int removeRef() = 0;

    /// A fresh block of that size; the contents are not copied. By default it comes from the memory pool.
    virtual BlockHolder clone(std::uint64_t size) const;
};

/// A block that keeps its own count.
class CountedBlock : public Block {
public:
    int addRef() final { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }

    int removeRef() final
    {
        const int remaining = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0)
            dispose();
        return remaining;
    }

protected:
    virtual void dispose() noexcept { delete this; }

private:
    std::atomic<int> m_references{0};
};

/// Owns one reference to a block, or nothing.
class BlockHolder {
public:
    BlockHolder() = default;

    /// Adds a reference: `BlockHolder(new MyBlock(...))` owns the block.
    explicit BlockHolder(Block* block) : m_block(block)
    {
        if (m_block)
            m_block->addRef();
    }

    BlockHolder(const BlockHolder& other) : BlockHolder(other.m_block) {}
    BlockHolder(BlockHolder&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}

    BlockHolder& operator=(BlockHolder other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }

    ~BlockHolder()
    {
        if (m_block)
            m_block->removeRef();
    }

    Block* get() const { return m_block; }
    Block* operator->() const { return m_block; }
    Block& operator*() const { return *m_block; }
    explicit operator bool() const { return m_block != nullptr; }

    /// Hands the reference to the caller, who must give it up with `removeRef`.
    [[nodiscard]] Block* release() { return std::exchange(m_block, nullptr); }

private:
    Block* m_block = nullptr;
};

class BlockFactory {
public:
    virtual ~BlockFactory() = default;

    /// A block of at least that size, with any contents.
    virtual BlockHolder create(std::uint64_t size) = 0;
};

} // namespace MXF::SDK::DataIO
