#pragma once

// The instruction sets beyond the build's baseline that some loops take when the processor offers them. Each is asked
// of the processor once; `__builtin_cpu_init` comes first because a caller may run before the constructors that
// would otherwise have called it (a static initialiser, say).

namespace Machine {

#if defined(__x86_64__)

/// AVX2: vectors of 32 bytes.
inline bool hasWideVectors()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}

/// SSSE3: the bytes of a vector shuffled in one instruction.
inline bool hasByteShuffles()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return has;
}

#endif

} // namespace Machine
