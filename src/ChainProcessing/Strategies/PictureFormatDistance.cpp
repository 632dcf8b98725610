#include "ChainProcessing/Strategies/PictureFormatDistance.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/PictureTrackInfo.h"
#include "platform/Pixels/Converter.h"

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

/// An encoder puts every picture into its codec's own samples anyway, and widens integer samples as a converter would
/// (`Pixels::widensIntegers`): that part of the change costs it no more than it would cost a converter. This prices
/// every shallower input that an encoder offers, of any colour model; which encoders offer one is for them to say.
std::uint32_t widenedByEncoder(const PictureTrackInfo& from, const PictureTrackInfo& to)
{
    const bool encodes = !Handler::isCompressed(from) && Handler::isCompressed(to);
    return encodes && Pixels::widensIntegers(Handler::componentDepth(from), Handler::componentDepth(to))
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
