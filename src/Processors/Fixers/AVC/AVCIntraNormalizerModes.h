#pragma once

#include <cstdint>

namespace Vantrel::Processors {

/// What becomes of the parameter sets of the AVC-Intra edit units after the first.
enum class AVCIntraNormalizerMode : std::int32_t {
    NORMALIZER_MODE_STRIP_HEADERS = 0,
    NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS = 1,
    NORMALIZER_MODE_HEADER_ON_FIRST_EDIT_UNIT = 2, ///< The later ones pass as they come.
};

/// Where the AVC-Intra normalizer rewrites a field of a frame.
enum class AVCIntraBufferHandlingMode : std::int32_t {
    BUFFER_HANDLING_COPY = 0,
    BUFFER_HANDLING_IN_PLACE = 1,
};

} // namespace Vantrel::Processors
