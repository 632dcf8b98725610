#pragma once

#include "Processors/Fixers/AVC/AVCIntraNormalizerModes.h"
#include "Processors/Fixers/AVC/IdrPicIdRewriter.h"

#include <optional>

namespace Vantrel::Processors {

/// H.264 has consecutive IDR pictures differ in idr_pic_id, but some intra encoders give them all the same. This
/// changes it in every second frame of such a run: within its bits where another value has a code of the same length,
/// and otherwise by rewriting the frame.
class ConsecutiveIdrRepair {
public:
    explicit ConsecutiveIdrRepair(AVCIntraBufferHandlingMode mode) : m_bufferHandlingMode(mode) {}

    /// To be called for every edit unit. One that would have to grow beyond `sizeLimit` is left as it is.
    void checkForConsecutiveIDRPicIds(MXF::SDK::DataIO::Slice& editUnit, const AVCEditUnitInfo& info,
                                      std::optional<std::uint64_t> sizeLimit);

    /// The next frame does not follow the last.
    void reset() { m_lastIdrPicId.reset(); }

private:
    using Slice = MXF::SDK::DataIO::Slice;

    /// These give the value that counts as the frame's afterwards.
    std::uint16_t replaceZero(Slice& editUnit, const AVCEditUnitInfo& info, std::optional<std::uint64_t> sizeLimit);
    std::uint16_t patch(Slice& editUnit, const AVCEditUnitInfo& info, std::uint16_t newId) const;
    std::uint16_t rewrite(Slice& editUnit, const AVCEditUnitInfo& info, std::uint16_t newId,
                          std::optional<std::uint64_t> sizeLimit);

    const AVCIntraBufferHandlingMode m_bufferHandlingMode;
    IdrPicIdRewriter m_rewriter;
    std::optional<std::uint16_t> m_lastIdrPicId; ///< Absent unless the last frame was an IDR picture.
    bool m_consecutiveIdrLogged = false;
};

} // namespace Vantrel::Processors
