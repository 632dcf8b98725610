/*
 * Repeats iterations until one wants no more or an abort is seen, and calls
 * `handleProcessingFinished` in both cases.
 */
#include "Utilities/Thread/ThreadIteratedHolder.h"

namespace Vantrel::Utilities::Thread {

ThreadIteratedHolder::~ThreadIteratedHolder()
{
    cleanUp();
}

void ThreadIteratedHolder::processing()
{
    for (bool more = true; more && !aborted();) {
        checkPaused();
        more = processIteration();
        getEventListener().onProcessing();
    }
    handleProcessingFinished();
}

} // namespace Vantrel::Utilities::Thread
