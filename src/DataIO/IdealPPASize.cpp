/*
 * Works out how many bytes to buffer for a track, from its kind alone or from a count of edit
 * units. The second way multiplies the count by the size of a unit and caps the product; tracks
 * that give no such size get the first way's answer or the large capacity.
 */
#include "DataIO/IdealPPASize.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/CompoundTrackInfo.h"

#include <algorithm>

namespace Vantrel::DataIO {

namespace {

constexpr std::uint64_t largeCapacity = 128 << 20;
constexpr std::uint64_t smallCapacity = 16 << 20;

using Wide = unsigned __int128;

/// `count` times `bytes / divisor`, truncated and no more than the large capacity.
std::uint64_t cappedProduct(std::uint64_t count, Wide bytes, Wide divisor = 1)
{
    Wide product;
    // `bytes` may itself be the product of two 64-bit numbers, so even 128 bits can overflow here;
    // the cap is then the answer.
    if (__builtin_mul_overflow(bytes, count, &product))
        return largeCapacity;
    return static_cast<std::uint64_t>(std::min<Wide>(product / divisor, largeCapacity));
}

std::uint64_t pictureCapacity(const PictureTrackInfo& track, std::uint64_t editUnits)
{
    if (!PictureTrackInfoHandler::isCompressed(track)) {
        const std::uint64_t frameSize = PictureTrackInfoHandler::uncompressedBufferSize(track);
        // The frame size is the floor, as the product is 0 for no edit units and is cut at the cap
        // for a huge frame.
        return std::max(frameSize, cappedProduct(editUnits, frameSize));
    }
    const std::uint64_t bitrate = PictureTrackInfoHandler::videoBitrate(track);
    const auto& rate = track.m_editRate;
    // The numerator becomes the divisor below, so it must be above zero.
    if (bitrate == PictureTrackInfo::UNKNOWN_BITRATE || rate.numerator() <= 0)
        return largeCapacity;
    // At 50,000,000 bit/s and 25/1, 10 units take 10 * 50,000,000 / (8 * 25) = 2,500,000 bytes.
    return cappedProduct(editUnits, Wide(bitrate) * rate.denominator(), Wide(8) * rate.numerator());
}

} // namespace

std::uint64_t idealPPASize(const EssenceTrackInfo& track)
{
    if (dynamic_cast<const CompoundTrackInfo*>(&track))
        return largeCapacity;
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track);
    if (!picture)
        return smallCapacity;
    if (PictureTrackInfoHandler::isCompressed(*picture))
        return largeCapacity;
    // Leaves room for two frames: one of 100,000,000 bytes gives 200,000,000, above the usual
    // 134,217,728.
    return std::max(largeCapacity, std::uint64_t{2} * PictureTrackInfoHandler::uncompressedBufferSize(*picture));
}

std::uint64_t idealPPASize(const EssenceTrackInfo& track, std::uint64_t editUnits)
{
    if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track))
        return pictureCapacity(*picture, editUnits);
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track)) {
        if (const std::uint32_t unitSize = SoundTrackInfoHandler::boundedEditUnitSize(*sound))
            return cappedProduct(editUnits, unitSize);
    }
    return idealPPASize(track);
}

} // namespace Vantrel::DataIO
