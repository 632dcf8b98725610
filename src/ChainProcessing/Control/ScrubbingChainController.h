#pragma once

#include "ChainProcessing/Control/MultithreadChainController.h"
#include "platform/MXF/Types/Rational.h"

namespace Vantrel::ChainProcessing {

/// Runs the chain of a player, which stays alive at the end of its source until it is stopped, is aborted or fails.
///
/// `seek`, `stop` and `currentProgress` are for other threads, and wait until the chain runs or has failed to.
class ScrubbingChainController final : public ChainController, public VantrelObjectHelper {
public:
    /// The builder and the session must outlive the controller.
    ScrubbingChainController(const wchar_t* name, ChainBuilder& chainBuilder, const MediaSessionInternal& session);
    ~ScrubbingChainController() override;

    /// Drops what is on its way and continues at `position`, in seconds. False when the source refuses the position or
    /// the chain has ended. Seeks take turns.
    bool seek(const MXF::SDK::Templates::Rational64& position);
    /// Makes `run` return as having completed. Does not wait for that.
    void stop();

    void cleanup() override;
    void registerChainListener(IChainListener& listener) override;
    void unregisterChainListener(IChainListener& listener) override;
    void setEventNotifier(IEventNotifier* eventNotifier, std::chrono::milliseconds hangDetectionInterval,
                          std::chrono::milliseconds progressNotifyInterval, Core::Int64 sourceDuration) override;
    void setupChain() override;
    ChainManager::ConversionResult run() override;
    void abort() override;
    void cancel() override;
    const ChainResult& result() const override;
    Core::SharedPtr<const ProgressItem> currentProgress() const override;
    void setMemoryProfileMode(MemoryProfileMode mode) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::ChainProcessing
