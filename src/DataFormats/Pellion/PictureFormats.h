#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Pellion/DataFormat.h"

#include <cstdint>

// Reads the picture formats of Pellion into tracks. A result of false means a format that the library cannot use; then,
// and after an exception, the track is left partly changed.
namespace Vantrel::Processors {

/// Throws `OperationNotAllowed`, which names the key, when the parameter is not set.
std::uint32_t readParameter(const Pellion::IDataFormat& format, Pellion::Key key);

/// Sets the compression identifier, the samples and the raster from a compressed format.
bool queryCDFData(PictureTrackInfo& track, const Pellion::IDataFormat& compressed);

/// Makes `candidate` the uncompressed side of a codec. `coded` is what `queryCDFData` made of `compressed`.
bool fillUncompressedPictureTrackInfoCore(PictureTrackInfo& candidate, const Pellion::IDataFormat& uncompressed,
                                          const Pellion::IDataFormat& compressed, const PictureTrackInfo& coded);

/// Cuts the sampled size to the stored one, and the display size to that.
void clampRectangles(PictureTrackInfo& track);

bool haveSameColorSpace(const Pellion::IDataFormat& first, const Pellion::IDataFormat& second);

/// A decoder may convert colours only if the source has those that Pellion assumes for its format.
bool colorspaceConversionAllowed(const PictureTrackInfo& source, const Pellion::IDataFormat& compressed,
                                 const Pellion::IDataFormat& uncompressed);

} // namespace Vantrel::Processors
