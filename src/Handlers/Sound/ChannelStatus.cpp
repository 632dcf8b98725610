/*
 * Makes the AES3 channel-status blocks of a sound track agree with its encoding, sampling rate and
 * sample size. sanitizeAES3Data reads the configured bit order, then either gives an AES3-wrapped
 * track without AES3 data one minimum block per channel, or hands each stored pair of mode and
 * block to sanitizeBlock. Blocks are edited through a manipulator and written back to the track,
 * which is the only state that changes.
 */
#include "Handlers/SoundTrackInfoHandler.h"

#include "Core/Rates.h"
#include "Utilities/Config.h"
#include "Utilities/Media/AES3Utils.h"

#include <algorithm>

namespace Vantrel {

namespace {

using namespace Utilities::Media;
using BitOrdering = Utilities::AES3ChannelStatusDataBitOrdering;
using MXF::SDK::Types::DataStream;

DataStream bytesOf(const AES3ChannelStatusDataManipulator& status)
{
    return {status.buffer(), static_cast<std::uint32_t>(status.bufferSize())};
}

bool isWrappedAsAES3(const SoundTrackInfo& track)
{
    return SoundTrackInfoHandler::isAES3_331(track) ||
           track.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
}

AES3Data minimumChannelStatus(const SoundTrackInfo& track, BitOrdering ordering)
{
    AES3ChannelStatusDataManipulator status(AES3_CHANNEL_STATUS_MODE_MINIMUM, /*professional=*/true);
    status.setLinearPCM(SoundTrackInfoHandler::isPCMAudio(track));
    // A new block has no earlier order to keep, so Preserve gives least significant bit first, as
    // LSBFirst does.
    status.setLSBFirst(ordering != BitOrdering::MSBFirst);

    AES3Data data;
    data.m_channelStatusModeVector.assign(track.m_channelsCount, AES3_CHANNEL_STATUS_MODE_MINIMUM);
    data.m_fixedChannelStatusDataVector.assign(track.m_channelsCount, bytesOf(status));
    return data;
}

/// The first byte of a block has codes for three rates only; 0 stands for "not indicated".
Rational32 indicatedRate(const Rational32& rate)
{
    return rate == 32'000 || rate == 44'100 || rate == 48'000 ? rate : 0;
}

void sanitizeBlock(DataStream& block, std::uint8_t mode, const SoundTrackInfo& track, BitOrdering ordering)
{
    bool lsbFirst = true;
    // The size is tested first, so detection is given full blocks only. When either test fails,
    // the block keeps its bytes.
    if (block.size() < AES3_CHANNEL_STATUS_DATA_SIZE ||
        !AES3Utils::detectChannelStatusBitOrdering(block.rawBuffer(), block.size(), mode, track, lsbFirst))
        return;

    AES3ChannelStatusDataManipulator status(block.rawBuffer(), block.size(), mode, lsbFirst);
    if (ordering != BitOrdering::Preserve)
        status.setLSBFirst(ordering == BitOrdering::LSBFirst);
    // A block in minimum mode has only its bit order changed. In a fuller block a rate such as
    // 96000 Hz is written as 0.
    if (mode != AES3_CHANNEL_STATUS_MODE_MINIMUM) {
        status.setLinearPCM(SoundTrackInfoHandler::isPCMAudio(track));
        status.setSamplingFrequency(indicatedRate(track.m_audioSamplingRate));
        status.setQuantizationBits(track.m_quantizationBits);
    }
    block = bytesOf(status);
}

} // namespace

void SoundTrackInfoHandler::sanitizeAES3Data(SoundTrackInfo& track)
{
    const BitOrdering ordering = Utilities::Config::instance().soundProcessing().aes3ChannelStatusDataBitOrdering();
    if (!track.m_aes3Data) {
        if (isWrappedAsAES3(track))
            track.m_aes3Data = minimumChannelStatus(track, ordering);
        return;
    }

    const std::vector<std::uint8_t>& modes = track.m_aes3Data->m_channelStatusModeVector;
    std::vector<DataStream>& blocks = track.m_aes3Data->m_fixedChannelStatusDataVector;
    // The two vectors may differ in length; entries beyond the shorter one have no partner and
    // stay unchanged.
    for (std::size_t channel = 0; channel < std::min(modes.size(), blocks.size()); ++channel)
        sanitizeBlock(blocks[channel], modes[channel], track, ordering);
}

} // namespace Vantrel
