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

} // namespace TestSupport
