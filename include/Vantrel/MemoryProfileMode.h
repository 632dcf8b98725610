#pragma once

#include <cstdint>

namespace Vantrel::ChainProcessing {

/// How much each queue between two threads of a chain may hold.
enum MemoryProfileMode : std::int32_t {
    MEMORY_PROFILE_MINIMAL = 0, ///< 8 element units.
    MEMORY_PROFILE_REDUCED = 1, ///< 12 element units.
    MEMORY_PROFILE_DEFAULT = 2, ///< The number of bytes that suits the track.
};

} // namespace Vantrel::ChainProcessing
