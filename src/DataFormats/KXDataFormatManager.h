#pragma once

#include "DataFormats/KXDataFormatMapping.h"

#include <list>
#include <memory>
#include <string_view>

namespace Vantrel::Processors {

class KXDataFormatManagerImpl;

/// Translates between picture tracks and the formats of Kestrix. Any thread may call it.
///
/// A capability query lists the uncompressed side of a transform, and is empty where Kestrix has none. A mapping exists
/// only for a format that matches one of these exactly; otherwise it is null.
class KXDataFormatManager {
public:
    using Capabilities = std::list<PictureTrackInfo_ptr>;

    static KXDataFormatManager& instance();

    /// Start and stop Kestrix for pictures and sound alike. Nothing is found while it is stopped.
    static void initialize();
    static void release();

    KXPictureMapping_ptr createDecodeMapping(const PictureTrackInfo& source, const PictureTrackInfo& target) const;
    /// The base of `targetLabel` names the encoder preset.
    KXPictureMapping_ptr createEncodeMapping(const PictureTrackInfo& source, const PictureTrackInfo& target,
                                             std::wstring_view targetLabel) const;
    KXPictureMapping_ptr createFilterMapping(const PictureTrackInfo& source, const PictureTrackInfo& target) const;
    KXPictureMapping_ptr createColorModelConversionMapping(const PictureTrackInfo& source,
                                                           const PictureTrackInfo& target) const;

    Capabilities queryDecodeTargetCapabilities(const PictureTrackInfo& source) const;
    Capabilities queryEncodeSourceCapabilities(const PictureTrackInfo& target, std::wstring_view targetLabel) const;
    Capabilities queryFilterTargetCapabilities(const PictureTrackInfo& source) const;
    Capabilities queryColorModelConversionTargetCapabilities(const PictureTrackInfo& source) const;

    /// The track reduced to its display rectangle; null when Kestrix does not know its format.
    PictureTrackInfo_ptr queryNativeCompressedTrackInfo(const PictureTrackInfo& track) const;

private:
    KXDataFormatManager();
    ~KXDataFormatManager();

    const std::unique_ptr<KXDataFormatManagerImpl> m_impl;
};

} // namespace Vantrel::Processors
