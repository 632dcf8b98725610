#pragma once

#include "Model/Forward.h"
#include "platform/MXF/DataIO/Slice.h"

#include <vector>

namespace Vantrel::Processors {

/// A frame of RP 2027 opens with so many bytes: a delimiter, the SPS, at byte 256 the PPS, and zeros.
inline constexpr std::size_t rp2027HeaderSize = 512;

/// The access unit delimiter of an intra picture.
inline constexpr std::uint8_t AVC_AUD_BUFFER[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10};

/// The headers met on frames of the track's class, raster and rate: the correct one, and for some formats a second
/// whose SPS lacks its stop bit. None, with a warning, for a format that RP 2027 does not have.
std::vector<MXF::SDK::DataIO::Slice> createRP2027_SPS_PPSHeader(const PictureTrackInfo& track);

} // namespace Vantrel::Processors
