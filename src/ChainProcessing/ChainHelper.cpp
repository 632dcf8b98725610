#include "ChainProcessing/ChainHelper.h"

#include "ChainProcessing/LayerObjects.h"
#include "Kiv/Assert.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/ProcessorControl.h"
#include "Processors/PullTargetProcessor.h"
#include "Processors/SourcePushProcessor.h"

#include <algorithm>

namespace Vantrel::ChainProcessing::ChainHelper {

using namespace Processors;

std::wstring makeChildName(const std::wstring& parentName, const std::wstring& childName)
{
    return parentName + L"_" + childName;
}

std::wstring makeChildName(const VantrelObject& parent, const std::wstring& childName)
{
    return makeChildName(parent.objectName(), childName);
}

bool isPassive(const Processor& processor)
{
    return !dynamic_cast<const ActiveProcessor*>(&processor);
}

bool isSource(const Processor& processor)
{
    return dynamic_cast<const SourcePushProcessor*>(&processor);
}

bool isTarget(const Processor& processor)
{
    return dynamic_cast<const PullTargetProcessor*>(&processor);
}

bool canConnectOutput(const Processor& processor, const LayerObjects& layer)
{
    const PreloadControl* preload = processor.preloadControl();
    return !preload || preload->isPreloaded() || (layer.contains(processor) && preload->preloadNeedsOutputTargets());
}

void enforceConnectable(const Processor& processor, const LayerObjects& layer)
{
    KIV_ENFORCE(canConnectOutput(processor, layer), InvalidState, L"Input processor is supposed to be connectable.");
}

UpstreamControls extractUpstreamControls(Processor& processor)
{
    if (auto* active = dynamic_cast<ActiveProcessor*>(&processor))
        return {&active->processorControl()};
    return dynamic_cast<PassiveProcessor&>(processor).upstreamProcessorControls();
}

PushOutput& pushOutputOf(Processor& processor)
{
    auto* output = dynamic_cast<PushOutput*>(processor.output());
    if (!output) {
        KIV_THROW(InvalidValue, L"Unexpected null pointer `dynamic_cast <PushOutput*> (processor.output ())` in "
                                    << __FILE__ << L":" << __LINE__);
    }
    return *output;
}

std::vector<OutputTrack> unconnectedTracks(Processor& processor)
{
    PushOutput& output = pushOutputOf(processor);
    std::vector<OutputTrack> tracks;
    for (std::size_t index = 0; index < output.trackCount(); ++index) {
        if (!output.outputTrackSink(index))
            tracks.push_back({index, output.trackInfo(index)});
    }
    return tracks;
}

SoundTrackOrder trackOrder(const SoundTrackInfo& track)
{
    SoundTrackOrder lowest;
    for (const SoundChannelData& channel : track.m_channelData)
        lowest = std::min(lowest, SoundTrackOrder{channel.trackOrder, channel.channelOrder, channel.channelUUID});
    return lowest;
}

} // namespace Vantrel::ChainProcessing::ChainHelper
