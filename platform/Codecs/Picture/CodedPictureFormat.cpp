/*
 * Derives from a stream's format the sample types, the planar layout and the GOP length that
 * coders work with.
 */
#include "platform/Codecs/Picture/CodedPictureFormat.h"

#include "platform/Codecs/Engine/Transform.h"

namespace codecs {

using Pixels::SampleType;

SampleType Sampling::storedType() const
{
    // Comes first, since fixed-point samples carry the depth 254 and would pass for floats below.
    // Likewise 253 and 254 must be caught before the test for more than 12 bits.
    if (fixedPoint)
        return SampleType::Fixed2_14;
    if (depth >= halfFloatDepth)
        return depth == halfFloatDepth ? SampleType::Half : SampleType::Float;
    if (depth > 12)
        return SampleType::Word;
    return depth > 10 ? SampleType::High12 : depth > 8 ? SampleType::High10 : SampleType::Byte;
}

Pixels::PixelLayout Sampling::codecLayout() const
{
    const auto order = Pixels::planarOrder(model, horizontal, vertical, alpha);
    if (!order)
        throw CodecError("A chroma subsampling of " + std::to_string(horizontal) + " by " + std::to_string(vertical) +
                         " is not supported.");
    return Pixels::PixelLayout{*order, storedType()}.workingLayout();
}

unsigned CodedPictureFormat::gopLength() const
{
    // SMPTE RDD 9 allows no more than 15 pictures, and has 12 at the high rates.
    if (codec == PictureCodec::Mpeg2)
        return roundedRate() == 30 ? 15 : 12;
    // 59.94 rounds to 60 and gives 30 pictures, 50 gives 24, and 23.976 gives 12.
    const unsigned length = roundedRate() % 30 == 0 ? 15 : 12;
    return roundedRate() > 30 ? 2 * length : length;
}

} // namespace codecs
