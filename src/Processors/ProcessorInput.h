#pragma once

#include "Processors/Forward.h"
#include "Processors/ProcessorTrackInfoHolder.h"

namespace Vantrel::Processors {

/// What a processor consumes.
///
/// After a seek the player refreshes every input of the chain, from the source downstream and with all threads
/// paused. Each processor that accepts the new description updates its output, where the next input finds it.
class ProcessorInput : public virtual ProcessorTrackInfoHolder {
public:
    /// These two bracket the refreshes of all the tracks.
    virtual void startRefresh() {}
    virtual void finishRefresh() {}

    /// Throws `OperationNotAllowed`, and changes nothing, when the processor cannot follow the change.
    virtual void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo) = 0;
};

/// An input that the processor reads on its own thread.
class PullInput : public ProcessorInput {
public:
    /// Replaces an earlier source of the track. Called while the chain is built.
    virtual void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) = 0;
    /// Null until one is registered.
    virtual DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) = 0;
};

/// An input that the processor upstream writes into.
class PushInput : public ProcessorInput {
public:
    virtual DataIO::ElementUnitSink_ptr getInputTrackSink(std::size_t trackIndex) = 0;
};

/// The processor's side of a refresh.
class IInputRefreshListener {
public:
    virtual ~IInputRefreshListener() = default;

    virtual bool canRefresh() const = 0;

    /// The new description with every change that the processor can follow undone. The input accepts the refresh if
    /// the result equals the old description.
    virtual EssenceTrackInfo_const_ptr preValidateRefresh(std::size_t /*trackIndex*/,
                                                          EssenceTrackInfo_const_ptr /*oldTrackInfo*/,
                                                          EssenceTrackInfo_const_ptr newTrackInfo)
    {
        return newTrackInfo;
    }

    /// The input has stored the description; the processor now adapts itself and its output.
    virtual void notifyRefresh(std::size_t /*trackIndex*/, EssenceTrackInfo_const_ptr /*trackInfo*/) {}
};

/// Told of each source that is registered with a pull input.
class IPullInputListener {
public:
    virtual void notifyRegisterInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) = 0;

protected:
    ~IPullInputListener() = default;
};

} // namespace Vantrel::Processors
