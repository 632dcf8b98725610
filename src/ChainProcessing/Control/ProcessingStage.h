#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Vantrel::ChainProcessing {

/// Where a controller is in its life. Any thread may call.
///
///     NOT_STARTED -> PRELOADING -> PRELOADING_COMPLETE -> RUNNING <-> PAUSED;   from any: -> FINISHED, for good
class ProcessingStage {
public:
    enum Value { NOT_STARTED, PRELOADING, PRELOADING_COMPLETE, RUNNING, PAUSED, FINISHED };

    static const wchar_t* nameOf(Value value);

    Value get() const;
    /// Does nothing once the stage is `FINISHED`.
    void set(Value value);

    /// Waits for the end of a set-up that is under way, and then at most `timeout` for the run to begin.
    /// Gives the stage that was reached.
    Value waitForStart(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Value m_value = NOT_STARTED;
};

} // namespace Vantrel::ChainProcessing
