#pragma once

#include "ChainProcessing/Control/ProcessorThreadHolder.h"
#include "DataIO/PushPullAdapterManipulator.h"
#include "DataIO/PushPullAdapterPerfMonitor.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The thread of one active processor.
struct LayerThread {
    std::unique_ptr<ProcessorThreadHolder> threadHolder;
    bool abortRequested = false; ///< The processor has been asked to stop.
    bool stoppedAtWork = false;  ///< It was asked before its thread had ended, and may have left work undone.
};

/// What runs and flows in one layer of a chain.
struct ThreadingLayer {
    std::vector<LayerThread> threads;
    /// The adapters whose writers were connected in this layer; null when there are none.
    std::shared_ptr<DataIO::PushPullAdapterManipulator> pushPullAdapters;
    std::unique_ptr<DataIO::PushPullAdapterPerfMonitor> perfMonitor;

    /// Whether some thread has been started and has not ended.
    bool isActive() const
    {
        return std::any_of(threads.begin(), threads.end(),
                           [](const LayerThread& thread) { return thread.threadHolder->active(); });
    }

    /// Null for all but the last layer. A target is alone in its layer.
    Processors::PullTargetProcessor* targetProcessor() const
    {
        return threads.empty() ? nullptr : threads.front().threadHolder->targetProcessor();
    }
};

/// In the order of building, from the source to the target.
using ThreadingLayers = std::vector<ThreadingLayer>;

} // namespace Vantrel::ChainProcessing
