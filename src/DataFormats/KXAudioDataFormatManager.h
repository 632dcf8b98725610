#pragma once

#include "DataFormats/KXDataFormatMapping.h"

#include <list>
#include <memory>
#include <string_view>

namespace Vantrel::Processors {

/// Translates between sound tracks and the formats of Kestrix: AAC, and MPEG-1 audio while its toggles are active.
/// The uncompressed side is interleaved PCM. Any thread may call it.
///
/// A capability list is empty where Kestrix has no codec, and a mapping is null unless the PCM track matches one of
/// the capabilities exactly.
class KXAudioDataFormatManager {
public:
    using Capabilities = std::list<SoundTrackInfo_ptr>;

    /// The manager for the present feature toggles. It stays valid until the same thread asks again.
    static KXAudioDataFormatManager* instance();
    ~KXAudioDataFormatManager();

    KXSoundMapping_ptr createDecodeMapping(const SoundTrackInfo& source, const SoundTrackInfo& target) const;
    /// The base of `targetLabel` names the encoder preset.
    KXSoundMapping_ptr createEncodeMapping(const SoundTrackInfo& source, const SoundTrackInfo& target,
                                           std::wstring_view targetLabel) const;

    Capabilities queryDecodeTargetCapabilities(const SoundTrackInfo& source) const;
    Capabilities queryEncodeSourceCapabilities(const SoundTrackInfo& target, std::wstring_view targetLabel) const;

    /// A copy of the track; null when Kestrix does not know its format.
    SoundTrackInfo_ptr queryNativeCompressedTrackInfo(const SoundTrackInfo& track) const;

    /// Gives an AAC target without a bit rate the highest one up to 96 kbit/s a channel.
    /// Throws `NotImplemented` when its channel count and sampling rate have none.
    void fillTargetDefaults(SoundTrackInfo& target) const;

private:
    KXAudioDataFormatManager();

    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors
