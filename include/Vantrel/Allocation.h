#pragma once

#include <Vantrel/Export.h>

#include <cstddef>

namespace Vantrel::Core {

/// The heap that host and library share, whatever either has done to the global `operator new`.
struct VANTREL_API MallocAlloc {
    /// Null when no memory is left.
    static void* allocate(std::size_t size) noexcept;
    static void deallocate(void* block, std::size_t size) noexcept;
    /// Null on failure, which leaves the old block valid.
    static void* reallocate(void* block, std::size_t oldSize, std::size_t newSize) noexcept;
};

/// Base of the public classes: makes `new` and `delete` use `MallocAlloc`, so that an object made on one side of
/// the interface can be destroyed on the other. `new` throws `Exceptions::BadAlloc` when no memory is left.
struct VANTREL_API PublicAllocation {
    // The sized forms below are the usual deallocation functions of these, as C++14 allows.
    static void* operator new(std::size_t size);   // NOLINT(misc-new-delete-overloads)
    static void* operator new[](std::size_t size); // NOLINT(misc-new-delete-overloads)
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete[](void* block, std::size_t size) noexcept;

    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void* operator new[](std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
    static void operator delete[](void*, void*) noexcept {}
};

} // namespace Vantrel::Core
