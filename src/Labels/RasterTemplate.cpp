/*
 * Answers questions about a raster that may be described in two ways, by a signal standard or by
 * an explicit size and frame layout, and writes it as text for messages. For the size the explicit
 * numbers come first and the standard fills the gaps; for the scan it is the other way round. A
 * raster that has neither makes the getters throw, but the text output copes with an unknown scan.
 */
#include "Labels/RasterTemplate.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>
#include <iomanip>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

using enum SignalStandard;
using namespace MXF::SDK::Metadata::Structural;

struct StandardSize {
    SignalStandard standard;
    std::uint32_t width;
    std::uint32_t height;
};

// Interlaced standards are listed with the lines of one field, so 525_60_I has 486 / 2 = 243.
// Readers of storedHeight() count on this.
constexpr StandardSize standardSizes[] = {
    {kSS_525_60_I, 720, 243}, {kSS_525_60_P, 720, 486}, {kSS_625_50_I, 720, 288}, {kSS_625_50_P, 720, 576},
    {kSS_1080_I, 1920, 540},  {kSS_1080_P, 1920, 1080}, {kSS_720_P, 1280, 720},   {kSS_UHDTV1, 3840, 2160},
    {kSS_UHDTV2, 7680, 4320}, {kSS_2K, 2048, 1080},     {kSS_4K, 4096, 2160},
};

const StandardSize& sizeOf(SignalStandard standard, const wchar_t* wantedDimension)
{
    const auto size = std::ranges::find(standardSizes, standard, &StandardSize::standard);
    if (size == std::end(standardSizes)) {
        KIV_THROW(InvalidFormat, L"Failed to compute input picture stored "
                                     << wantedDimension << L" based on its signal standard: " << standard << L".");
    }
    return *size;
}

const wchar_t* scanLetter(const RasterTemplate& raster)
{
    // An unknown scan is left out rather than thrown, because this text goes into refusal
    // messages, where a second exception would hide the first reason.
    try {
        return raster.interlaced() ? L"i" : L"p";
    } catch (const Exceptions::InvalidState& failure) {
        VANTREL_LOG_INFO(L"Failed to detect frame layout." << failure.message());
        return L"";
    }
}

std::wstring rateText(const Rational32& rate)
{
    if (rate.denominator() == 1)
        return std::to_wstring(rate.numerator());
    // Two decimals match the names that labels use for fractional rates: 30000/1001 is written as
    // "29.97".
    return KIV_TEXT(std::fixed << std::setprecision(2) << rate.toDouble());
}

} // namespace

std::uint32_t RasterTemplate::storedWidth() const
{
    return m_width != 0 ? m_width : sizeOf(m_signalStandard, L"width").width;
}

std::uint32_t RasterTemplate::storedHeight() const
{
    return m_height != 0 ? m_height : sizeOf(m_signalStandard, L"height").height;
}

bool RasterTemplate::interlaced() const
{
    // A standard settles the question even if a frame layout is set too, so the two may disagree
    // without effect.
    if (m_signalStandard != kSS_Invalid)
        return m_signalStandard == kSS_525_60_I || m_signalStandard == kSS_625_50_I || m_signalStandard == kSS_1080_I;

    switch (m_frameLayout) {
    case FRAME_LAYOUT_SEPARATE_FIELDS:
    case FRAME_LAYOUT_SINGLE_FIELD:
    case FRAME_LAYOUT_MIXED_FIELDS: return true;
    case FRAME_LAYOUT_FULL_FRAME:
    case FRAME_LAYOUT_SEGMENTED_FRAME: return false;
    }
    // Reached for the unset layout and any unlisted value. The unary plus makes the 8-bit layout
    // an int, so that it prints as a number.
    KIV_THROW(InvalidState, L"Failed to detect input picture scan from frame layout: " << +m_frameLayout << L".");
}

std::uint32_t RasterTemplate::sourceDepth() const
{
    // Compressed data takes precedence over the pixel format when the source has both.
    if (m_compressedData)
        return m_compressedData->m_componentDepth;
    return m_pixelFormat ? m_pixelFormat->componentDepth() : 0;
}

std::wostream& operator<<(std::wostream& stream, const RasterTemplate& raster)
{
    if (raster.m_signalStandard != kSS_Invalid)
        stream << raster.m_signalStandard;
    else
        stream << raster.m_width << L'x' << raster.m_height << scanLetter(raster);
    return stream << L'/' << rateText(raster.m_editRate);
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
