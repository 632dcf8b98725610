#pragma once

#include "ChainProcessing/ChainController.h"
#include "Core/VantrelObjectHelper.h"

#include <memory>

namespace Vantrel::ChainProcessing {

class ChainBuilder;
class ChainSources;

/// Runs a chain with one thread for each active processor, and supervises them on the thread that calls `run`.
///
///     registerChainListener, setEventNotifier -> setupChain -> run -> result
///
/// When `run` returns or throws, and after `cleanup`, no processor thread is left. `abort` and `cancel` do not wait for
/// that, and may also be called from within the host's callbacks.
class MultithreadChainController final : public ChainController, public VantrelObjectHelper {
public:
    /// The builder and the session must outlive the controller.
    MultithreadChainController(const wchar_t* name, ChainBuilder& chainBuilder, const MediaSessionInternal& session);
    ~MultithreadChainController() override;

    void cleanup() override;
    void registerChainListener(IChainListener& listener) override;
    void unregisterChainListener(IChainListener& listener) override;
    /// The hang-detection interval is a minute until it is set, and one that is not positive is a minute as well.
    void setEventNotifier(IEventNotifier* eventNotifier, std::chrono::milliseconds hangDetectionInterval,
                          std::chrono::milliseconds progressNotifyInterval, Core::Int64 sourceDuration) override;
    void setupChain() override;
    ChainManager::ConversionResult run() override;
    void abort() override;
    void cancel() override;
    const ChainResult& result() const override;
    Core::SharedPtr<const ProgressItem> currentProgress() const override;
    void setMemoryProfileMode(MemoryProfileMode mode) override;

    // For seeking, from another thread.

    /// Asks all threads to pause, without waiting for them. Waits for a chain that is being set up to run.
    /// Throws `InvalidState` unless the chain is running.
    void pause();
    /// Also restarts the threads that have ended. Throws `InvalidState` unless the chain is paused.
    void resume();
    /// Blocks until the thread of one of the chain's processors is paused or has ended.
    void waitForPausedState(const Processors::ActiveProcessor& processor) const;
    /// Whether the chain has ended or is being aborted, so that it can be neither paused nor resumed.
    bool isFinished() const;

    /// While it is set, `run` outlasts the work of the threads, unless the chain fails or is aborted.
    void setPreventRunFromFinishing(bool prevent);
    bool preventRunFromFinishing() const;

    const ChainSources& sourceProcessors() const;
    /// The interval that `setEventNotifier` settled on, which a seek waits with as well.
    std::chrono::milliseconds hangDetectionInterval() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::ChainProcessing
