#pragma once

#include "DataFormats/Kestrix/KXPresets.h"
#include "DataFormats/Kestrix/KXTransformMapping.h"

#include <string_view>

namespace Vantrel::Processors {

/// What the managers of pictures and of sound share: the way from a compressed track, through an operating point of
/// Kestrix, to the transforms that decode or encode it.
template <class TrackInfoType>
class KXDataFormatManagerCommonImpl {
public:
    virtual ~KXDataFormatManagerCommonImpl() = default;

    /// One mapping for each uncompressed format, in the order of Kestrix; none when it has no codec for the track.
    /// `presetName` is an encoding label, and counts only for encoding.
    KXTransformMappings createDFMCapabilities(const TrackInfoType& track, bool forEncode,
                                              std::wstring_view presetName) const;

protected:
    /// Called on the first search for an encoder, and again on the next if it throws.
    virtual void initializeEncoderPresets(KXPresetMap<TrackInfoType>& presets) const = 0;

    /// Null for a track whose decoder is not to be looked for.
    virtual NIBPtr<codecs::IKXNode> createDFMIdentifyQuery(const TrackInfoType& track) const = 0;

private:
    using OperatingPoint_ptr = ConstNIBPtr<codecs::IKXOperatingPoint>;

    OperatingPoint_ptr queryDFMOperatingPoint(const TrackInfoType& track, bool forEncode,
                                              std::wstring_view presetName) const;
    OperatingPoint_ptr queryDFMEncodeOperatingPoint(const TrackInfoType& track, std::wstring_view presetName) const;
    OperatingPoint_ptr queryDFMDecodeOperatingPoint(const TrackInfoType& track) const;
    std::shared_ptr<const AbstractKXPreset<TrackInfoType>> queryKXPreset(const TrackInfoType& track,
                                                                         std::wstring_view presetName) const;

    mutable KXPresetMap<TrackInfoType> m_presets; ///< Guarded by the singleton's `dfmCS`.
};

extern template class KXDataFormatManagerCommonImpl<PictureTrackInfo>;
extern template class KXDataFormatManagerCommonImpl<SoundTrackInfo>;

} // namespace Vantrel::Processors
