#include "ChainProcessing/Strategies/PictureFormatDistance.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/PictureTrackInfo.h"

#include <algorithm>

namespace Vantrel::ChainProcessing::PictureFormatDistance {

namespace {

using Handler = PictureTrackInfoHandler;

constexpr std::uint32_t editRateChange = 100;
constexpr std::uint32_t encodingChange = 1'000'000;
/// Makes a codec that also converts its pictures dearer than a codec and a converter.
constexpr std::uint32_t weightWithinCodec = 10;
constexpr std::uint32_t loadPerComplexity = 8'000'000;

std::uint32_t editRateDistance(const PictureTrackInfo& a, const PictureTrackInfo& b)
{
    const auto isSet = [](const PictureTrackInfo& format) { return format.m_editRate.numerator() > 0; };
    return isSet(a) && isSet(b) && a.m_editRate != b.m_editRate ? editRateChange : 0;
}

std::uint32_t weightedDistance(const PictureTrackInfo& from, const PictureTrackInfo& to, std::uint32_t codecWeight)
{
    const std::uint32_t samples = Handler::computeUncompressedDistance(from, to);
    const bool sameEncoding = from.m_pictureEssenceEncoding == to.m_pictureEssenceEncoding;
    return editRateDistance(from, to) + (sameEncoding ? samples : codecWeight * samples + encodingChange);
}

/// Integer samples go deeper without loss, and an encoder puts every picture into its codec's own samples anyway: that
/// part of the change costs it no more than it would cost a converter.
std::uint32_t widenedByEncoder(const PictureTrackInfo& from, const PictureTrackInfo& to)
{
    constexpr std::uint32_t deepestInteger = 16;
    const std::uint32_t fromBits = Handler::bitsPerComponent(from);
    const std::uint32_t toBits = Handler::bitsPerComponent(to);
    const bool encodes = !Handler::isCompressed(from) && Handler::isCompressed(to);
    return encodes && fromBits != 0 && fromBits < toBits && toBits <= deepestInteger
               ? Handler::computePixelFormatDistance(from, to)
               : 0;
}

} // namespace

std::uint32_t between(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted)
{
    return weightedDistance(candidate, wanted, 1);
}

bool matches(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted)
{
    return static_cast<std::int32_t>(between(candidate, wanted)) <= 0;
}

std::uint32_t computeTransformComplexity(const PictureTrackInfo& from, const PictureTrackInfo& to, bool freeWidening)
{
    const std::uint32_t load = to.m_storedWidth * to.m_storedHeight * Handler::frameHeightMultiplier(to) *
                               Handler::bitsPerComponent(to) * Handler::chromaComplexity(to);
    const std::uint32_t widened = freeWidening ? widenedByEncoder(from, to) : 0;
    return weightedDistance(from, to, weightWithinCodec) - (weightWithinCodec - 1) * widened +
           std::max(load / loadPerComplexity, 1u);
}

} // namespace Vantrel::ChainProcessing::PictureFormatDistance
