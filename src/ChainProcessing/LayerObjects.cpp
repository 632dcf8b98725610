/*
 * Keeps the processors and adapters of a layer and connects them by registering sinks on outputs
 * and sources on inputs. Data goes from an upstream push output either into an adapter, from which
 * the downstream processor pulls, or straight into the push input of the downstream processor.
 * Connecting lists the adapter on its writing side but no processor, which has to be registered
 * separately. Since the listener is told first, it may also hear of a connection that then fails.
 */
#include "ChainProcessing/LayerObjects.h"

#include "ChainProcessing/ChainHelper.h"
#include "DataIO/IdealPPASize.h"
#include "DataIO/PushPullAdapter.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/EssenceTrackInfo.h"
#include "Processors/PushPushProcessor.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

namespace {

// Compares addresses, so two equal but separate objects count as different.
template <typename Object>
bool holds(const std::vector<std::shared_ptr<Object>>& objects, const Object& wanted)
{
    return std::any_of(objects.begin(), objects.end(), [&](const auto& object) { return object.get() == &wanted; });
}

} // namespace

// Shared by all layers that were given no listener of their own, which works because it has no
// state.
LayerObjects::Listener LayerObjects::Listener::DEFAULT;

bool LayerObjects::contains(const Processors::Processor& processor) const
{
    return holds(m_processors, processor);
}

bool LayerObjects::contains(const DataIO::PushPullAdapter& adapter) const
{
    return holds(m_adapters, adapter);
}

void LayerObjects::registerProcessor(const Processor_ptr& processor)
{
    m_listener->onRegisterProcessor(processor);
    // A processor registered twice is listed once, though the listener hears of it both times.
    if (!contains(*processor))
        m_processors.push_back(processor);
}

DataIO::PushPullAdapter_ptr LayerObjects::connectUpstreamProcessorToPpa(Processors::Processor& upstreamProcessor,
                                                                        std::size_t outputTrack)
{
    const Processors::ProcessorOutput* output = upstreamProcessor.output();
    if (!output)
        KIV_THROW(InvalidValue,
                  L"Unexpected null pointer `upstreamProcessor.output ()` in " << __FILE__ << L":" << __LINE__);

    const EssenceTrackInfo_const_ptr track = output->trackInfo(outputTrack);
    auto adapter = std::make_shared<DataIO::PushPullAdapter>(DataIO::idealPPASize(*track),
                                                             static_cast<std::int32_t>(track->m_trackID));
    adapter->setFollowsMemoryProfile(track->m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_SOUND &&
                                     track->m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_DATA);
    // An uncompressed picture may be larger than the first lead, and the lanes of an encoder take several at once.
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(track.get());
    if (!picture || PictureTrackInfoHandler::isCompressed(*picture))
        adapter->paceWriter();
    // The adapter is fully set up before this call makes it reachable from the upstream output.
    connectUpstreamProcessorToPpa(upstreamProcessor, outputTrack, adapter);
    return adapter;
}

void LayerObjects::connectUpstreamProcessorToPpa(Processors::Processor& upstreamProcessor, std::size_t outputTrack,
                                                 const DataIO::PushPullAdapter_ptr& adapter)
{
    m_listener->onConnectUpstreamProcessorToPpa(upstreamProcessor, outputTrack, adapter);
    // The same adapter may be connected again, for instance for another output. It keeps its one
    // place in the list, while the sink below is registered each time.
    if (!contains(*adapter))
        m_adapters.push_back(adapter);
    ChainHelper::pushOutputOf(upstreamProcessor).registerOutputTrackSink(outputTrack, adapter);
}

void LayerObjects::connectPpaToDownstreamProcessor(const DataIO::PushPullAdapter_ptr& adapter,
                                                   Processors::Processor& downstreamProcessor, std::size_t inputTrack)
{
    m_listener->onConnectPpaToDownstreamProcessor(*adapter, downstreamProcessor, inputTrack);
    // The cast gives null both for a processor without an input and for one whose input is not
    // pulled, so the test below covers the two cases.
    auto* input = dynamic_cast<Processors::PullInput*>(downstreamProcessor.input());
    if (!input) {
        KIV_THROW(InvalidValue,
                  L"Unexpected null pointer `dynamic_cast <PullInput*> (downstreamProcessor.input ())` in "
                      << __FILE__ << L":" << __LINE__);
    }
    input->registerInputTrackSource(inputTrack, adapter);
    // A processor that reads its tracks in an order of its own, as a target that takes the first unit of each before
    // it writes, would otherwise wait on one while a source that feeds them all waits for room in another.
    const auto [first, isFirst] = m_firstInputs.try_emplace(&downstreamProcessor, adapter);
    // An existing entry is left alone by try_emplace, so later adapters are all tied to the first:
    // with A, B and C connected in turn, B and C each share their reader with A. The map also
    // keeps that first adapter alive as long as the layer.
    if (!isFirst)
        adapter->shareReaderWith(*first->second);
}

void LayerObjects::connectTwoProcessorsWithoutPpa(Processors::Processor& upstreamProcessor, std::size_t outputTrack,
                                                  Processors::PushPushProcessor& downstreamProcessor,
                                                  std::size_t inputTrack)
{
    m_listener->onConnectTwoProcessorsWithoutPpa(upstreamProcessor, outputTrack, downstreamProcessor, inputTrack);
    // The sink is the downstream processor's own, so no adapter is made and none is added to the
    // layer.
    const DataIO::ElementUnitSink_ptr sink = downstreamProcessor.pushInput().getInputTrackSink(inputTrack);
    ChainHelper::pushOutputOf(upstreamProcessor).registerOutputTrackSink(outputTrack, sink);
}

} // namespace Vantrel::ChainProcessing
