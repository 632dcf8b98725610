#pragma once

#include "platform/MXF/Essence/AVC/SliceHeader.h"

#include <cstdint>

namespace MXF::SDK::Essence::MPEG::AVC {

/// Derives picture order counts (H.264, 8.2.1).
class PictureOrderCounter {
public:
    struct FieldOrder {
        std::int64_t top = 0;
        std::int64_t bottom = 0; ///< The same as `top` for a field picture.
    };

    /// To be given the first slice of every picture, in stored order. After a picture that resets the references,
    /// its own counts included, counting starts anew.
    FieldOrder next(const SliceHeader& slice);

private:
    FieldOrder fromLeastSignificantBits(const SliceHeader& slice);
    FieldOrder fromFrameNumber(const SliceHeader& slice);

    std::int64_t m_previousMsb = 0;
    std::int64_t m_previousLsb = 0;
    std::int64_t m_frameNumOffset = 0;
    std::int64_t m_previousFrameNum = 0;
};

} // namespace MXF::SDK::Essence::MPEG::AVC
