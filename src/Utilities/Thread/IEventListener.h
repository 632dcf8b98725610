#pragma once

namespace Vantrel::Utilities::Thread {

/// Hears from a `ThreadHolder`, on the holder's thread and with no lock held. Must not throw.
class IEventListener {
public:
    virtual ~IEventListener() = default;

    /// The work is alive: it has passed a pause check or finished an iteration.
    virtual void onProcessing() = 0;

    /// Each run ends with one of these two, unless it was terminated.
    virtual void onError() = 0;
    virtual void onExit() = 0;
};

} // namespace Vantrel::Utilities::Thread
