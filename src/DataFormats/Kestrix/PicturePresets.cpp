/*
 * Builds the nodes that describe a picture track to the Kestrix encoder. `KXPreset` writes the
 * keys common to all formats, and every other class calls its base first and then adds keys or
 * sets some again on the same node. That order matters, because the later value has to replace the
 * one the base wrote. The helpers in the unnamed namespace derive single values from the track,
 * and no state is kept between calls.
 */
#include "DataFormats/Kestrix/PicturePresets.h"

#include "Core/Rates.h"
#include "DataFormats/Kestrix/ColorLabels.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/Codecs/Kestrix/Keys.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors {

namespace {

using namespace codecs;
using namespace MXF::SDK::Metadata::Structural;
using Handler = PictureTrackInfoHandler;
using Node_ptr = NIBPtr<IKXNode>;

constexpr std::uint32_t proResAlphaDepth = 16;

/// Of H.264 Table E-2.
enum class VideoFormat : std::int32_t { PAL = 1, NTSC = 2, Unspecified = 5 };

// Only fields stored separately are recognised, so the heights are those of one field: 720 x 288
// at 25 gives PAL and 720 x 243 at 29.97 gives NTSC. A track that stores whole frames, say 720 x
// 576, gives Unspecified.
VideoFormat videoFormatOf(const PictureTrackInfo& track)
{
    if (track.m_storedWidth == 720 && track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS) {
        if (track.m_editRate == Core::RATE_25 && track.m_storedHeight == 288)
            return VideoFormat::PAL;
        if (track.m_editRate == Core::RATE_2997 && track.m_storedHeight == 243)
            return VideoFormat::NTSC;
    }
    return VideoFormat::Unspecified;
}

/// Whole rates are given in thousandths, like the fractional ones.
rational_t frameRateOf(const PictureTrackInfo& track)
{
    constexpr std::int32_t thousand = 1000;
    const Rational32 rate = track.m_editRate;
    // The product is tested in 64 bits before it is formed in 32. A rate of 25/1 becomes
    // 25000/1000, while 30000/1001 has another denominator and passes unchanged, as does a whole
    // rate too large to be multiplied.
    const bool scales =
        rate.denominator() == 1 && std::in_range<std::int32_t>(std::int64_t{rate.numerator()} * thousand);
    return scales ? rational_t{rate.numerator() * thousand, thousand}
                  : rational_t{rate.numerator(), rate.denominator()};
}

std::string_view componentsOf(ColorModel colorModel)
{
    switch (colorModel) {
    case COLORMODEL_RGB: return "rgb";
    case COLORMODEL_YUV: return "yuv";
    case COLORMODEL_XYZ: return color_model_xyz;
    default: KIV_THROW(InvalidFormat, L"ColorModel not supported.");
    }
}

// Needs `m_compressedData` to be set, which the caller tests first.
void describeSamples(const Node_ptr& query, const PictureTrackInfo& track)
{
    const CompressedData& samples = *track.m_compressedData;
    // A YUV track with alpha gives "yuva", one without gives "yuv".
    query->SetString("color_model",
                     std::string(componentsOf(samples.m_colorModel)) + (Handler::hasAlpha(track) ? "a" : ""));
    kxdict_set<std::uint32_t>(query, "horizontal_subsampling", samples.m_horizontalSubSampling);
    kxdict_set<std::uint32_t>(query, "vertical_subsampling", samples.m_verticalSubsampling);
    kxdict_set<std::uint32_t>(query, "color_depth", samples.m_componentDepth);
    if (!track.m_alphaSampleDepth)
        return;

    kxdict_set<std::uint32_t>(query, "alpha_depth", *track.m_alphaSampleDepth);
    // An unset flag counts as not pre-multiplied.
    KIV_ENFORCE(!track.m_alphaPremultiplied.value_or(false), OperationNotAllowed,
                L"Vantrel doesn't support encoding essence that has pre-multiplied alpha.");
}

} // namespace

Node_ptr KXPreset::createEncodeProfileQuery(const PictureTrackInfo& track) const
{
    Node_ptr query = kxnode();
    kxdict_set<std::uint32_t>(query, "image_width", track.m_displayWidth);
    kxdict_set<std::uint32_t>(query, "image_height", Handler::uncompressedDisplayBufferHeight(track));
    kxdict_set<std::uint32_t>(query, "interlaced", Handler::interlaced(track));
    kxdict_set<std::uint32_t>(query, "sampled_topness", track.m_sampledTopness);
    kxdict_set<std::uint32_t>(query, "single_field", track.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD);
    kxdict_set<rational_t>(query, "frame_rate", frameRateOf(track));
    if (track.m_compressedData)
        describeSamples(query, track);
    return query;
}

Node_ptr KXAVCPreset::createEncodeProfileQuery(const PictureTrackInfo& track) const
{
    Node_ptr query = KXPreset::createEncodeProfileQuery(track);
    // With 0 the key is left out of the query, rather than sent as 0.
    if (m_options.m_idrFrequency != 0)
        kxdict_set<std::uint32_t>(query, "idr_frequency", m_options.m_idrFrequency);
    // The IDR frequency is already in the query here, so it is sent even when the video signal
    // keys are not.
    if (m_options.m_omitVUI || !Utilities::isFeatureActive(Utilities::Features::KX_AVC_ENCODE_VUI_COLOR))
        return query;

    // The key is sent for unrecognised rasters too, with the value 5 of Unspecified.
    if (!m_options.m_omitVideoFormat)
        kxdict_set<std::int32_t>(query, "video_format", videoFormatOf(track));
    kxdict_set<std::int32_t>(query, "video_full_range_flag", Handler::isVideoFullRange(track));
    // One of the three labels is enough to have the colour keys written. With none of them set,
    // the call is skipped and the query says nothing about colour.
    if (track.m_colorPrimaries || track.m_transferCharacteristic || track.m_codingEquations)
        forgeColorLabels(track, *query, /*fillUnspecified=*/true);
    return query;
}

Node_ptr KXAVCProxyPreset::createEncodeProfileQuery(const PictureTrackInfo& track) const
{
    Node_ptr query = KXAVCPreset::createEncodeProfileQuery(track);
    // Has to follow the base call, which writes this key from the track's own scanning. The other
    // keys, `single_field` among them, keep the values that describe the track.
    kxdict_set<std::uint32_t>(query, "interlaced", 0);
    return query;
}

Node_ptr KXQvxHRPreset::createEncodeProfileQuery(const PictureTrackInfo& track) const
{
    Node_ptr query = KXPreset::createEncodeProfileQuery(track);
    // Unlike in the AVC preset, the call does not depend on the track having a colour label.
    forgeColorLabels(track, *query, /*fillUnspecified=*/false);
    return query;
}

Node_ptr KXProResPreset::createEncodeProfileQuery(const PictureTrackInfo& track) const
{
    Node_ptr query = KXPreset::createEncodeProfileQuery(track);
    // Replaces the depth that the base took from the track: 8-bit alpha is sent as 16. Without
    // alpha the key is sent as 0, where the base leaves it out.
    kxdict_set<std::uint32_t>(query, "alpha_depth", track.m_alphaSampleDepth ? proResAlphaDepth : 0);
    forgeColorLabels(track, *query, /*fillUnspecified=*/false);
    return query;
}

Node_ptr KXStoredRasterPreset::createEncodeProfileQuery(const PictureTrackInfo& track) const
{
    Node_ptr query = KXPreset::createEncodeProfileQuery(track);
    // Both keys replace the display size written by the base, so they must be set after it and
    // changed as a pair.
    kxdict_set<std::uint32_t>(query, "image_width", track.m_storedWidth);
    kxdict_set<std::uint32_t>(query, "image_height", Handler::uncompressedBufferHeight(track));
    return query;
}

} // namespace Vantrel::Processors
