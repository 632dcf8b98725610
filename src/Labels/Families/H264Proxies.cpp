/*
 * Computes the H.264 proxies, whose picture size depends on the source's standard, scan, rate and
 * size. The class picks a function from a table; computeH264 sets the coding first and the
 * function then sets the geometry, or refuses the raster. Four of the classes share one encoding
 * and depend on a feature toggle.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

constexpr std::uint64_t areaOf720p = std::uint64_t{1280} * 720;
constexpr std::uint64_t areaOf1080p = std::uint64_t{1920} * 1080;
constexpr std::uint32_t fieldLinesOf1080i = 540;

constexpr Geometry proxy360{640, 360, FRAME};
constexpr Geometry proxy540{960, 540, FRAME};
constexpr Geometry proxy720{1280, 720, FRAME};
constexpr Geometry proxy1080{1920, 1080, FRAME};

std::uint64_t areaOf(const RasterTemplate& raster)
{
    // The first factor is widened so that the product is formed in 64 bits.
    return std::uint64_t{raster.storedWidth()} * raster.storedHeight();
}

bool hasSize(const RasterTemplate& raster, const Geometry& geometry)
{
    return raster.m_width == geometry.width && raster.m_height == geometry.height;
}

constexpr RasterRule rules800[] = {
    {R_576I, FPS_25, {352, 288, ONE_FIELD}},
    {R_480I, FPS_2997, {352, 240, ONE_FIELD}},
    {R_720P, TV_RATES | DOUBLE_TV_RATES, {320, 180, FRAME}},
    {R_1080I, TV_RATES, {480, 270, ONE_FIELD}},
    {R_1080P, FILM_AND_TV_RATES | FPS_24, {480, 270, FRAME}},
    {R_720P, FPS_2398, {320, 180, FRAME}},
};

/// A raster that already has the size and scan of a proxy counts as the standard that the proxy stands for.
bool computeH264_800(const RasterTemplate& raster, PictureTrackInfo& target)
{
    for (const RasterRule& rule : rules800) {
        if (!runsAt(raster, rule.rates))
            continue;
        // A row of single fields stands for an interlaced source, a row of frames for a
        // progressive one. An interlaced 352 by 288 raster at 25 fps thus takes the 576i row
        // without being signalled as 576i, but a progressive one of that size does not.
        const bool interlaced = rule.geometry.layout != FRAME;
        if (isAmong(raster, rule.rasters) || (raster.interlaced() == interlaced && hasSize(raster, rule.geometry))) {
            setGeometry(target, rule.geometry);
            return true;
        }
    }
    return false;
}

// The caller has already settled that the source is SD, so the rate alone picks the row: a 352 by
// 240 source at 25 fps gets 352 by 288.
constexpr RasterRule rules1500[] = {
    {ANY_RASTER, FPS_2997, {352, 240, ONE_FIELD}},
    {ANY_RASTER, FPS_25, {352, 288, ONE_FIELD}},
};

constexpr RasterRule rules2000[] = {
    {ANY_RASTER, TV_RATES, {480, 270, ONE_FIELD}},
    {ANY_RASTER, DOUBLE_TV_RATES, {320, 360, FRAME}},
};

/// One label for two encodings: 1.5 Mbit/s for SD and 2 Mbit/s for HD.
bool computeH264_1500Or2000(const RasterTemplate& raster, PictureTrackInfo& target)
{
    const auto hasSizeAmong = [&](std::span<const RasterRule> rules) {
        return std::ranges::any_of(rules, [&](const RasterRule& rule) { return hasSize(raster, rule.geometry); });
    };
    if (!isHDSignal(raster.m_signalStandard) && (isAmong(raster, R_480I | R_576I) || hasSizeAmong(rules1500)))
        return applyRules(rules1500, raster, target);

    // Replaces the 1.5 Mbit/s encoding that computeH264 set from the class table; the samples stay
    // as they are.
    target.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_H264_2MBPS;
    return (isHDSignal(raster.m_signalStandard) || hasSizeAmong(rules2000)) && applyRules(rules2000, raster, target);
}

// The high-resolution proxies are progressive: of an interlaced raster they keep one field.

constexpr RasterRule oneSDField[] = {
    {R_576I, FPS_25, {720, 288, FRAME}},
    {R_480I, FPS_2997, {720, 240, FRAME}},
};

bool from1080i(const RasterTemplate& raster, PictureTrackInfo& target, const Geometry& geometry)
{
    // The geometry is written before the rate is checked, so it is in the target even when the
    // result is false.
    setGeometry(target, geometry);
    return runsAt(raster, TV_RATES);
}

bool computeH264_LBOrSQ(const RasterTemplate& raster, PictureTrackInfo& target)
{
    if (!raster.interlaced()) {
        // A progressive raster is accepted at any rate. 1920 by 1080 reaches the limit of
        // 2,073,600 pixels and gives 960 by 540; 1280 by 720 has 921,600 and gives 640 by 360.
        setGeometry(target, isAmong(raster, R_1080P) || areaOf(raster) >= areaOf1080p ? proxy540 : proxy360);
        return true;
    }
    // An interlaced raster of 540 lines is treated as 1080i whatever its standard.
    if (isAmong(raster, R_1080I) || raster.m_height == fieldLinesOf1080i)
        return from1080i(raster, target, proxy540);
    return applyRules(oneSDField, raster, target);
}

const Geometry& hdProxyOf(const RasterTemplate& raster)
{
    // The area counts even for a raster signalled as 1080p: 1440 by 1080 has 1,555,200 pixels,
    // below the limit, and gives 1280 by 720.
    return isAmong(raster, R_720P) || areaOf(raster) < areaOf1080p ? proxy720 : proxy1080;
}

bool computeH264_HQ(const RasterTemplate& raster, PictureTrackInfo& target)
{
    if (!raster.interlaced()) {
        // 960 by 720 has 691,200 pixels, fewer than the 921,600 of 720p, and so gets the 640 by
        // 360 proxy.
        const bool belowHD = isAmong(raster, R_480P | R_576P) || areaOf(raster) < areaOf720p;
        setGeometry(target, belowHD ? proxy360 : hdProxyOf(raster));
        return true;
    }
    if (isAmong(raster, R_1080I))
        return from1080i(raster, target, {1920, fieldLinesOf1080i, FRAME});
    return applyRules(oneSDField, raster, target);
}

bool computeH264_HQX(const RasterTemplate& raster, PictureTrackInfo& target)
{
    // This class has no SD rows: an interlaced raster must be 1080i.
    if (raster.interlaced())
        return isAmong(raster, R_1080I) && from1080i(raster, target, proxy1080);
    if (!runsAt(raster, FILM_AND_TV_RATES | FPS_24 | FPS_30))
        return false;
    // There is no smaller proxy here, so even 720 by 576 progressive gets 1280 by 720.
    setGeometry(target, hdProxyOf(raster));
    return true;
}

struct ProxyClass {
    // findClass searches by this member, so it has to keep its name.
    std::wstring_view name;
    Encoding encoding;
    bool (*compute)(const RasterTemplate&, PictureTrackInfo&);
};

// Also the mark by which computeH264 knows the classes that need the toggle: a row given this
// encoding falls under it.
constexpr Encoding highResolution = ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;

constexpr ProxyClass proxyClasses[] = {
    {L"800kbps", ASSETINFO_PICTUREESSENCEENCODING_H264_800KBPS, computeH264_800},
    {L"1.5/2Mbps", ASSETINFO_PICTUREESSENCEENCODING_H264_1500KBPS, computeH264_1500Or2000},
    {L"LB", highResolution, computeH264_LBOrSQ},
    {L"SQ", highResolution, computeH264_LBOrSQ},
    {L"HQ", highResolution, computeH264_HQ},
    {L"HQX", highResolution, computeH264_HQX},
};

} // namespace

bool computeH264(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    const ProxyClass* proxyClass = findClass(proxyClasses, tokens.labelClass);
    if (!proxyClass)
        KIV_THROW(InvalidFormat, invalidClassText(tokens, L"H.264"));
    if (proxyClass->encoding == highResolution) {
        if (!Utilities::isFeatureActive(Utilities::Features::KX_AVC_HIGHRES_PROXY))
            KIV_THROW(InvalidFormat,
                      L"H264 Hi-res Proxy support was not toggled in configuration. The classes LB, SQ, HQ and HQX "
                      L"need the toggle KX_AVC_HIGHRES_PROXY on in the settings.");
    }
    // Has to precede the call, since computeH264_1500Or2000 may change the encoding; the other
    // order would undo that.
    setCoding(target, proxyClass->encoding, YUV_420_8);
    return proxyClass->compute(raster, target);
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
