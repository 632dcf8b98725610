#pragma once

#include <cstddef>

namespace Vantrel::Utilities {

/// Operations on plain bytes.
class Memory {
public:
    Memory() = delete;

    /// The first occurrence of the pattern in the buffer, or null. Takes linear time whatever the bytes are.
    static const void* find(const void* buffer, std::size_t bufferLength, const void* pattern,
                            std::size_t patternLength);
    static void* find(void* buffer, std::size_t bufferLength, const void* pattern, std::size_t patternLength);

    /// Reverses the bytes in place.
    static void swapBytes(void* data, std::size_t length);
};

} // namespace Vantrel::Utilities
