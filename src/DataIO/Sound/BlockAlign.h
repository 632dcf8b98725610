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

/// Whether an edit unit of the track is one sample, as in the sound of an IMF composition. A unit of such a track may
/// then carry a run of samples, and counts for as many edit units as it holds samples.
inline bool editUnitsAreSamples(const SoundTrackInfo& track)
{
    return blockAlignOf(track) > 0 && track.m_editRate > 0 && track.m_editRate == track.m_audioSamplingRate;
}

/// The edit units of a unit of `bytes`: one, or its samples where it carries a run of samples of `runBlockAlign`.
inline std::uint64_t editUnitsOf(std::uint64_t bytes, std::uint64_t runBlockAlign)
{
    return runBlockAlign ? bytes / runBlockAlign : 1;
}

/// The edit units of a unit of the track: its samples where they are the track's edit units, and otherwise one.
inline std::uint64_t editUnitsIn(const SoundTrackInfo& track, std::uint64_t bytes)
{
    return editUnitsOf(bytes, editUnitsAreSamples(track) ? blockAlignOf(track) : 0);
}

} // namespace Vantrel::DataIO
