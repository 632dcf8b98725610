#pragma once

#include "platform/MXF/DataIO/Block.h"

#include <cstddef>
#include <cstdint>

namespace MXF::SDK::DataIO::Memory {

/// Blocks of exactly the size asked for, recycled through one process-wide pool, so that a running job neither
/// calls the allocator nor touches fresh pages for each frame. Blocks of a page or more come from mappings that the
/// system may back with huge pages, the others from the heap. Any thread may use it. Built with the address sanitizer,
/// the pool poisons every byte that no block in use holds: idle blocks, and whatever lies past a block's padding.
class MemoryBlockFactory final : public BlockFactory {
public:
    /// Every block starts at a multiple of this; one of a page or more starts on a page.
    static constexpr std::size_t alignment = 64;

    /// This many zero bytes follow every block, for decoders that read beyond the end of their input.
    static constexpr std::size_t tailPadding = 64;

    static MemoryBlockFactory& instance();

    /// Gives the pool's idle memory back to the system. Blocks in use, and the factory, stay valid.
    static void destroy();

    /// Throws `BadAlloc` when the memory for the block, or for the pool's records of it, cannot be had; if not even
    /// that exception's text can be, the standard `std::bad_alloc` comes through instead.
    BlockHolder create(std::uint64_t size) override;
};

} // namespace MXF::SDK::DataIO::Memory
