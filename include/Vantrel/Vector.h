#pragma once

#include <Vantrel/Allocation.h>

#include <cstddef>
#include <vector>

namespace Vantrel::Core {

/// Standard allocator over the heap that host and library share.
template <class T>
struct PublicAllocator {
    using value_type = T;

    PublicAllocator() = default;
    template <class U>
    PublicAllocator(const PublicAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(PublicAllocation::operator new(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { MallocAlloc::deallocate(block, count * sizeof(T)); }

    bool operator==(const PublicAllocator&) const = default;
};

/// The vector of the public interface: either side may grow or destroy what the other made.
template <class T>
using Vector = std::vector<T, PublicAllocator<T>>;

} // namespace Vantrel::Core
