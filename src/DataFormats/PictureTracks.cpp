#include "DataFormats/PictureTracks.h"

#include "Model/PictureTrackInfo.h"

#include <utility>

namespace Vantrel::Processors {

void makeUncompressed(PictureTrackInfo& track, std::shared_ptr<IPixelFormat> pixelFormat)
{
    track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    track.m_vcid = 0;
    track.m_videoBitRate = track.m_maxBitRate = 0;
    track.m_compressedData.reset();
    track.m_pixelFormat = std::move(pixelFormat);
}

void copyRectangles(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    target.m_storedWidth = source.m_storedWidth;
    target.m_storedHeight = source.m_storedHeight;
    target.m_sampledWidth = source.m_sampledWidth;
    target.m_sampledHeight = source.m_sampledHeight;
    target.m_sampledXOffset = source.m_sampledXOffset;
    target.m_sampledYOffset = source.m_sampledYOffset;
    target.m_displayWidth = source.m_displayWidth;
    target.m_displayHeight = source.m_displayHeight;
    target.m_displayXOffset = source.m_displayXOffset;
    target.m_displayYOffset = source.m_displayYOffset;
}

} // namespace Vantrel::Processors
