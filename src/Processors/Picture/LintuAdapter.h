#pragma once

#include "Model/Forward.h"
#include "Processors/Picture/LintuRasterConverter.h"
#include "platform/Pixels/Lintu.h"

namespace Vantrel::Processors {

/// The two descriptions of a raster conversion in the library's terms, and its result codes as exceptions.
class LintuAdapter {
public:
    LintuAdapter(const PictureTrackInfo& source, const PictureTrackInfo& target);

    /// Fills every field of a header that the caller has zeroed.
    static void toLintuImgHeader(const PictureTrackInfo& track, Lintu::ImgHeader& header);

    void convert(const void* source, void* target, LintuRasterConverter::RenderQuality quality,
                 LintuRasterConverter::RenderMode mode) const;

private:
    Lintu::ImgHeader m_sourceHeader{};
    Lintu::ImgHeader m_targetHeader{};
};

} // namespace Vantrel::Processors
