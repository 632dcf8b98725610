#pragma once

#include "Processors/Forward.h"
#include "Processors/ProcessorTrackInfoHolder.h"

namespace Vantrel::Processors {

/// What a processor produces.
class ProcessorOutput : public virtual ProcessorTrackInfoHolder {};

/// An output that writes each track into a sink: a queue, or the input of a passive processor.
class PushOutput : public ProcessorOutput {
public:
    /// Replaces an earlier sink of the track. Called while the chain is built.
    virtual void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) = 0;
    /// Null until one is registered.
    virtual DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) = 0;
};

/// Told of each sink that is registered with a push output.
class IPushOutputListener {
public:
    virtual void notifyRegisterOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) = 0;

protected:
    ~IPushOutputListener() = default;
};

} // namespace Vantrel::Processors
