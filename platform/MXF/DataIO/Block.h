#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace MXF::SDK::DataIO {

class BlockHolder;

/// Where the start-code prefixes (00 00 01) of a stream lie in a block: every one that lies wholly in its bytes from
/// `from` on, recorded while they were in the cache, so that a later search of them need not read them from memory.
struct PrefixPlaces {
    struct Place {
        std::uint32_t offset; ///< In the block.
        std::uint32_t word; ///< The four bytes from the offset on, the first in the low byte, 0 for any beyond the end.
    };
    std::vector<Place> places; ///< By their offsets.
    std::uint32_t from = 0;    ///< The bytes before it, which lead a value to its place in a line, are not searched.
    bool known = false;        ///< False while nobody has recorded them, or since the bytes may have changed.
};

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

    /// Whether something that the count does not see may read the bytes too, such as the host that lent them.
    virtual bool heldElsewhere() const { return false; }

    /// Null for kinds of block that keep no record. Whoever changes the bytes of a block that may have one must mark
    /// it unknown.
    virtual PrefixPlaces* prefixPlaces() { return nullptr; }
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
