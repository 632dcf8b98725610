/*
 * Ties VC-3 compression IDs to the track model's encodings, and derives frame size, bit rate and
 * chroma subsampling from them. One constant table serves both directions: an ID becomes an
 * encoding, and a track's encoding becomes the ID by which the MXF library's compression rules are
 * found. The bit rate builds on the frame size, so both fail alike for an encoding outside the
 * table.
 */
#include "Utilities/Media/QvxUtils.h"

#include "Kiv/Assert.h"
#include "Utilities/Media/ChromaSubsampling.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "platform/MXF/Essence/Picture/VC3Compression.h"

namespace Vantrel::Utilities {

namespace {

using MXF::SDK::GenericContainer::VC3::findCompression;
using enum PictureTrackInfo::PictureEssenceEncoding;

struct CompressionClass {
    PictureTrackInfo::PictureEssenceEncoding encoding;
    std::uint32_t compressionID;
};

// An encoding missing here has no frame size and no bit rate, and its ID is not recognised, so a
// new VC-3 class needs a row.
constexpr CompressionClass compressionClasses[] = {
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1235, 1235}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1237, 1237},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1238, 1238}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1241, 1241},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1242, 1242}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1243, 1243},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1244, 1244}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1250, 1250},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1251, 1251}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1252, 1252},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1253, 1253}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1256, 1256},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1258, 1258}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1259, 1259},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1260, 1260}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1270, 1270},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1271, 1271}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1272, 1272},
    {ASSETINFO_PICTUREESSENCEENCODING_VC3_1273, 1273}, {ASSETINFO_PICTUREESSENCEENCODING_VC3_1274, 1274},
};

} // namespace

std::optional<PictureTrackInfo::PictureEssenceEncoding> encodingOfCompressionID(std::uint32_t compressionID)
{
    for (const auto& [encoding, id] : compressionClasses) {
        if (id == compressionID)
            return encoding;
    }
    return std::nullopt;
}

std::uint64_t computeFrameSizeQVX(const PictureTrackInfo& track)
{
    for (const auto& [encoding, compressionID] : compressionClasses) {
        if (encoding == track.m_pictureEssenceEncoding)
            return findCompression(compressionID)->frameSize(track.m_storedWidth, track.m_storedHeight);
    }
    KIV_THROW(InvalidFormat, L"Unsupported picture essence encoding.");
}

std::uint64_t computeVideoBitrateQVX(const PictureTrackInfo& track)
{
    // Frames of one class and raster share one size, so that size and the edit rate are enough to
    // give the bit rate.
    return EssenceUtilities::constantFrameSizeBitRate(computeFrameSizeQVX(track), track.m_editRate);
}

void updateQvxHDChromaSubSampling(PictureTrackInfo& track)
{
    // 1256 is the one class treated as 4:4:4. Any other encoding, VC-3 or not, is set to 4:2:2, so
    // the caller must choose the tracks.
    const bool is444 = track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_VC3_1256;
    if (track.m_compressedData)
        fixSubsampling(*track.m_compressedData, is444 ? SUBSAMPLING_444 : SUBSAMPLING_422);
}

void updateQvxHRChromaSubSampling(PictureTrackInfo& track)
{
    // Compares enumerators by their order, so 1271 to 1274 must stay together in the enum with no
    // other encoding between them.
    const bool is422 = track.m_pictureEssenceEncoding >= ASSETINFO_PICTUREESSENCEENCODING_VC3_1271 &&
                       track.m_pictureEssenceEncoding <= ASSETINFO_PICTUREESSENCEENCODING_VC3_1274;
    if (is422 && track.m_compressedData && track.m_compressedData->m_horizontalSubSampling == 1)
        fixSubsampling(*track.m_compressedData, SUBSAMPLING_422);
}

} // namespace Vantrel::Utilities
