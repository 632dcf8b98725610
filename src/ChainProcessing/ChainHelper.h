#pragma once

#include "ChainProcessing/Forward.h"
#include "ChainProcessing/SoundTrackOrder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Vantrel {
class VantrelObject;
}

/// Questions that builders, injectors and controllers ask about the members of a chain.
namespace Vantrel::ChainProcessing::ChainHelper {

/// "parent_child".
std::wstring makeChildName(const std::wstring& parentName, const std::wstring& childName);
std::wstring makeChildName(const VantrelObject& parent, const std::wstring& childName);

/// True for a processor without a thread of its own.
bool isPassive(const Processors::Processor& processor);
bool isSource(const Processors::Processor& processor);
bool isTarget(const Processors::Processor& processor);

/// Whether the processor's output may be connected while `layer` is built. A preload can change the output's
/// descriptions, so it comes first, unless it needs somewhere to write.
bool canConnectOutput(const Processors::Processor& processor, const LayerObjects& layer);
/// Throws `InvalidState` unless `canConnectOutput`.
void enforceConnectable(const Processors::Processor& processor, const LayerObjects& layer);

/// The controls that drive a passive processor placed behind this one.
UpstreamControls extractUpstreamControls(Processors::Processor& processor);

/// Throws `InvalidValue` for a processor that has none.
Processors::PushOutput& pushOutputOf(Processors::Processor& processor);

struct OutputTrack {
    std::size_t index;
    EssenceTrackInfo_const_ptr info;
};

/// The output tracks that have no sink yet, and so are free to be taken.
std::vector<OutputTrack> unconnectedTracks(Processors::Processor& processor);

/// That of the track's lowest channel; a track without channel data sorts last.
SoundTrackOrder trackOrder(const SoundTrackInfo& track);

} // namespace Vantrel::ChainProcessing::ChainHelper
