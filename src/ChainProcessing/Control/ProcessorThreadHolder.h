#pragma once

#include "ChainProcessing/Forward.h"
#include "Utilities/Thread/ThreadHolder.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Vantrel {
class MultiThreadedProgress;
}

namespace Vantrel::ChainProcessing {

/// The thread that iterates one active processor, and with it the passive ones that it pushes into.
/// When it has been given preloads, it pauses itself once the last is complete: their outputs are not connected yet.
class ProcessorThreadHolder : public Utilities::Thread::ThreadHolder {
public:
    ProcessorThreadHolder(Utilities::Thread::IEventListener& listener,
                          std::shared_ptr<Processors::ActiveProcessor> processor);
    ~ProcessorThreadHolder() override;

    Processors::ActiveProcessor& processor() const { return *m_processor; }
    Processors::ProcessorControl& processorControl() const { return m_control; }
    /// Null unless the processor is a target.
    virtual Processors::PullTargetProcessor* targetProcessor() const { return nullptr; }

    void addPreloadControl(const Processors::PreloadControl& control);
    bool hasPreloadControls() const;

    /// Blocks until the thread, if there is one, has ended.
    void join() { cleanUp(); }

protected:
    virtual void handleProcessedEditUnitsCount(std::uint64_t) {}

private:
    void processing() final;
    std::wstring getUnknownExceptionMsg() const final;

    bool iterate();
    void pauseWhenPreloaded();
    void handleProcessingFinished();

    const std::shared_ptr<Processors::ActiveProcessor> m_processor;
    Processors::ProcessorControl& m_control;

    mutable std::mutex m_preloadMutex;
    std::vector<const Processors::PreloadControl*> m_preloadControls;
};

/// The thread of a target, whose count of edit units is the progress of the chain.
class TargetProcessorThreadHolder final : public ProcessorThreadHolder {
public:
    TargetProcessorThreadHolder(Utilities::Thread::IEventListener& listener,
                                const Processors::PullTargetProcessor_ptr& target, MultiThreadedProgress& progress);
    ~TargetProcessorThreadHolder() override;

    Processors::PullTargetProcessor* targetProcessor() const override { return &m_target; }

private:
    void handleProcessedEditUnitsCount(std::uint64_t count) override;

    Processors::PullTargetProcessor& m_target;
    MultiThreadedProgress& m_progress;
};

} // namespace Vantrel::ChainProcessing
