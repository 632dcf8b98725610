#pragma once

#include "DataFormats/Kestrix/KXPresets.h"
#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel::Processors {

/// Fills in the presets of every picture label.
void initializePicturePresets(KXPresetMap<PictureTrackInfo>& presets);

/// Tells the encoder the display size, the scanning, the rate and the samples. The classes below add to that.
/// Throws `OperationNotAllowed` for pre-multiplied alpha.
class KXPreset : public AbstractKXPreset<PictureTrackInfo> {
public:
    using AbstractKXPreset::AbstractKXPreset;
    NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const PictureTrackInfo& track) const override;
};

/// How the streams of one AVC family differ from the others.
struct AVCOptions {
    std::uint32_t m_idrFrequency = 0; ///< 0 leaves it to the encoder.
    /// Sends none of the VUI's video signal keys, whatever the toggle. The encoder still writes a VUI of its own, with
    /// the aspect ratio and the timing.
    bool m_omitVUI = false;
    bool m_omitVideoFormat = false;
};

/// Adds the IDR frequency and, while `KX_AVC_ENCODE_VUI_COLOR` is active, the colour description.
class KXAVCPreset : public KXPreset {
public:
    explicit KXAVCPreset(std::string_view preset, AVCOptions options = {}) : KXPreset(preset), m_options(options) {}
    NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const PictureTrackInfo& track) const override;

private:
    AVCOptions m_options;
};

/// Always progressive: a proxy's single field is coded as a frame.
class KXAVCProxyPreset final : public KXAVCPreset {
public:
    using KXAVCPreset::KXAVCPreset;
    NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const PictureTrackInfo& track) const override;
};

/// Adds the colour description.
class KXQvxHRPreset final : public KXPreset {
public:
    using KXPreset::KXPreset;
    NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const PictureTrackInfo& track) const override;
};

/// Adds the colour description, and codes any alpha with 16 bits.
class KXProResPreset final : public KXPreset {
public:
    using KXPreset::KXPreset;
    NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const PictureTrackInfo& track) const override;
};

/// For the formats that code lines of the vertical blanking too: the stored size in place of the display size.
class KXStoredRasterPreset final : public KXPreset {
public:
    using KXPreset::KXPreset;
    NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const PictureTrackInfo& track) const override;
};

using KXD10Preset = KXStoredRasterPreset;
using KXJ2KSDPreset = KXStoredRasterPreset;
using KXJFIFPreset = KXStoredRasterPreset;

} // namespace Vantrel::Processors
