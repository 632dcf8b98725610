#pragma once

#include "DataIO/ElementUnitSource.h"

#include <memory>

namespace Vantrel {
class IPixelFormat;
class PictureTrackInfo;
} // namespace Vantrel

namespace Vantrel::DataIO {

/// One black uncompressed picture, for ever. All units share its bytes.
class BlackPictureElementUnitSource final : public ElementUnitSource {
public:
    /// Makes interleaved 4:2:2, RGB, and 8-bit RGB with alpha. Throws `InvalidFormat` for the rest, and
    /// `NotImplemented` for YUV with alpha.
    explicit BlackPictureElementUnitSource(const PictureTrackInfo& pictureTrackInfo);

    /// The format in which to make the black for that target.
    static std::unique_ptr<IPixelFormat> constructBlackPixelFormat(const PictureTrackInfo& targetTrackInfo);

    std::optional<ElementUnit> read() override { return ElementUnit(m_picture); }
    bool endOfStream() const override { return false; }

private:
    Slice m_picture;
};

} // namespace Vantrel::DataIO
