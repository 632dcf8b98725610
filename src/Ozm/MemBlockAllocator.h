#pragma once

#include "platform/Components/Component.h"
#include "platform/MXF/DataIO/Block.h"

#include <Vantrel/Components/IUzoMalloc.h>

#include <string>

namespace Vantrel::Ozm {

/// The memory in which a sample provider writes the samples of one request: a single pooled block, aligned to 256
/// bytes, which the reader then passes on without a copy. For one request on one thread.
class MemBlockAllocator : public Jovix::Uzo::Implements<IUzoMalloc> {
public:
    /// The first call makes the block; a later one gets it again if it is large enough, and null otherwise.
    void* Alloc(std::size_t size) override;
    void* Realloc(void* memory, std::size_t size) override;
    void Free(void* memory) override;
    std::size_t GetSize(void* memory) override;
    int DidAlloc(void* memory) override;
    void HeapMinimize() override;

    /// Gives up the block, which may be empty.
    MXF::SDK::DataIO::BlockHolder takeBlock();
    /// Why an allocation was refused; empty when none was.
    const std::wstring& failure() const { return m_failure; }

private:
    MXF::SDK::DataIO::BlockHolder m_block;
    std::wstring m_failure;
};

} // namespace Vantrel::Ozm
