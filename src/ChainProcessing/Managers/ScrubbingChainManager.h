#pragma once

#include "ChainProcessing/Managers/ChainManagerFacade.h"

#include <Vantrel/PlayerChainManager.h>

namespace Vantrel::ChainProcessing {

/// Runs the chain of a player. `seek`, `stopExecution` and `currentProgress` wait until `execute` has got the chain
/// running or has ended.
class ScrubbingChainManager final : public ChainManagerFacade<PlayerChainManager> {
public:
    /// The session must outlive the manager. Throws `NotImplemented` unless the source can seek and the target follow.
    ScrubbingChainManager(const wchar_t* name, const MediaSessionInternal& session,
                          std::shared_ptr<IChainSourceProvider> sourceProvider,
                          std::shared_ptr<IChainTargetProvider> targetProvider);

    std::int32_t execute() override;
    bool seek(const Core::Rational& position) override;
    void stopExecution() override;
    Core::SharedPtr<const ProgressItem> currentProgress() const override;
    const MediaSession& session() const override;

private:
    class Impl;
    Impl& impl() const;
};

} // namespace Vantrel::ChainProcessing
