#pragma once

#include "Processors/Fixers/AspectRatio/AspectRatioFixerProcessor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantrel::Processors {

/// Sets the display-select bits in the VAUX source control pack of every DIF sequence (IEC 61834, ST 314, ST 370).
/// A frame of the wrong size throws `InvalidFormat`; one whose header or VAUX blocks are out of place is damaged, and
/// is passed on as it stands; the first such frame is warned of.
class AspectRatioFixerDVProcessor final : public AspectRatioFixerProcessor {
public:
    AspectRatioFixerDVProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                const UpstreamControls& controls, OperationMode mode,
                                const PictureTrackInfo_const_ptr& track);

private:
    bool fixRequired(std::span<const std::uint8_t> frame) override;
    bool applyFix(std::span<std::uint8_t> frame) override;

    /// Verifies each sequence, and calls `onWrong(byte, rightValue)` for each display select that is wrong. A damaged
    /// frame is warned of and left as it is.
    template <class Byte, class Action>
    bool checkOrFix(std::span<Byte> frame, Action onWrong);

    /// The first sequence whose header or VAUX blocks are out of place, as the refusal of such a frame said it.
    static std::optional<std::wstring> damageOf(const std::uint8_t* frame, unsigned sequences, unsigned perChannel);
    void warnOfDamage(const std::wstring& reason);

    const PictureTrackInfo_const_ptr m_trackInfo;
    std::int64_t m_picture = 0; ///< Of the frames examined, from 0.
    bool m_damageTold = false;
};

} // namespace Vantrel::Processors
