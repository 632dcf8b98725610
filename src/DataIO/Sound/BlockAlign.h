#pragma once

#include "Model/SoundTrackInfo.h"

#include <Vantrel/Types.h>

#include <cstdint>

namespace Vantrel::DataIO {

/// The bytes of one sample of all channels: what the wave data says, or else what channels and bits come to.
inline std::uint64_t blockAlignOf(const SoundTrackInfo& track)
{
    if (track.m_waveData)
        return track.m_waveData->m_blockAlign;
    return std::uint64_t{track.m_channelsCount} * track.m_quantizationBits / Core::BITS_IN_A_BYTE;
}

} // namespace Vantrel::DataIO
