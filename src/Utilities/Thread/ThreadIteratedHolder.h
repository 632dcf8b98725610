#pragma once

#include "Utilities/Thread/ThreadHolder.h"

namespace Vantrel::Utilities::Thread {

/// A holder whose work is a loop of iterations, between which it pauses and aborts.
class ThreadIteratedHolder : public ThreadHolder {
public:
    using ThreadHolder::ThreadHolder;
    ~ThreadIteratedHolder() override;

protected:
    void processing() override;

    /// Whether more iterations are wanted.
    virtual bool processIteration() = 0;

    /// Called once after the loop, unless an iteration threw.
    virtual void handleProcessingFinished() {}
};

} // namespace Vantrel::Utilities::Thread
