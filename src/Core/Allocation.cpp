#include <Vantrel/Allocation.h>

#include "Kiv/Assert.h"

#include <cstdlib>

namespace Vantrel::Core {

void* MallocAlloc::allocate(std::size_t size) noexcept
{
    return std::malloc(size);
}

void MallocAlloc::deallocate(void* block, std::size_t) noexcept
{
    std::free(block);
}

void* MallocAlloc::reallocate(void* block, std::size_t, std::size_t newSize) noexcept
{
    return std::realloc(block, newSize);
}

void* PublicAllocation::operator new(std::size_t size) // NOLINT(misc-new-delete-overloads): freed by the sized delete
{
    void* block = MallocAlloc::allocate(size);
    if (!block)
        KIV_THROW(BadAlloc, L"Failed to allocate " << size << L" bytes.");
    return block;
}

void* PublicAllocation::operator new[](std::size_t size) // NOLINT(misc-new-delete-overloads): freed by the sized delete
{
    return operator new(size);
}

void PublicAllocation::operator delete(void* block, std::size_t size) noexcept
{
    MallocAlloc::deallocate(block, size);
}

void PublicAllocation::operator delete[](void* block, std::size_t size) noexcept
{
    MallocAlloc::deallocate(block, size);
}

} // namespace Vantrel::Core
