#pragma once

#include "ChainProcessing/Forward.h"

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Vantrel::ChainProcessing::Topology {

/// Of a processor: towards its inputs or its outputs. Of a connection: its producing or its consuming end.
enum Direction : int { Upstream, Downstream };

class ConnectionInfo;

/// A processor of a chain, with one slot for each track of its input and of its output.
class ProcessorInfo {
public:
    explicit ProcessorInfo(Processor_ptr processor) : m_processor(std::move(processor)) {}

    Processors::Processor& processor() const { return *m_processor; }

    /// Null where nothing is connected. The processor is asked for its tracks on first use, and may refuse.
    const std::vector<ConnectionInfo*>& connections(Direction direction) const { return slots(direction); }
    ConnectionInfo*& connection(Direction direction, std::size_t slot);
    std::size_t trackCount(Direction direction) const { return slots(direction).size(); }

private:
    std::vector<ConnectionInfo*>& slots(Direction direction) const;

    const Processor_ptr m_processor;
    mutable std::mutex m_sizingMutex;
    mutable std::array<std::optional<std::vector<ConnectionInfo*>>, 2> m_slots;
};

/// The way from an output track to an input track.
class ConnectionInfo {
public:
    /// One end: a processor and one of its tracks.
    class SideInfo {
    public:
        SideInfo() = default;
        SideInfo(ProcessorInfo& processorInfo, std::size_t trackIndex)
            : m_processorInfo(&processorInfo), m_trackIndex(trackIndex)
        {
        }

        bool valid() const { return m_processorInfo != nullptr; }
        ProcessorInfo& processorInfo() const { return *m_processorInfo; }
        std::size_t trackIndex() const { return m_trackIndex; }

    private:
        ProcessorInfo* m_processorInfo = nullptr;
        std::size_t m_trackIndex = std::numeric_limits<std::size_t>::max();
    };

    ConnectionInfo(const SideInfo& upstream, const SideInfo& downstream, DataIO::PushPullAdapter_ptr adapter)
        : m_sides{upstream, downstream}, m_pushPullAdapter(std::move(adapter))
    {
    }

    const SideInfo& side(Direction direction) const { return m_sides[direction]; }
    /// Null for a direct connection.
    const DataIO::PushPullAdapter_ptr& pushPullAdapter() const { return m_pushPullAdapter; }

    /// Enters the connection into the slot of the processor at that end.
    void fix(Direction direction);

private:
    const std::array<SideInfo, 2> m_sides;
    const DataIO::PushPullAdapter_ptr m_pushPullAdapter;
};

/// The graph of a chain, whose processors and adapters it keeps alive. One thread fills it; afterwards any may read.
/// A processor must be added before it is named in any other call, which otherwise throws `NotFound`.
class TopologyInfo {
public:
    using SideInfo = ConnectionInfo::SideInfo;
    /// An adapter that has a writer but no reader yet.
    using PartialConnection = std::pair<DataIO::PushPullAdapter_ptr, SideInfo>;

    TopologyInfo() = default;
    TopologyInfo(const TopologyInfo&) = delete;
    TopologyInfo& operator=(const TopologyInfo&) = delete;

    /// Adding it again changes nothing.
    ProcessorInfo& addProcessor(const Processor_ptr& processor);

    /// The adapter is null for a direct connection. Replaces what either track was connected to.
    ConnectionInfo& addConnection(const Processors::Processor& upstream, std::size_t outputTrack,
                                  const Processors::Processor& downstream, std::size_t inputTrack,
                                  DataIO::PushPullAdapter_ptr adapter);
    ConnectionInfo& addConnection(const SideInfo& upstream, const SideInfo& downstream,
                                  DataIO::PushPullAdapter_ptr adapter);

    /// An adapter that already waits for its reader keeps its first writer.
    PartialConnection addPartialConnection(const Processors::Processor& upstream, std::size_t outputTrack,
                                           const DataIO::PushPullAdapter_ptr& adapter);
    /// Throws `NotFound` for an adapter without a partial connection.
    ConnectionInfo& finishPartialConnection(const DataIO::PushPullAdapter& adapter,
                                            const Processors::Processor& downstream, std::size_t inputTrack);

    std::size_t processorCount() const { return m_processors.size(); }
    const ProcessorInfo& processorInfo(const Processors::Processor& processor) const;

    /// Visits each processor after all that feed it. One with an unconnected input is left out, with all behind it.
    void visitProcessors(const std::function<void(const ProcessorInfo&)>& visit) const;
    /// Visits the adapters that have both a writer and a reader.
    void visitAdapters(const std::function<void(DataIO::PushPullAdapter&)>& visit) const;
    void visitPartialConnections(const std::function<void(const PartialConnection&)>& visit) const;

private:
    std::size_t indexOf(const Processors::Processor& processor) const;
    SideInfo sideOf(const Processors::Processor& processor, std::size_t track);
    std::vector<PartialConnection>::iterator findPartialConnection(const DataIO::PushPullAdapter& adapter);

    // Deques, because their elements point to each other.
    std::deque<ProcessorInfo> m_processors;
    std::deque<ConnectionInfo> m_connections;
    std::vector<PartialConnection> m_partialConnections;
};

} // namespace Vantrel::ChainProcessing::Topology
