#include "Utilities/Media/QvxUtils.h"

#include "Kiv/Assert.h"
#include "Utilities/Media/ChromaSubsampling.h"
#include "Utilities/Media/EssenceUtilities.h"

#include <algorithm>

namespace Vantrel::Utilities {

namespace {

using enum PictureTrackInfo::PictureEssenceEncoding;

enum class Raster { Fixed, Any };

struct CompressionClass {
    PictureTrackInfo::PictureEssenceEncoding encoding;
    Raster raster;
    std::uint32_t frameBytes; ///< For a class of any raster, those of 1920 by 1080.
};

constexpr CompressionClass compressionClasses[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, Raster::Fixed, 917'504},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1237, Raster::Fixed, 606'208},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1238, Raster::Fixed, 917'504},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1241, Raster::Fixed, 917'504},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1242, Raster::Fixed, 606'208},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1243, Raster::Fixed, 917'504},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1244, Raster::Fixed, 606'208},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1250, Raster::Fixed, 458'752},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1251, Raster::Fixed, 458'752},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1252, Raster::Fixed, 303'104},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1253, Raster::Fixed, 188'416},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1256, Raster::Fixed, 1'835'008},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1258, Raster::Fixed, 212'992},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1259, Raster::Fixed, 417'792},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1260, Raster::Fixed, 417'792},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1270, Raster::Any, 1'835'008},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1271, Raster::Any, 917'504},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1272, Raster::Any, 917'504},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1273, Raster::Any, 606'208},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1274, Raster::Any, 188'416},
};

std::uint64_t macroblocks(std::uint64_t width, std::uint64_t height)
{
    return ((width + 15) / 16) * ((height + 15) / 16);
}

std::uint64_t scaledFrameSize(std::uint32_t referenceBytes, const PictureTrackInfo& track)
{
    constexpr std::uint64_t granularity = 4096;
    constexpr std::uint64_t smallestFrame = 8192;

    const std::uint64_t referenceMacroblocks = macroblocks(1920, 1080);
    const __int128 product = __int128{macroblocks(track.m_storedWidth, track.m_storedHeight)} * referenceBytes;
    const auto bytes = static_cast<std::uint64_t>((product + referenceMacroblocks / 2) / referenceMacroblocks);
    return std::max((bytes + granularity / 2) / granularity * granularity, smallestFrame);
}

} // namespace

std::uint64_t computeFrameSizeQVX(const PictureTrackInfo& track)
{
    for (const auto& [encoding, raster, frameBytes] : compressionClasses) {
        if (encoding == track.m_pictureEssenceEncoding)
            return raster == Raster::Fixed ? frameBytes : scaledFrameSize(frameBytes, track);
    }
    KIV_THROW(InvalidFormat, L"Unsupported picture essence encoding.");
}

std::uint64_t computeVideoBitrateQVX(const PictureTrackInfo& track)
{
    return EssenceUtilities::constantFrameSizeBitRate(computeFrameSizeQVX(track), track.m_editRate);
}

void updateQvxHDChromaSubSampling(PictureTrackInfo& track)
{
    const bool is444 = track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_VC3_1256;
    if (track.m_compressedData)
        fixSubsampling(*track.m_compressedData, is444 ? SUBSAMPLING_444 : SUBSAMPLING_422);
}

void updateQvxHRChromaSubSampling(PictureTrackInfo& track)
{
    const bool is422 = track.m_pictureEssenceEncoding >= ASSETINFO_PICTUREESSENCEENCODING_VC3_1271 &&
                       track.m_pictureEssenceEncoding <= ASSETINFO_PICTUREESSENCEENCODING_VC3_1274;
    if (is422 && track.m_compressedData && track.m_compressedData->m_horizontalSubSampling == 1)
        fixSubsampling(*track.m_compressedData, SUBSAMPLING_422);
}

} // namespace Vantrel::Utilities
