#pragma once

#include "Processors/ITransformOperator.h"
#include "Processors/ProcessorControl.h"
#include "Processors/ProcessorInput.h"
#include "Processors/ProcessorOutput.h"

#include <memory>

namespace Vantrel::Processors {

/// A control that spreads its work over several threads.
class IMultithreadedProcessorControl : public ProcessorControl {
public:
    virtual std::size_t workersCount() const = 0;
    virtual void setWorkersCount(std::size_t count) = 0;
};

/// Runs a transform on a pool of threads and delivers the results in the order of the input.
///
/// The processor that owns it makes it the listener of its pull input and of its push output; input track i goes to
/// output track i. No more units are in flight than there are workers, of which there is at least one. Only the thread
/// that iterates writes downstream, and a failure of the transform comes out of a later iteration.
class MultithreadedTransformControl final : public IMultithreadedProcessorControl,
                                            public IPullInputListener,
                                            public IPushOutputListener,
                                            public VantrelObjectHelper {
public:
    MultithreadedTransformControl(std::wstring name, std::shared_ptr<ITransformOperator> transformOperator,
                                  std::size_t workersCount);
    /// Waits for the transforms that are running.
    ~MultithreadedTransformControl() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    /// Counts the results of the first track.
    std::uint64_t processedEditUnitsCount() override;

    std::size_t workersCount() const override;
    void setWorkersCount(std::size_t count) override;

    void notifyRegisterInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    void notifyRegisterOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;

    /// For a refresh: drops every unit that has been read and not delivered, and reopens the operator's tracks.
    void clear();

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors
