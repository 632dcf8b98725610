#pragma once

#include "Processors/Fixers/AVC/AVCStreamAnalyzer.h"

#include <span>
#include <vector>

namespace Vantrel::Processors {

/// Gives all IDR slices of an edit unit another idr_pic_id, shifting the bits after it. It keeps its working memory
/// from one unit to the next.
class IdrPicIdRewriter {
public:
    /// The new unit, valid until the next call. It has the old one's length as far as the padding at its end can make
    /// up for the change, and grows otherwise.
    std::span<const std::uint8_t> rewrite(std::span<const std::uint8_t> editUnit, const AVCEditUnitInfo& info,
                                          std::uint32_t newId);

private:
    using Location = AVCEditUnitInfo::IdrPicIdFieldLocation;

    /// Rewrites from the byte of the field to the end of its NAL unit, and gives the offset of that end.
    std::size_t rewriteSlice(std::span<const std::uint8_t> editUnit, const Location& location, std::uint32_t oldId,
                             std::uint32_t newId);
    void appendPayload(std::span<const std::uint8_t> editUnit, std::size_t first, std::size_t end);
    void restoreLength(std::size_t length);

    std::vector<std::uint8_t> m_payload; ///< Of one slice, without emulation-prevention bytes.
    std::vector<std::uint8_t> m_result;
};

/// The bits of ue(v).
unsigned expGolombLength(std::uint32_t value);

} // namespace Vantrel::Processors
