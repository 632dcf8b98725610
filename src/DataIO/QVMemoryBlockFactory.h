#pragma once

#include "platform/MXF/DataIO/Block.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// Where new essence memory comes from: pooled blocks of exactly the size asked for, aligned, with any contents.
/// Any thread may use it. `Slice(QVMemoryBlockFactory::instance().create(size))` is a slice of a whole new block.
class QVMemoryBlockFactory final : public MXF::SDK::DataIO::BlockFactory {
public:
    static constexpr std::uint64_t maxBlockSize = 256 << 20;
    static constexpr std::uint64_t maxAlignment = 1 << 20;

    explicit constexpr QVMemoryBlockFactory(std::uint64_t defaultAlignment) : m_defaultAlignment(defaultAlignment) {}

    /// Aligns to 16 bytes, and is never destroyed.
    static QVMemoryBlockFactory& instance();

    /// Throw `BadAlloc` beyond the limits above, for an alignment that is neither 0 nor a power of two, and when the
    /// memory for the block or for its records cannot be had.
    MXF::SDK::DataIO::BlockHolder create(std::uint64_t size) override { return create(size, m_defaultAlignment); }
    MXF::SDK::DataIO::BlockHolder create(std::uint64_t size, std::uint64_t alignment);

private:
    const std::uint64_t m_defaultAlignment;
};

} // namespace Vantrel::DataIO
