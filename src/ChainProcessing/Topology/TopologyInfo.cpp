#include "ChainProcessing/Topology/TopologyInfo.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Processor.h"

#include <algorithm>
#include <queue>
#include <typeinfo>
#include <unordered_map>

namespace Vantrel::ChainProcessing::Topology {

using Processors::Processor;

namespace {

std::size_t trackCountOf(const Processors::ProcessorTrackInfoHolder* inputOrOutput)
{
    return inputOrOutput ? inputOrOutput->trackCount() : 0;
}

/// None for a processor that cannot tell its output yet.
std::vector<ConnectionInfo*> downstreamConnections(const ProcessorInfo& info)
{
    try {
        return info.connections(Downstream);
    } catch (const Exceptions::BaseException& exception) {
        const Processor& processor = info.processor();
        VANTREL_LOG_WARN(L"Exception when trying to get downstream track count of processor '"
                         << processor.objectName() << L"' of type '" << typeid(processor).name() << L"': "
                         << exception.message());
        return {};
    }
}

} // namespace

ConnectionInfo*& ProcessorInfo::connection(Direction direction, std::size_t slot)
{
    KIV_ENFORCE(slot < trackCount(direction), IndexOutOfBounds,
                L"Processor '" << m_processor->objectName() << L"' has no track " << slot << L".");
    return slots(direction)[slot];
}

std::vector<ConnectionInfo*>& ProcessorInfo::slots(Direction direction) const
{
    if (direction != Upstream && direction != Downstream)
        KIV_THROW(InvalidValue, L"Invalid value for 'direction': " << static_cast<int>(direction));

    const std::lock_guard lock(m_sizingMutex);
    auto& list = m_slots[direction];
    if (!list)
        list.emplace(direction == Upstream ? trackCountOf(m_processor->input()) : trackCountOf(m_processor->output()));
    return *list;
}

void ConnectionInfo::fix(Direction direction)
{
    const SideInfo& end = side(direction);
    end.processorInfo().connection(direction == Upstream ? Downstream : Upstream, end.trackIndex()) = this;
}

ProcessorInfo& TopologyInfo::addProcessor(const Processor_ptr& processor)
{
    for (ProcessorInfo& info : m_processors) {
        if (&info.processor() == processor.get())
            return info;
    }
    return m_processors.emplace_back(processor);
}

ConnectionInfo& TopologyInfo::addConnection(const Processor& upstream, std::size_t outputTrack,
                                            const Processor& downstream, std::size_t inputTrack,
                                            DataIO::PushPullAdapter_ptr adapter)
{
    const SideInfo producer = sideOf(upstream, outputTrack);
    return addConnection(producer, sideOf(downstream, inputTrack), std::move(adapter));
}

ConnectionInfo& TopologyInfo::addConnection(const SideInfo& upstream, const SideInfo& downstream,
                                            DataIO::PushPullAdapter_ptr adapter)
{
    ConnectionInfo& connection = m_connections.emplace_back(upstream, downstream, std::move(adapter));
    connection.fix(Upstream);
    connection.fix(Downstream);
    return connection;
}

TopologyInfo::PartialConnection TopologyInfo::addPartialConnection(const Processor& upstream, std::size_t outputTrack,
                                                                   const DataIO::PushPullAdapter_ptr& adapter)
{
    const SideInfo producer = sideOf(upstream, outputTrack);
    const auto existing = findPartialConnection(*adapter);
    return existing != m_partialConnections.end() ? *existing : m_partialConnections.emplace_back(adapter, producer);
}

ConnectionInfo& TopologyInfo::finishPartialConnection(const DataIO::PushPullAdapter& adapter,
                                                      const Processor& downstream, std::size_t inputTrack)
{
    const SideInfo consumer = sideOf(downstream, inputTrack);
    const auto partial = findPartialConnection(adapter);
    KIV_ENFORCE(partial != m_partialConnections.end(), NotFound,
                L"Nothing writes into the push-pull adapter of processor '" << downstream.objectName() << L"'.");

    ConnectionInfo& connection = addConnection(partial->second, consumer, partial->first);
    m_partialConnections.erase(partial);
    return connection;
}

const ProcessorInfo& TopologyInfo::processorInfo(const Processor& processor) const
{
    return m_processors[indexOf(processor)];
}

void TopologyInfo::visitProcessors(const std::function<void(const ProcessorInfo&)>& visit) const
{
    std::queue<const ProcessorInfo*> ready;
    std::unordered_map<const ProcessorInfo*, std::size_t> pendingInputs;
    for (const ProcessorInfo& info : m_processors) {
        const auto inputs = info.trackCount(Upstream);
        pendingInputs[&info] = inputs;
        if (inputs == 0)
            ready.push(&info);
    }

    for (; !ready.empty(); ready.pop()) {
        visit(*ready.front());
        for (const ConnectionInfo* connection : downstreamConnections(*ready.front())) {
            if (!connection)
                continue;
            const ProcessorInfo* consumer = &connection->side(Downstream).processorInfo();
            if (--pendingInputs[consumer] == 0)
                ready.push(consumer);
        }
    }
}

void TopologyInfo::visitAdapters(const std::function<void(DataIO::PushPullAdapter&)>& visit) const
{
    for (const ConnectionInfo& connection : m_connections) {
        if (connection.pushPullAdapter())
            visit(*connection.pushPullAdapter());
    }
}

void TopologyInfo::visitPartialConnections(const std::function<void(const PartialConnection&)>& visit) const
{
    for (const PartialConnection& connection : m_partialConnections)
        visit(connection);
}

std::size_t TopologyInfo::indexOf(const Processor& processor) const
{
    for (std::size_t index = 0; index < m_processors.size(); ++index) {
        if (&m_processors[index].processor() == &processor)
            return index;
    }
    KIV_THROW(NotFound, L"Processor '" << processor.objectName() << L"' not found in this topology");
}

TopologyInfo::SideInfo TopologyInfo::sideOf(const Processor& processor, std::size_t track)
{
    return {m_processors[indexOf(processor)], track};
}

std::vector<TopologyInfo::PartialConnection>::iterator
TopologyInfo::findPartialConnection(const DataIO::PushPullAdapter& adapter)
{
    return std::find_if(m_partialConnections.begin(), m_partialConnections.end(),
                        [&](const PartialConnection& connection) { return connection.first.get() == &adapter; });
}

} // namespace Vantrel::ChainProcessing::Topology
