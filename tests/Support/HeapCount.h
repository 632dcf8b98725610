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

/// Makes heap allocations of the calling thread fail while it lives, as when memory has run out: every one, or only
/// the one that follows the first `allowed`, as when memory ran short for a moment.
class HeapFailure {
public:
    HeapFailure();
    static constexpr struct Once {
    } once{};
    HeapFailure(Once, std::size_t allowed);
    ~HeapFailure();
    HeapFailure(const HeapFailure&) = delete;
    HeapFailure& operator=(const HeapFailure&) = delete;

private:
    std::size_t m_wasAllowed;
    std::size_t m_wasFailing;
};

} // namespace TestSupport
