#pragma once

#include "Model/AssetInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"

#include <cstdint>

// Small descriptions from which all the library's documents can be written. Tests change what they are about.

namespace TestSupport {

/// Identifiers that are all zero but for the last byte, so that they sort by `number`.
MXF::SDK::Types::UUID numberedUUID(std::uint8_t number);
MXF::SDK::Types::UMID32 numberedUMID(std::uint8_t number);

/// XDCAM-HD 50, 1080i at 25 frames a second.
Vantrel::PictureTrackInfo_ptr samplePictureTrack(std::uint32_t trackID);

/// 24-bit PCM at 48 kHz, with an edit rate of 25.
Vantrel::SoundTrackInfo_ptr sampleSoundTrack(std::uint32_t trackID, std::uint32_t channels);

/// Ancillary data at 25 edit units a second.
Vantrel::DataTrackInfo_ptr sampleDataTrack(std::uint32_t trackID);

/// Labels for a track of `channels`: the channels have the link ids 1, 2, ..., their soundfield group 100 and its
/// group 200, all as `numberedUUID`.
Vantrel::TrackMCAData sampleLabels(std::uint32_t channels);

/// Ten seconds of OP1a from 10:00:00:00, captured from "Tape 1": picture (ID 1), labelled stereo (2) and data (3).
Vantrel::AssetInfo_ptr sampleAsset();

} // namespace TestSupport
