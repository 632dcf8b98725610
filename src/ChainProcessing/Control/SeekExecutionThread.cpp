/*
 * Moves the single source of a paused chain and then brings everything behind it to the new
 * position. If the source accepts, the adapters are closed and emptied, each processor is made to
 * break off and its input is given the current track descriptions, and the adapters are reopened
 * before the source may iterate again. The caller must have asked the chain to pause, and resumes
 * it afterwards.
 */
#include "ChainProcessing/Control/SeekExecutionThread.h"

#include "ChainProcessing/Control/ChainSources.h"
#include "ChainProcessing/Control/MultithreadChainController.h"
#include "ChainProcessing/Topology/TopologyInfo.h"
#include "DataIO/PushPullAdapter.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/SourcePushProcessor.h"

namespace Vantrel::ChainProcessing {

using namespace Topology;

namespace {

/// What the producer now describes, in the form the consumer was given when the chain was built: a consumer of
/// pictures or of sound behind a compound track that carries only that part was given the part.
EssenceTrackInfo_const_ptr asConsumed(EssenceTrackInfo_const_ptr produced, const EssenceTrackInfo& consumed)
{
    using enum TrackInfo::TrackType;
    // Only a compound track needs unpacking. For example, a compound consumed as sound yields its
    // sound part, while one consumed as a compound is passed on whole.
    if (!produced || produced->m_trackType != ASSETINFO_TRACKTYPE_COMPOUND)
        return produced;
    if (consumed.m_trackType == ASSETINFO_TRACKTYPE_PICTURE) {
        if (auto picture = qv_track_cast<PictureTrackInfo>(produced))
            return picture;
    }
    if (consumed.m_trackType == ASSETINFO_TRACKTYPE_SOUND) {
        if (auto sound = qv_track_cast<SoundTrackInfo>(produced))
            return sound;
    }
    return produced;
}

void refreshInput(const ProcessorInfo& info)
{
    // A processor without an input, such as a source, has nothing to refresh.
    Processors::ProcessorInput* input = info.processor().input();
    if (!input)
        return;

    input->startRefresh();
    const std::vector<ConnectionInfo*>& connections = info.connections(Upstream);
    for (std::size_t track = 0; track < connections.size(); ++track) {
        // An unconnected track is skipped but keeps its number: with tracks 0 and 2 connected,
        // exactly those two are refreshed.
        if (!connections[track])
            continue;
        const ConnectionInfo::SideInfo& producer = connections[track]->side(Upstream);
        // The producer numbers its tracks independently, so its own index is used here and the
        // consumer's in the refresh.
        const EssenceTrackInfo_const_ptr produced =
            producer.processorInfo().processor().output()->trackInfo(producer.trackIndex());
        input->refresh(track, asConsumed(produced, *input->trackInfo(track)));
    }
    input->finishRefresh();
}

} // namespace

SeekExecutionThread::SeekExecutionThread(Utilities::Thread::IEventListener& listener, const TopologyInfo& topology,
                                         const MultithreadChainController& controller,
                                         const MXF::SDK::Templates::Rational64& position)
    : ThreadHolder(listener, L"ScrubbingChainController_SeekThread"), m_topology(topology), m_controller(controller),
      m_position(position)
{
}

SeekExecutionThread::~SeekExecutionThread()
{
    // Ends the thread here, while the members that `processing` uses still exist.
    cleanUp();
}

void SeekExecutionThread::processing()
{
    const auto sources = m_controller.sourceProcessors().processors();
    if (sources.size() != 1)
        KIV_THROW(InvalidState, L"Unexpected chain structure for ScrubbingChainController");

    Processors::SourcePushProcessor& source = *sources.front();
    // A refused position leaves the result false and the adapters uncleared.
    if (!source.seek(m_position))
        return;
    restartChain();
    // Any sooner, and data from the new position could land in an adapter that is about to be
    // cleared.
    source.unsuppressIterating();
    m_result = true;
}

std::wstring SeekExecutionThread::getUnknownExceptionMsg() const
{
    return L"Unknown exception occurred during ScrubbingChainController seek thread.";
}

void SeekExecutionThread::restartChain() const
{
    // A closed and empty adapter holds up neither its writer nor its reader, so both can come to their pause.
    m_topology.visitAdapters([](DataIO::PushPullAdapter& adapter) {
        adapter.close();
        adapter.clear();
    });

    m_topology.visitProcessors([this](const ProcessorInfo& info) {
        info.processor().breakIteration();
        // The input may be refreshed only when the thread that reads it has paused. A passive
        // processor has no thread of its own to wait for.
        if (const auto* active = dynamic_cast<const Processors::ActiveProcessor*>(&info.processor()))
            m_controller.waitForPausedState(*active);
        refreshInput(info);
    });

    // Cleared a second time to drop what was written between the first clearing and the pause. A
    // separate pass, so that no adapter reopens before every processor has been dealt with.
    m_topology.visitAdapters([](DataIO::PushPullAdapter& adapter) {
        adapter.clear();
        adapter.reopen();
    });
}

} // namespace Vantrel::ChainProcessing
