/*
 * Finds a missing MPEG-2 bit rate by reading the sequence header at the start of the first sample,
 * then uses it to narrow down the picture's encoding.
 */
#include "AAF/MPEG2BitRateDeduction.h"

#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoHeaders.h"

#include <algorithm>
#include <optional>

namespace Vantrel::AAF {

namespace {

using enum PictureTrackInfo::PictureEssenceEncoding;

/// The codings whose XDCAM variant the bit rate tells.
constexpr PictureTrackInfo::PictureEssenceEncoding highLevelMPEG2[] = {
    ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_I_FRAME, ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP,
    ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_I_FRAME,   ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP,
    ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_I_FRAME,  ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_H14_LONG_GOP,
};

} // namespace

// The media comes as a callable so that it is requested only after the cheap tests have shown that
// its first sample is needed.
void deduceMPEG2BitRate(PictureTrackInfo& picture, const std::function<Moravel14::Zuvo::Generic::MediaIF&()>& media)
{
    const bool known = picture.m_videoBitRate != PictureTrackInfo::UNSET_BITRATE &&
                       picture.m_videoBitRate != PictureTrackInfo::UNKNOWN_BITRATE;
    if (known || std::find(std::begin(highLevelMPEG2), std::end(highLevelMPEG2), picture.m_pictureEssenceEncoding) ==
                     std::end(highLevelMPEG2))
        return;
    Moravel14::Zuvo::Generic::MediaIF& read = media();
    // Media without samples yields an empty slice instead of a read at index 0.
    const MXF::SDK::DataIO::Slice first = read.GetSampleCount() > 0 ? read.ReadSample(0) : MXF::SDK::DataIO::Slice();
    const auto sequence = MXF::SDK::GenericContainer::MPEG::MPEG2Video::sequenceAtStartOf(first.bytes());
    // With no sequence header, or a rate of 0 in it, the picture keeps both its bit rate marker
    // and its encoding.
    if (!sequence || sequence->bitRate == 0)
        return;
    // Stored before the refinement, which gets nothing but the picture and so must find the rate
    // there.
    picture.m_videoBitRate = sequence->bitRate;
    Utilities::Media::PictureEssenceCodingMapping::refineEncoding(picture);
}

} // namespace Vantrel::AAF
