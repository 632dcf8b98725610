#pragma once

#include "DataIO/ElementUnit.h"

#include <cstddef>
#include <memory>

namespace Vantrel::Processors {

/// An element unit with its place in its track: unit n starts at n and lasts 1.
struct EssenceUnit {
    Rational64 startTime;
    Rational64 duration;
    DataIO::ElementUnit elementUnit;
};

/// Takes the results of one track, in any order and from any thread.
class IBoundedEssenceSink {
public:
    virtual ~IBoundedEssenceSink() = default;

    virtual bool closed() const = 0;
    virtual void close() = 0;
    virtual void reopen() = 0;

    /// A result has the times of the unit it was made from; several results of one unit tile its time.
    /// Throws `InvalidState` while the sink is closed.
    virtual void write(EssenceUnit&& unit) = 0;
};

/// A transform that treats each unit independently of its neighbours, for `MultithreadedTransformControl` to run.
class ITransformOperator {
public:
    virtual ~ITransformOperator() = default;

    /// Where the track's results go. Called once for each track.
    virtual void registerOutputTrackSink(std::size_t trackIndex, std::shared_ptr<IBoundedEssenceSink> sink) = 0;

    /// Transforms the unit and writes the result. Runs on worker threads, several calls at once.
    virtual void process(std::size_t trackIndex, EssenceUnit&& unit) = 0;

    /// No more units will come: close the track's sink.
    virtual void close(std::size_t trackIndex) = 0;
    /// Units will come again: reopen the track's sink.
    virtual void reopen(std::size_t trackIndex) = 0;
};

} // namespace Vantrel::Processors
