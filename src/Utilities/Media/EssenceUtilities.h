#pragma once

#include "Core/Rates.h"
#include "Model/PictureTrackInfo.h"
#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>

namespace Vantrel::Utilities::EssenceUtilities {

/// The bit rate of frames of one size, rounded up to whole kilobits per second; 0 unless the edit rate is positive.
std::uint64_t constantFrameSizeBitRate(std::uint64_t frameBytes, const Rational32& editRate);

/// The size in bytes that a D-10 frame must not exceed; 0 for an encoding or rate that D-10 does not have.
std::uint64_t GetMaximumIMXFrameSize(PictureTrackInfo::PictureEssenceEncoding encoding, Rational32 editRate);

/// The payload of an ST 436 element without any line, in a block of its own.
MXF::SDK::DataIO::Slice createSliceForEmptySMPTE436DataTrackFrame();

/// Brings an active format description from the bit layout of old writers to that of ST 2016-1, with a warning.
/// One that can only be in the new layout is returned as it is.
std::uint8_t normalizeAFDFromOldVersion(std::uint8_t afd, const Rational32& aspectRatio);

} // namespace Vantrel::Utilities::EssenceUtilities
