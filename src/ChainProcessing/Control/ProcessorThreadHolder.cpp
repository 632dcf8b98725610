#include "ChainProcessing/Control/ProcessorThreadHolder.h"

#include "Kiv/Log.h"
#include "Model/Host/MultiThreadedProgress.h"
#include "Processors/PullTargetProcessor.h"

namespace Vantrel::ChainProcessing {

using namespace Processors;
using Utilities::Thread::IEventListener;

ProcessorThreadHolder::ProcessorThreadHolder(IEventListener& listener, std::shared_ptr<ActiveProcessor> processor)
    : ThreadHolder(listener, processor->objectName() + std::wstring(L"_ProcessorThread")),
      m_processor(std::move(processor)), m_control(m_processor->processorControl())
{
}

ProcessorThreadHolder::~ProcessorThreadHolder()
{
    cleanUp();
}

void ProcessorThreadHolder::addPreloadControl(const PreloadControl& control)
{
    const std::lock_guard lock(m_preloadMutex);
    m_preloadControls.push_back(&control);
}

bool ProcessorThreadHolder::hasPreloadControls() const
{
    const std::lock_guard lock(m_preloadMutex);
    return !m_preloadControls.empty();
}

void ProcessorThreadHolder::processing()
{
    while (!aborted()) {
        checkPaused();
        if (aborted() || !iterate())
            break;
    }
    if (PullTargetProcessor* target = targetProcessor())
        target->iterationsEnded();
    handleProcessingFinished();
}

std::wstring ProcessorThreadHolder::getUnknownExceptionMsg() const
{
    return L"Unknown exception occurred during processing " + getThreadName() + L" thread.";
}

bool ProcessorThreadHolder::iterate()
{
    // The listener hears of the iteration from the pause check or the end of the thread, one of which comes next.
    const bool more = m_control.nextIteration();
    handleProcessedEditUnitsCount(m_control.processedEditUnitsCount());
    pauseWhenPreloaded();
    return more;
}

void ProcessorThreadHolder::pauseWhenPreloaded()
{
    const std::lock_guard lock(m_preloadMutex);
    const auto isPreloaded = [](const PreloadControl* control) { return control->isPreloaded(); };
    if (std::erase_if(m_preloadControls, isPreloaded) != 0 && m_preloadControls.empty())
        pause();
}

void ProcessorThreadHolder::handleProcessingFinished()
{
    const std::lock_guard lock(m_preloadMutex);
    if (!m_preloadControls.empty() && !aborted()) {
        VANTREL_LOG_WARN(L"ProcessorThreadHolder has " << m_preloadControls.size()
                                                       << L" saved preload controls after processing was finished.");
    }
    m_preloadControls.clear();
}

TargetProcessorThreadHolder::TargetProcessorThreadHolder(IEventListener& listener,
                                                         const PullTargetProcessor_ptr& target,
                                                         MultiThreadedProgress& progress)
    : ProcessorThreadHolder(listener, target), m_target(*target), m_progress(progress)
{
}

TargetProcessorThreadHolder::~TargetProcessorThreadHolder()
{
    cleanUp();
}

void TargetProcessorThreadHolder::handleProcessedEditUnitsCount(std::uint64_t count)
{
    m_progress.setValue(count);
}

} // namespace Vantrel::ChainProcessing
