#pragma once

#include "Labels/LabelGrammar.h"

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

/// Gives a new track the encoding, samples and geometry that a codec family has for a raster; what follows from
/// those is left to `PictureTrackInfoHandler::fix`. False when the family does not produce the raster at its rate,
/// and the track is then to be discarded. Throws for a class that the family does not have.
using FamilyComputation = bool(const EncodingLabelTokens& tokens, const RasterTemplate& raster,
                               PictureTrackInfo& target);

// AVC.cpp
FamilyComputation computeAVCIntra;
FamilyComputation computeXAVCIntra;
FamilyComputation computeAVCLongG;
FamilyComputation computeXAVCLong;

// H264Proxies.cpp
FamilyComputation computeH264;

// Qvx.cpp
FamilyComputation computeQvxHD;
FamilyComputation computeQvxHR;
FamilyComputation computeQvxUncompressed;

// DV.cpp
FamilyComputation computeIEC_DV;
FamilyComputation computeDV_Based;

// MPEG2.cpp
FamilyComputation computeIMX;
FamilyComputation computeXDCAM_EX;
FamilyComputation computeXDCAM_HD;

// JPEG.cpp
FamilyComputation computeJFIF;
FamilyComputation computeJ2K;

// Mastering.cpp
FamilyComputation computeProRes;
FamilyComputation computeACES;

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
