#pragma once

#include "ChainProcessing/Forward.h"
#include "Utilities/Thread/ThreadHolder.h"
#include "platform/MXF/Types/Rational.h"

namespace Vantrel::ChainProcessing {

class MultithreadChainController;

/// Moves the source of a chain that has been asked to pause, and makes everything behind it forget the old position.
/// It is a thread of its own because the source may block, and somebody has to notice that.
class SeekExecutionThread final : public Utilities::Thread::ThreadHolder {
public:
    SeekExecutionThread(Utilities::Thread::IEventListener& listener, const Topology::TopologyInfo& topology,
                        const MultithreadChainController& controller, const MXF::SDK::Templates::Rational64& position);
    ~SeekExecutionThread() override;

    /// Whether the source accepted the position, once the thread has finished.
    bool result() const { return m_result; }

private:
    void processing() override;
    std::wstring getUnknownExceptionMsg() const override;

    void restartChain() const;

    const Topology::TopologyInfo& m_topology;
    const MultithreadChainController& m_controller;
    const MXF::SDK::Templates::Rational64 m_position;
    bool m_result = false;
};

} // namespace Vantrel::ChainProcessing
