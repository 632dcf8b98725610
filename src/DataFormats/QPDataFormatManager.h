#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Pellion/DataFormat.h"

#include <list>
#include <memory>

namespace Vantrel::Processors {

/// The two formats to set on a Pellion channel, and the track that the channel then produces.
class IQPDataFormatMapping {
public:
    virtual ~IQPDataFormatMapping() = default;

    virtual UzoPtr<Pellion::IDataFormat> compressedDataFormat() const = 0;
    virtual UzoPtr<Pellion::IDataFormat> uncompressedDataFormat() const = 0;
    virtual PictureTrackInfo_ptr filledTargetTrackInfo() const = 0;
};

using QPPictureMapping_ptr = std::unique_ptr<IQPDataFormatMapping>;

/// Translates between picture tracks and the formats of Pellion. It has no state, and any thread may call it.
///
/// A capability list is empty for a format that Pellion does not know, and a mapping is null unless the uncompressed
/// track matches one of the capabilities exactly. A track that is uncompressed where a compressed one is due, or the
/// other way round, throws `InvalidValue`.
class QPDataFormatManager {
public:
    using Capabilities = std::list<PictureTrackInfo_ptr>;

    static QPDataFormatManager& instance();

    QPPictureMapping_ptr createDecodeMapping(const PictureTrackInfo& source, const PictureTrackInfo& target) const;
    QPPictureMapping_ptr createEncodeMapping(const PictureTrackInfo& source, const PictureTrackInfo& target) const;

    Capabilities queryDecodeTargetCapabilities(const PictureTrackInfo& source) const;
    Capabilities queryEncodeSourceCapabilities(const PictureTrackInfo& target) const;

    /// The track with the raster and sampling that Pellion gives its format; null for a format that it does not know.
    PictureTrackInfo_ptr queryNativeCompressedTrackInfo(const PictureTrackInfo& track) const;

    static bool isLongGOP(const Pellion::IDataFormat& compressedFormat);

private:
    QPDataFormatManager() = default;
};

} // namespace Vantrel::Processors
