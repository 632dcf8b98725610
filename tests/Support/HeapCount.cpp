/*
 * Replaces the global allocation operators with ones over `malloc` and `free`, which consult
 * thread-local variables to count a request or make it fail. The guard objects set those variables
 * for a scope and put the switches back when they end. Guards of one thread may therefore nest, as
 * long as they end in the reverse order of their making.
 */
#include "tests/Support/HeapCount.h"

#include <cstdint>
#include <cstdlib>
#include <new>

// Linked into an executable only with the tests that count. The replacements then serve the whole program.

namespace {

thread_local bool counting = false;
thread_local std::size_t allocationsOfThisThread = 0;
thread_local std::size_t allowedBeforeFailing = 0;
thread_local std::size_t failuresLeft = 0;

// A request is counted before it may fail, so a refused one counts too. With 2 allowed and 1
// failure left, two calls succeed and bring the allowance to 0, the third throws, and the fourth
// succeeds again.
void* allocate(std::size_t size)
{
    if (counting)
        ++allocationsOfThisThread;
    if (failuresLeft != 0) {
        if (allowedBeforeFailing != 0) {
            --allowedBeforeFailing;
        } else {
            --failuresLeft;
            throw std::bad_alloc();
        }
    }
    // `malloc(0)` may return null, which would pass for exhausted memory here.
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
    // The running total is never reset, so an inner count leaves the outer one's difference
    // intact.
    return allocationsOfThisThread - m_before;
}

HeapFailure::HeapFailure() : m_wasAllowed(allowedBeforeFailing), m_wasFailing(failuresLeft)
{
    allowedBeforeFailing = 0;
    failuresLeft = SIZE_MAX;
}

HeapFailure::HeapFailure(Once, std::size_t allowed) : m_wasAllowed(allowedBeforeFailing), m_wasFailing(failuresLeft)
{
    allowedBeforeFailing = allowed;
    failuresLeft = 1;
}

HeapFailure::~HeapFailure()
{
    allowedBeforeFailing = m_wasAllowed;
    failuresLeft = m_wasFailing;
}

} // namespace TestSupport
