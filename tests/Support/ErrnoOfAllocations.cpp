#include "tests/Support/ErrnoOfAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <dlfcn.h>

namespace {

std::atomic<int> leftError = 0;

using Allocate = void*(std::size_t);

Allocate* realAllocate()
{
    static Allocate* const real = reinterpret_cast<Allocate*>(::dlsym(RTLD_NEXT, "__cxa_allocate_exception"));
    return real;
}

// Looked up before main, as the test disk's functions are, so that the first throw does not look it up.
__attribute__((constructor)) void lookUpTheRealAllocation()
{
    realAllocate();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void* __cxa_allocate_exception(std::size_t size) noexcept
{
    void* const exception = realAllocate()(size);
    if (const int error = leftError.load(std::memory_order_relaxed))
        errno = error;
    return exception;
}

namespace TestSupport {

ErrnoOfAllocations::ErrnoOfAllocations(int error)
{
    leftError = error;
}

ErrnoOfAllocations::~ErrnoOfAllocations()
{
    leftError = 0;
}

} // namespace TestSupport
