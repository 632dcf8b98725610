#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace codecs {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

/// Damaged essence, or a request that a codec cannot meet. It never leaves this layer, whose faces give result codes.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A failure of a unit that the transform was given before the one at hand, as one that works ahead of its caller finds
/// it; `unit` counts from the stream's first.
class UnitError : public CodecError {
public:
    UnitError(const std::string& what, std::uint64_t unit) : CodecError(what), m_unit(unit) {}
    std::uint64_t unit() const { return m_unit; }

private:
    std::uint64_t m_unit;
};

/// A codec that cannot have the threads, or the memory, that it needs: the process's limit, and no unit's fault.
class LimitReached : public CodecError {
public:
    using CodecError::CodecError;
};

/// The text of the exception that is being handled, whatever its family.
std::string currentExceptionText();

/// Takes the units that a transform makes, one `allocate` and one `commit` each.
class UnitOutput {
public:
    virtual MutableBytes allocate(std::size_t size) = 0;
    virtual void commit(std::size_t used) = 0;

    /// The transform reads no more of the unit that it was given, whose buffer may go back before the transform ends.
    virtual void releaseInput() {}

    /// Whether the stream has been abandoned, so that what the transform would still make is of use to no one.
    virtual bool isAbandoned() const { return false; }

    /// Allocates `size` bytes that begin with `unit` and end in zeros, for the caller to amend and commit.
    MutableBytes allocateCopy(Bytes unit, std::size_t size);
    void write(Bytes unit) { commit(allocateCopy(unit, unit.size()).size()); }

protected:
    ~UnitOutput() = default;
};

/// A codec or conversion at work on one stream, on one thread. It is not used again after `drain` or a failure.
class Transform {
public:
    virtual ~Transform() = default;

    /// `index` counts the stream's units, also those that other instances get.
    virtual void process(Bytes unit, std::uint64_t index, UnitOutput& output) = 0;

    /// Gives out what is still held at the end of the stream.
    virtual void drain(UnitOutput&) {}
};

/// How to run a transform; nothing is opened before `create`.
struct TransformPlan {
    /// Every unit gives one unit at once and needs no other, so several instances can share a stream.
    bool independentUnits = false;
    std::function<std::unique_ptr<Transform>(unsigned threads)> create;
    /// What an instance makes of a unit does not depend on the units that it had before, as it does where rate
    /// control remembers; so any instance that is free may take the next unit, and the output is still the same.
    bool historyFree = false;
    /// For independent units, the threads of each instance. An instance of several may give a unit back only after
    /// it has been given later ones; it still gives one for each, in the order that it was given them.
    unsigned threadsPerInstance = 1;
    /// Given to the threads of its lanes, and so inherited by any that a codec starts from one. It shows in `top -H`
    /// and in /proc/PID/task/TID/comm, where a benchmark finds the codec's share of a job's CPU. Of at most 15 bytes.
    const char* threadName = "vt-transform";
    /// For independent units, a bound on the threads offered to the lanes, however many are offered; 0 for no limit.
    /// The lanes take them `threadsPerInstance` at a time, the last rounded up to a whole instance's. It bounds the
    /// lanes' own threads, not their instances': each instance is given `instanceThreadsPerLaneThread` times the
    /// threads of its lane, and `extraInstanceThreads` more. Each instance holds its own memory, which this bounds on a
    /// machine of many CPUs.
    unsigned mostThreads = 0;
    /// How many threads a lane's instance is given for each thread of the lane: more than one where the codec splits
    /// a unit among its threads, whatever their number, without changing what it makes of it. The lanes then hold
    /// more threads than cores, which lets the lanes still at work at the end of a stream take the cores of those
    /// that have run out of units, and a codec of one lane that waits for the last of its threads take a larger share
    /// of cores that other lanes keep busy.
    unsigned instanceThreadsPerLaneThread = 1;
    /// Where a lane has several threads, the threads that its instance is given beyond those: for a codec whose
    /// instance gives a unit back only after later ones and waits for the oldest before it takes the next, so that
    /// its other threads, done with theirs, need not idle while that one is late.
    unsigned extraInstanceThreads = 0;
    /// Once a unit for each lane is not yet processed, no further unit is taken while the input that such units still
    /// hold, those in a lane's hand included, takes this many bytes; so it may go beyond them by less than a unit.
    /// Counted in units alone, the lanes would keep as many pictures of 2160 lines waiting, four times the size, as of
    /// 1080.
    std::size_t mostWaitingInputBytes = std::size_t{128} << 20;
    /// Where any free lane takes the next unit: beyond two units for each lane's thread, up to eight may be held while
    /// the units that are done and wait for those before them to leave hold fewer than this many bytes of output; 0
    /// for no more than two. A lane whose unit is dear, or whose core another thread has taken, then holds back the
    /// others only once that much has piled up behind it.
    std::size_t mostWaitingOutputBytes = 0;
};

/// How many instances a stream runs on, the threads that each lane counts, and those that its instance is given.
struct LaneLayout {
    unsigned lanes = 1;
    unsigned threadsPerLane = 1;
    unsigned threadsPerInstance = 1;
    bool operator==(const LaneLayout&) const = default;
};

/// The lanes of `plan` where `threads` are offered.
LaneLayout laneLayout(const TransformPlan& plan, unsigned threads);

/// Ends an instance of an abandoned stream on a thread of its own, so that whoever abandoned the stream need not wait
/// for it: a codec with frame threads of its own, as x264 has, finishes every frame that it has begun as it ends, which
/// takes a frame's time on every one of its threads, a second or more where the cores are shared. Where the system
/// refuses the thread, the instance ends at once, on the caller's. Any thread.
void endInBackground(std::unique_ptr<Transform> transform);
/// Waits until every instance given to `endInBackground` has ended; the process's exit waits too.
void waitForInstancesEnding();

} // namespace codecs
