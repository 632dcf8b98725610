#pragma once

#include <cstdint>

namespace Vantrel::ChainProcessing {

/// How much each queue between two threads of a chain may hold. The counts bound the queues of pictures and compound
/// tracks; those of sound and data keep their bounds in bytes, which hold small units, so that a picture branch that
/// keeps many pictures in its codecs never waits for a full sound queue beside it.
enum MemoryProfileMode : std::int32_t {
    MEMORY_PROFILE_MINIMAL = 0, ///< 8 element units.
    MEMORY_PROFILE_REDUCED = 1, ///< 12 element units.
    MEMORY_PROFILE_DEFAULT = 2, ///< The number of bytes that suits the track.
};

} // namespace Vantrel::ChainProcessing
