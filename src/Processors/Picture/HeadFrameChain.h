#pragma once

#include "DataIO/ElementUnitSink.h"
#include "Processors/Picture/HeadFrameExtractorProcessor.h"

#include <functional>
#include <set>

namespace Vantrel::Processors {

/// An element-unit sink that calls functions. Closing it a second time does nothing.
class DelegatingSliceSink final : public DataIO::ElementUnitSink {
public:
    /// `close` may be empty.
    DelegatingSliceSink(std::function<void(DataIO::ElementUnit&&)> write, std::function<void()> close)
        : m_write(std::move(write)), m_close(std::move(close))
    {
    }

    void write(DataIO::ElementUnit&& unit) override { m_write(std::move(unit)); }
    void close() override;
    bool closed() const override { return m_closed; }

private:
    std::function<void(DataIO::ElementUnit&&)> m_write;
    std::function<void()> m_close;
    bool m_closed = false;
};

/// Owns the private chain of the head-frame extractor, connects its processors and runs them on the calling thread:
/// the caller writes one unit into `inputSink` (or closes it) and then calls `nextIteration` once, during which the
/// finished frames come out of the last processor.
class HeadFrameExtractorProcessor::SimpleChainController {
public:
    /// Appends and connects a pull-push or push-push processor. Throws `NotImplemented` for one that must preload
    /// without its outputs, or of another shape.
    void push_back(const Processor_ptr& processor);

    /// Limits the step to one thread, and behind the decoder of a long-GOP track lets only the frames `kept`
    /// through (counted in decoded frames).
    void prepareStep(const MediaSessionInternal& session, const Processor_ptr& processor,
                     const PictureTrackInfo& source, const PictureTrackInfo& target, std::set<std::uint64_t> kept);

    /// Runs every active processor while it has input; false once finished.
    bool nextIteration();

    /// Stops the chain for good and asks its active processors to abort.
    void finish();
    bool finished() const { return m_finished; }

    /// Null while the chain is empty.
    const DataIO::ElementUnitSink_ptr& inputSink() const { return m_inputSink; }
    /// That of the last processor; null while the chain is empty.
    PushOutput* lastPushOutput() const;

private:
    DataIO::ElementUnitSink_ptr m_inputSink;
    std::list<Processor_ptr> m_processors;
    bool m_finished = false;
};

} // namespace Vantrel::Processors
