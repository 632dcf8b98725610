#pragma once

#include "Model/SoundTrackInfo.h"

#include <functional>

namespace Moravel14::Zuvo::Generic {
class MediaIF;
} // namespace Moravel14::Zuvo::Generic

namespace Vantrel::AAF {

/// The first element of a PCM track's file shows which of a contradicting BlockAlign and QuantizationBits its
/// descriptor means, and whether its sampling rate is that of the essence; see
/// `SoundTrackInfoHandler::reconcileWithElement`, whose exceptions pass.
///
/// Leaves a track that is not PCM as it is, and then never calls `media`. Otherwise `media` gives the media of the
/// track, or null where there is none to read; it may throw.
void reconcileSoundWithMedia(SoundTrackInfo& sound,
                             const std::function<const Moravel14::Zuvo::Generic::MediaIF*()>& media);

/// Has the media cut the samples of a PCM track by the size that the track has, where the file's descriptor gives two;
/// see `MediaIF::SettlePCMSampleSize`. Before any sample is read.
void settleSampleSize(const SoundTrackInfo& sound, Moravel14::Zuvo::Generic::MediaIF& media);

} // namespace Vantrel::AAF
