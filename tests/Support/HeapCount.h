#pragma once

#include <cstddef>

namespace TestSupport {

/// Counts the heap allocations that the calling thread makes while it lives. Other threads are not counted.
class HeapCount {
public:
    HeapCount();
    ~HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    std::size_t allocations() const;

private:
    std::size_t m_before;
    bool m_wasCounting;
};

/// Makes every heap allocation of the calling thread fail while it lives, as when memory has run out.
class HeapFailure {
public:
    HeapFailure();
    ~HeapFailure();
    HeapFailure(const HeapFailure&) = delete;
    HeapFailure& operator=(const HeapFailure&) = delete;

private:
    bool m_wasFailing;
};

} // namespace TestSupport
