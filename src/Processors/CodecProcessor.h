#pragma once

#include "Processors/PullPushProcessor.h"

#include <Vantrel/MemoryProfileMode.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace Vantrel::Processors {

/// The shell of a processor that turns one track into another through a codec. It is its own control, and accepts a
/// refresh that changes nothing but the frame pre-charge.
class CodecProcessor : public PullPushProcessor, public ProcessorControl {
public:
    CodecProcessor(const MediaSessionInternal& session, EssenceTrackInfo_const_ptr inputTrackInfo);
    ~CodecProcessor() override;

    using PullPushProcessor::processorControl;
    using PullPushProcessor::pullInput;
    using PullPushProcessor::pushOutput;

    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return *m_pullInput; }
    PushOutput& pushOutput() override { return *m_pushOutput; }

    /// The description of the output track.
    virtual EssenceTrackInfo_const_ptr trackInfo() const = 0;

    // The threading of the codec.
    virtual void setMaxThreadsCount(std::uint32_t count) = 0;
    virtual std::uint32_t maxThreadsCount() const = 0;
    virtual void setNumWorkers(std::uint32_t count) = 0;
    virtual std::uint32_t numWorkers() const = 0;

    /// In the profiles that count the pictures of a queue, a codec whose lanes code every picture alike, whichever
    /// takes it, takes no more threads than a queue holds pictures: each lane holds an instance of the codec and the
    /// pictures in its hands, and an encoder of VC-3 at 1080 lines weighs some 17 MiB alone. Codecs whose rate control
    /// carries from one picture to the next keep their lanes, which fewer would make other bytes of. A codec that has
    /// opened keeps its threads. Any thread may call.
    void setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode);
    /// The bound of the profile on the codec's threads; 0 for none.
    std::uint32_t mostThreads() const { return m_mostThreads; }

protected:
    /// The input track has been refreshed. Called while the processor's thread is paused.
    virtual void notifyRefresh(EssenceTrackInfo_const_ptr /*newInputTrackInfo*/) {}

    /// Replace the input and the output by ones that are not connected.
    void createPullInput(EssenceTrackInfo_const_ptr inputTrackInfo);
    void createPushOutput();

    /// The next unit of the input; none at its end. Throws `NotEnoughData` if the input gives nothing before that.
    std::optional<DataIO::ElementUnit> readInputUnit();
    /// Throws `InvalidState` while the output is not connected.
    DataIO::ElementUnitSink& outputSink();
    /// For a codec that gives a unit for each that it takes, once a cut downstream has fixed how many it needs and it
    /// has taken that many: ends the input where it stands, so that what is queued in front and what is written there
    /// later is dropped, and counted as dropped, rather than coded for nothing.
    bool hasTakenAllThatTheCutKeeps(std::uint64_t unitsTaken);

private:
    class RefreshListener;

    const std::unique_ptr<RefreshListener> m_refreshListener;
    std::unique_ptr<PullInput> m_pullInput;
    std::unique_ptr<PushOutput> m_pushOutput;
    std::atomic<std::uint32_t> m_mostThreads = 0;
};

} // namespace Vantrel::Processors
