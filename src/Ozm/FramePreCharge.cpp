/*
 * Computes how many seconds ahead of a track's start reading must begin so that the first wanted
 * frame can be decoded. The start on the timeline becomes a sample position in the essence, and
 * the stream's access modes then decide who answers: a compressed-sample provider reports the
 * distance itself, while for a sample mapper it is worked out from key frame offsets. Some missing
 * answers from the plug-in cost only a warning and give zero, but contradictory ones throw.
 */
#include "Core/TimeUtils.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Ozm/OzmReadingObjectsContainer.h"
#include "Ozm/OzmUtilities.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::Ozm {

namespace {

constexpr Rational64 noPreCharge{0, 1};

tagSAMPLEBASEINFO requireSampleBaseInfo(IVoskStreamInfo& streamInfo, std::uint32_t index, std::uint64_t position)
{
    tagSAMPLEBASEINFO info;
    if (streamInfo.GetSampleBaseInfo(index, position, &info) < 0)
        KIV_THROW(InvalidState,
                  L"Failed to get base sample information from JovixOzmHost for position " << position << L".");
    return info;
}

// Keeps the result an exact fraction: 3 samples at 30000/1001 are 3 * 1001 / 30000 seconds.
Rational64 samplesToSeconds(std::uint64_t samples, const Rational32& sampleRate)
{
    return Rational64(static_cast<std::int64_t>(samples) * sampleRate.denominator(), sampleRate.numerator());
}

Rational64 compressedProviderPreCharge(IVoskStreamInfo& streamInfo, std::uint32_t index, std::uint64_t position,
                                       const Rational32& sampleRate)
{
    UzoPtr<IUzoUnknown> accessor;
    streamInfo.GetStreamAccessor(index, VoskAccessMode_CompressedSampleProvider, accessor.outArg());
    const auto provider = uzoQuery<IVoskStreamCompressedProvider>(accessor);
    std::uint64_t preCharge = 0;
    // The seek reports the pre-charge as a count of samples before `position`.
    if (!provider || provider->Seek(position, &preCharge) < 0) {
        VANTREL_LOG_WARN(L"Plug-in failed seek to the start position for CompressedSampleProvider. Skipping frame "
                         L"pre-charge computation.");
        return noPreCharge;
    }
    return preCharge == 0 ? noPreCharge : samplesToSeconds(preCharge, sampleRate);
}

/// AVC long-GOP streams may hold key pictures from which decoding cannot start; go back to one from which it can.
std::uint64_t randomAccessKeySample(IVoskStreamInfo& streamInfo, std::uint32_t index, std::uint64_t key)
{
    // With this feature on, the loop below goes back by one key sample at most.
    const bool singleStep = Utilities::isFeatureActive(Utilities::Features::KX_CUTTER);
    // Sample 0 is taken without a check, since nothing lies before it.
    while (key != 0) {
        if (requireSampleBaseInfo(streamInfo, index, key).isSampleRandomAccess())
            break;
        // Asking from `key - 1` makes every round go back by at least one sample, so the loop
        // ends. With keys at 0, 12 and 24, of which only 0 allows random access, 24 leads to 12
        // and then to 0; in the single-step case it stops at 12.
        std::uint64_t previous = 0;
        if (!OzmUtilities::prevKeySample(streamInfo, index, key - 1, previous))
            KIV_THROW(InvalidValue, L"Failed to retrieve key sample for the sample " << key - 1 << L".");
        key = previous;
        // The GOP closer turns the first I picture of the copy into an IDR picture.
        if (singleStep)
            break;
    }
    return key;
}

// Finds the key sample in stored order but measures the distance from the display position. At 25
// samples a second, position 10 with key 5 gives 5/25 of a second, while key 12 gives zero.
Rational64 sampleMapperPreCharge(IVoskStreamInfo& streamInfo, std::uint32_t index, std::uint64_t position,
                                 const EssenceTrackInfo& track)
{
    tagSAMPLEBASEINFO info;
    if (streamInfo.GetSampleBaseInfo(index, position, &info) < 0 ||
        info.temporalOffset == tagSAMPLEBASEINFO::unknownOffset) {
        VANTREL_LOG_WARN(L"Plug-in failed returning sample base info. Skipping frame pre-charge computation.");
        return noPreCharge;
    }
    // The offset is signed, so the sum is formed in signed arithmetic: position 10 with offset 3
    // is stored at 13.
    const auto storedPosition = static_cast<std::uint64_t>(static_cast<std::int64_t>(position) + info.temporalOffset);
    requireSampleBaseInfo(streamInfo, index, storedPosition);
    std::uint64_t key = 0;
    if (!OzmUtilities::prevKeySample(streamInfo, index, storedPosition, key)) {
        VANTREL_LOG_WARN(L"Plug-in failed determining previous keyframe for the start position. Skipping frame "
                         L"pre-charge computation.");
        return noPreCharge;
    }
    const auto* const picture = dynamic_cast<const PictureTrackInfo*>(&track);
    if (picture && track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE &&
        PictureTrackInfoHandler::isAVCLongGOP(*picture))
        key = randomAccessKeySample(streamInfo, index, key);
    // A key sample after the start in display order leaves nothing to decode ahead of it.
    return key >= position ? noPreCharge : samplesToSeconds(position - key, track.m_sampleRate);
}

} // namespace

// The offset counts back from `position` to its key sample and is never positive: position 20 with
// -8 gives 12, and 0 means that the sample is a key itself. An offset of -25 from position 20
// gives 0. When the plug-in does not know the offset, the result is false and `key` is left alone.
bool OzmUtilities::prevKeySample(IVoskStreamInfo& streamInfo, std::uint32_t index, std::uint64_t position,
                                 std::uint64_t& key)
{
    const tagSAMPLEBASEINFO info = requireSampleBaseInfo(streamInfo, index, position);
    if (info.keyFrameOffset == tagSAMPLEBASEINFO::unknownOffset)
        return false;
    if (info.keyFrameOffset > 0)
        KIV_THROW(InvalidValue, L"Invalid keyframe offset value '" << info.keyFrameOffset
                                                                   << L"' received from the plug-in for the position '"
                                                                   << position << L"'.");
    // An offset reaching before the stream's start is the plug-in's fault; read from the start instead.
    const std::uint64_t back = static_cast<std::uint64_t>(-info.keyFrameOffset);
    key = back > position ? 0 : position - back;
    return true;
}

Rational64 OzmUtilities::computeTrackFramePreCharge(OzmReadingObjectsContainer& container, const Rational64& start,
                                                    const Rational64& duration, const EssenceTrackInfo& track,
                                                    const MXF::SDK::Types::UUID& mediaContainerGUID,
                                                    std::uint64_t streamIndex)
{
    // A start inside the leading filler moves to the filler's end, and one in the trailing filler
    // needs no pre-charge. With a duration of 10, 2 of leading and 1 of trailing filler, start 0
    // becomes 2 and start 9 returns zero.
    Rational64 position = start;
    if (position < track.m_preFillerLength)
        position = track.m_preFillerLength;
    else if (!(position < duration - track.m_postFillerLength))
        return noPreCharge;

    // Fillers are not in the file, while the essence's own pre-charge is: position 3 less 2 of
    // filler plus 1 of pre-charge is second 2, or sample 50 at 25 a second.
    const Rational64 essenceTime = position - track.m_preFillerLength + track.m_essencePreCharge;
    const auto samplePosition =
        static_cast<std::uint64_t>(Core::convertSecondsToUnits(essenceTime, track.m_sampleRate));

    const UzoPtr<IVoskStreamInfo> streamInfo =
        container.streamInfo(track.m_mediaFile, mediaContainerGUID, track.m_packageUID);
    const auto index = static_cast<std::uint32_t>(streamIndex);
    const std::uint32_t modes = streamInfo->GetAccessModes(index);
    // When a stream offers both modes, the provider wins.
    if (modes & VoskAccessMode_CompressedSampleProvider)
        return compressedProviderPreCharge(*streamInfo, index, samplePosition, track.m_sampleRate);
    if (modes & VoskAccessMode_SampleMapper)
        return sampleMapperPreCharge(*streamInfo, index, samplePosition, track);
    return noPreCharge;
}

} // namespace Vantrel::Ozm
