/*
 * Rewrites the AES3 channel status of a sound track to suit a delivery specification. Each
 * existing block is opened with its mode and its detected bit order, changed through the
 * manipulator and turned back into bytes; if the order cannot be detected, the block is passed
 * over. The HDF path also creates a missing mode or block and refuses emphasis, while the Sony
 * path only fills in an emphasis that is not indicated. Both work on copies, so the caller's track
 * does not change.
 */
#include "Processors/Op1a/Customizers/ChannelStatusNormalization.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/Media/AES3Utils.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

using namespace Utilities::Media;
using MXF::SDK::Types::DataStream;

namespace {

using ChannelStatus = AES3ChannelStatusDataManipulator;

/// Nothing if the bit order cannot be told.
std::optional<ChannelStatus> open(const DataStream& block, std::uint8_t mode, const SoundTrackInfo& track)
{
    bool lsbFirst = true;
    if (!AES3Utils::detectChannelStatusBitOrdering(block.rawBuffer(), block.size(), mode, track, lsbFirst))
        return std::nullopt;
    return ChannelStatus(block.rawBuffer(), block.size(), mode, lsbFirst);
}

DataStream bytesOf(const ChannelStatus& status)
{
    return DataStream(std::span(status.buffer(), status.bufferSize()));
}

// Used for new and for corrected blocks alike, so that both state the same format, whatever an
// existing block said before.
void stateFormat(ChannelStatus& status, const SoundTrackInfo& track)
{
    status.setLinearPCM(SoundTrackInfoHandler::isPCMAudio(track));
    status.setSampleFrequencyLocked(true);
    status.setSamplingFrequency(track.m_audioSamplingRate);
    status.setQuantizationBits(track.m_quantizationBits);
}

DataStream newBlockForHDF(std::uint8_t mode, const SoundTrackInfo& track)
{
    ChannelStatus status(mode, /*professional*/ true);
    stateFormat(status, track);
    status.setEncodedAudioSignalEmphasis(NoEmphasis_OverrideDisabled);
    return bytesOf(status);
}

// Takes the status by value, so the changes stay local until the bytes are returned.
DataStream correctedBlockForHDF(ChannelStatus status, const SoundTrackInfo& track)
{
    status.setLSBFirst(true);
    stateFormat(status, track);
    // The old emphasis has to be checked before it is overwritten below; otherwise a block that
    // signals real emphasis would be relabelled without an error.
    const AES3EmphasisMode emphasis = status.encodedAudioSignalEmphasis();
    KIV_ENFORCE(emphasis == NotIndicated || emphasis == NoEmphasis_OverrideDisabled, InvalidValue,
                L"AES3 channel status data has emphasis signaled which is not allowed by 'ARD/ZDF HDF' specification.");
    status.setEncodedAudioSignalEmphasis(SoundTrackInfoHandler::isPCMAudio(track) ? NoEmphasis_OverrideDisabled
                                                                                  : NotIndicated);
    return bytesOf(status);
}

} // namespace

AES3Data normalizeAES3ForHDF(const SoundTrackInfo& track)
{
    // Throws `std::bad_optional_access` if the track has no AES3 data.
    AES3Data data = track.m_aes3Data.value();
    std::vector<std::uint8_t>& modes = data.m_channelStatusModeVector;
    std::vector<DataStream>& blocks = data.m_fixedChannelStatusDataVector;
    // Empty lists pass this check and are filled below.
    KIV_ENFORCE(modes.size() <= 1 && blocks.size() <= 1, InvalidElement,
                L"AES3 data has more than one channel status mode value which is not compliant with 'ARD/ZDF HDF' "
                L"specification.");

    // The mode comes first because building or opening the block needs it. A block that arrives
    // without a mode is therefore read in the minimum mode.
    if (modes.empty())
        modes.push_back(AES3_CHANNEL_STATUS_MODE_MINIMUM);
    if (blocks.empty())
        blocks.push_back(newBlockForHDF(modes.front(), track));
    else if (const std::optional<ChannelStatus> status = open(blocks.front(), modes.front(), track))
        blocks.front() = correctedBlockForHDF(*status, track);
    return data;
}

SoundTrackInfo_const_ptr normalizeAES3ForSony(SoundTrackInfo_const_ptr track)
{
    if (!track->m_aes3Data)
        return track;

    // The track is shared and const, so the changes go into a clone.
    const SoundTrackInfo_ptr copy = track->clone();
    const std::vector<std::uint8_t>& modes = copy->m_aes3Data->m_channelStatusModeVector;
    std::vector<DataStream>& blocks = copy->m_aes3Data->m_fixedChannelStatusDataVector;
    // Mode i describes block i. With two modes and one block only index 0 is handled, and the
    // surplus mode stays as it is.
    for (std::size_t i = 0; i < std::min(modes.size(), blocks.size()); ++i) {
        std::optional<ChannelStatus> status = open(blocks[i], modes[i], *copy);
        if (!status)
            continue;
        if (modes[i] == AES3_CHANNEL_STATUS_MODE_MINIMUM && status->encodedAudioSignalEmphasis() == NotIndicated) {
            status->setEncodedAudioSignalEmphasis(NoEmphasis_OverrideDisabled);
            VANTREL_LOG_WARN(L"AES3 Emphasis Mode is not indicated in the input media audio tracks, we're setting the "
                             L"output track to NoEmphasis Override Disabled as the Sony presets are set.");
        }
        blocks[i] = bytesOf(*status);
    }
    return copy;
}

} // namespace Vantrel::Processors::Op1a
