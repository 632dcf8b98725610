#pragma once

#include "Processors/Forward.h"
#include "Processors/ProcessorControl.h"
#include "Processors/ProcessorInput.h"
#include "Processors/ProcessorOutput.h"

#include <utility>

namespace Vantrel::Processors {

/// One step of a processing chain. A concrete processor derives from `VantrelObjectHelper` and from one of four shapes:
///
///     SourcePushProcessor    active     reads media    -> pushes
///     PullPushProcessor      active     pulls          -> pushes
///     PushPushProcessor      passive    is pushed into -> pushes
///     PullTargetProcessor    active     pulls          -> writes media
///
/// The chain builder creates it, connects its input, lets it preload and connects its output; then the chain runs it
/// to the end of its input, where it closes its sinks. Its input, output and controls live as long as it does.
///
/// Of each pair of accessors only the one that is not const is virtual, so a processor writes each once. It must not
/// change anything that a caller can see, since the const one calls it.
class Processor : public virtual VantrelObject {
public:
    explicit Processor(const MediaSessionInternal& session) : m_session(session) {}
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    /// Outlives the processor.
    const MediaSessionInternal& session() const { return m_session; }

    /// Null for a source.
    virtual ProcessorInput* input() = 0;
    const ProcessorInput* input() const { return unconst(this).input(); }

    /// Null for a target.
    virtual ProcessorOutput* output() = 0;
    const ProcessorOutput* output() const { return unconst(this).output(); }

    /// Null for a processor that needs no preload.
    virtual const PreloadControl* preloadControl() const { return nullptr; }

    /// Asks the processor, from the thread of a seek, to leave a wait of its own so that its thread can pause.
    virtual void breakIteration() {}

protected:
    template <class Self>
    static Self& unconst(const Self* self)
    {
        return *const_cast<Self*>(self);
    }

private:
    const MediaSessionInternal& m_session;
};

/// A processor that iterates on a thread of its own.
class ActiveProcessor : public Processor {
public:
    using Processor::Processor;

    /// The processor itself or an object that it owns.
    virtual ProcessorControl& processorControl() = 0;
    const ProcessorControl& processorControl() const { return unconst(this).processorControl(); }
};

/// A processor that works inside the writes of the processors upstream of it, on their threads.
class PassiveProcessor : public Processor {
public:
    PassiveProcessor(const MediaSessionInternal& session, UpstreamControls upstreamControls)
        : Processor(session), m_upstreamControls(std::move(upstreamControls))
    {
    }

    const UpstreamControls& upstreamProcessorControls() const { return m_upstreamControls; }

private:
    const UpstreamControls m_upstreamControls;
};

} // namespace Vantrel::Processors
