#pragma once

#include "Processors/Fixers/AspectRatio/AspectRatioFixerProcessor.h"

namespace Vantrel::Processors {

/// Sets the display-select bits in the VAUX source control pack of every DIF sequence (IEC 61834, ST 314, ST 370).
/// A frame of the wrong size throws `InvalidFormat`, one whose header or VAUX blocks are out of place `IOError`.
class AspectRatioFixerDVProcessor final : public AspectRatioFixerProcessor {
public:
    AspectRatioFixerDVProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                const UpstreamControls& controls, OperationMode mode,
                                const PictureTrackInfo_const_ptr& track);

private:
    bool fixRequired(std::span<const std::uint8_t> frame) override;
    bool applyFix(std::span<std::uint8_t> frame) override;

    /// Verifies each sequence, and calls `onWrong(byte, rightValue)` for each display select that is wrong.
    template <class Byte, class Action>
    bool checkOrFix(std::span<Byte> frame, Action onWrong) const;

    const PictureTrackInfo_const_ptr m_trackInfo;
};

} // namespace Vantrel::Processors
