#pragma once

#include "Core/Rates.h"
#include "Handlers/SignalStandard.h"
#include "Model/PictureTrackInfo.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

/// The raster for which a target picture is wanted: from a label's extension, or from a source track.
struct RasterTemplate {
    /// The explicit size, or else the standard's; throws `InvalidFormat` when there is neither.
    std::uint32_t storedWidth() const;
    /// For an interlaced standard, the lines of one field.
    std::uint32_t storedHeight() const;
    /// By the standard, or else by the frame layout; throws `InvalidState` when there is neither.
    bool interlaced() const;
    /// The component depth of the source; 0 when it is not known.
    std::uint32_t sourceDepth() const;

    SignalStandard m_signalStandard = SignalStandard::kSS_Invalid;
    std::uint32_t m_width = 0; ///< 0: the standard's.
    std::uint32_t m_height = 0;
    std::uint8_t m_frameLayout = PictureTrackInfo::UNSET_FRAME_LAYOUT;
    Rational32 m_editRate;
    Rational32 m_aspectRatio;

    // The samples of the source, for the families that follow them.
    std::optional<CompressedData> m_compressedData;
    std::shared_ptr<IPixelFormat> m_pixelFormat;
};

/// Writes "1080i/29.97" or "1998x1080p/24".
std::wostream& operator<<(std::wostream& stream, const RasterTemplate& raster);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
