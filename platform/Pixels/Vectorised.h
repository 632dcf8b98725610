#pragma once

#include "platform/Machine/CpuFeatures.h"

#include <cstdint>
#include <cstring>

namespace Pixels {

/// Samples may lie at any address, so loops reach them through these two.
template <typename T>
T loadSample(const std::uint8_t* samples, std::size_t index)
{
    T value;
    std::memcpy(&value, samples + index * sizeof(T), sizeof(T));
    return value;
}

template <typename T>
void storeSample(std::uint8_t* samples, std::size_t index, T value)
{
    std::memcpy(samples + index * sizeof(T), &value, sizeof(T));
}

#if defined(__x86_64__)
template <auto loop, typename... Arguments>
[[gnu::target("avx2"), gnu::flatten]] void compiledForAvx2(Arguments... arguments)
{
    loop(arguments...);
}
#endif

/// Runs a plain loop as compiled for the widest vectors that this processor has.
template <auto loop, typename... Arguments>
void vectorised(Arguments... arguments)
{
#if defined(__x86_64__)
    if (Machine::hasWideVectors())
        return compiledForAvx2<loop>(arguments...);
#endif
    loop(arguments...);
}

} // namespace Pixels
