#include "tests/Support/HeapCount.h"

#include <cstdlib>
#include <new>

// Linked into an executable only with the tests that count. The replacements then serve the whole program.

namespace {

thread_local bool counting = false;
thread_local std::size_t allocationsOfThisThread = 0;
thread_local bool failing = false;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocationsOfThisThread;
    if (failing)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace TestSupport {

HeapCount::HeapCount() : m_before(allocationsOfThisThread), m_wasCounting(counting)
{
    counting = true;
}

HeapCount::~HeapCount()
{
    counting = m_wasCounting;
}

std::size_t HeapCount::allocations() const
{
    return allocationsOfThisThread - m_before;
}

HeapFailure::HeapFailure() : m_wasFailing(failing)
{
    failing = true;
}

HeapFailure::~HeapFailure()
{
    failing = m_wasFailing;
}

} // namespace TestSupport
