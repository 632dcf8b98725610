#pragma once

#include "ChainProcessing/Forward.h"
#include "Model/Host/MultiThreadedProgress.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel {
class InputMediaCut;
}

namespace Vantrel::ChainProcessing {

/// The source processors of a chain, and what they say together about the growth of their media. Any thread may call.
class ChainSources {
public:
    enum class LogStyle { RecordPerLine, RecordPerSource };

    void add(Processors::SourcePushProcessor_ptr source);
    std::vector<Processors::SourcePushProcessor_ptr> processors() const;

    bool isGrowing() const;
    /// Whether one waits for media that has grown within that time.
    bool isWaiting(std::chrono::milliseconds maximumWait) const;
    /// The seconds of the cut, which may be null, that all can deliver now. Empty when one cannot tell.
    ProgressItemImpl::OptionalDuration availableDuration(const InputMediaCut* cut) const;

    /// Makes those that still expect growth finish with what is there. False when none does.
    bool attemptSignalSourceCompletion(LogStyle style) const;
    void logGrowthState(LogStyle style) const;

    /// Once all have ended: what they could not deliver of their media, if anything.
    std::optional<std::wstring> essenceLoss() const;
    /// Once all have ended: whether those that were made to finish with what was there delivered all that their media
    /// promise, as from a file that was cut after its essence.
    bool finishedWhole() const;
    /// Once all have ended: whether each delivered all that its media promise, whatever stopped it.
    bool deliveredAllPromised() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Processors::SourcePushProcessor_ptr> m_processors;
    mutable std::vector<Processors::SourcePushProcessor_ptr> m_givenUp; ///< Those made to finish, under the mutex.
};

} // namespace Vantrel::ChainProcessing
