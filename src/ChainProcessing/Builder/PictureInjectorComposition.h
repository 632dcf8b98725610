#pragma once

#include "ChainProcessing/Injectors/CombinedChainInjector.h"
#include "ChainProcessing/TrackMapping.h"
#include "Core/Rates.h"

#include <memory>

namespace Vantrel::ChainProcessing {

/// All that happens to the one picture track of a chain: repairs of the source's bitstream, the transcode if one is
/// needed, whatever the target provider adds, and repairs of what the encoder wrote.
std::unique_ptr<CombinedChainInjector> composePictureInjector(const MediaSessionInternal& session,
                                                              const PictureTrackMappings& mappings,
                                                              const IChainTargetProvider& targetProvider,
                                                              const Rational64& sourceDuration, bool scrubbing);

} // namespace Vantrel::ChainProcessing
