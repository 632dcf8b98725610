#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Kestrix/Drivers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace codecs {

/// The bits by which one interface reports the states of a pipeline.
struct StatusBits {
    std::uint64_t outputReady;
    std::uint64_t acceptsInput;
    std::uint64_t starved;
    std::uint64_t flushDone;
    std::uint64_t error;
};

/// Runs a transform on worker threads, as `IKXAsyncStream` describes.
///
/// Independent units are dealt to several lanes, each a thread with an instance of its own. Where an instance's output
/// depends on the units it had before, as where rate control remembers, lanes take units in turn, which makes the
/// output the same in every run; otherwise the next unit goes to whichever lane is free, so that a lane that is slow,
/// or whose core is shared, holds back no other. Other transforms get one lane and all threads. A lane starts when it
/// is first needed, and its instance ends with the stream. An instance that works on several threads gets as many of
/// them, and there are fewer lanes; a plan may bound the threads of all lanes (`laneLayout`), and may give an instance
/// more threads than its lane counts, for a codec that shares out the work of one unit or that works on several units
/// at once and waits for the oldest. An instance may give each unit back later, and a unit that it gives goes to the
/// oldest of its lane's that has none yet. Up to twice as many units as the lanes' threads are held, so that lanes go
/// on while the oldest unit waits for its turn to leave, and where any free lane takes the next, more while what those
/// that are done hold stays within the plan's bytes; but only a quarter more may be unprocessed, since those hold their
/// input, which a transform may release once it has read it; and once one for each lane is unprocessed, no more is
/// taken while the input that they still hold, in hand or waiting, takes the bytes that the plan allows, since large
/// pictures would otherwise take as many units' room as small ones. Abandoned, or as it ends, it begins no unit any
/// more, and each lane ends its instance as soon as its unit in hand is done.
class Pipeline {
public:
    Pipeline(TransformPlan plan, unsigned threads, StatusBits bits, NIBPtr<IKXBufferProvider> provider);
    ~Pipeline();

    std::uint64_t waitForStatus(std::uint64_t waitMs, std::uint64_t mask);
    UzoResult push(ConstNIBPtr<IKXBuffer> buffer, UnitBoundary boundary);
    UzoResult pop(NIBPtr<IKXMemoryBuffer>& buffer);
    UzoResult flush();
    void discard();
    /// May come from any thread.
    void abandon();
    std::string errorText() const;

private:
    /// One unit, or without input the end of the stream for one lane.
    struct Job {
        std::vector<ConstNIBPtr<IKXBuffer>> input;
        std::uint64_t index = 0;
        std::size_t inputBytes = 0; ///< Of `input`, until it is released.
        std::deque<NIBPtr<IKXMemoryBuffer>> output;
        bool delivered = false; ///< Its unit has come, where a lane gives units back later.
        bool processed = false;
        bool done = false;
    };

    struct Lane {
        std::thread thread;
        std::condition_variable wake;
        std::deque<Job*> waiting;  ///< Dealt to this lane: units in turn, and the end of the stream.
        std::deque<Job*> awaiting; ///< Begun, where units come back later, and without their unit yet.
        bool busy = false;
        bool idle = false;    ///< Waiting for work, and not yet woken for a unit of `m_free`.
        bool refused = false; ///< The system refused it a thread.
        // The lane's thread owns these while it is busy.
        std::unique_ptr<Transform> transform;
        std::vector<std::uint8_t> joinedInput;
    };

    class JobOutput;

    void submitUnit();
    void deal(Lane& lane, Job& job);
    void offer(Job& job);
    /// False where the system refuses the lane a thread: the failure of the stream, unless other lanes that run can
    /// take its units.
    bool start(Lane& lane);
    Job* nextJob(Lane& lane);
    void deliver(Lane& lane, Job& current, NIBPtr<IKXMemoryBuffer> unit);
    void dropFinishedJobs();
    void forgetInputOf(Job& job);
    std::uint64_t status() const;
    void work(Lane& lane);
    static std::optional<std::uint64_t> failedUnit(const Job& job, bool endsStream);
    void releaseTransform(Lane& lane, std::unique_lock<std::mutex>& lock);
    void run(Lane& lane, Job& job);

    const TransformPlan m_plan;
    const unsigned m_threadsPerLane;
    const unsigned m_instanceThreads;
    const bool m_givesBackLater;
    const StatusBits m_bits;
    const NIBPtr<IKXBufferProvider> m_provider;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Lane> m_lanes;
    std::deque<Job> m_jobs;  ///< In the order of the stream, until done and popped.
    std::deque<Job*> m_free; ///< Units of a transform without history, for the next lane that is free.
    std::vector<ConstNIBPtr<IKXBuffer>> m_unitSoFar;
    std::uint64_t m_unitCount = 0;
    std::size_t m_unfinished = 0;  ///< Jobs in `m_jobs` that are not processed, which may hold their input.
    std::size_t m_inputBytes = 0;  ///< Of the input that jobs still hold.
    std::size_t m_outputBytes = 0; ///< Of the units that jobs have made and that are not yet popped.
    bool m_flushing = false;
    bool m_stopping = false;  ///< The lanes end once their unit in hand is done.
    bool m_abandoned = false; ///< By `abandon`; also stopping.
    std::string m_error;
};

} // namespace codecs
