/*
 * Forwards running, cancelling and the result of a conversion to the shared implementation, while
 * the facade forwards aborting, progress and the memory profile.
 */
#pragma once

#include "ChainProcessing/Managers/ChainManagerFacade.h"

#include <Vantrel/ChainManager.h>

namespace Vantrel::ChainProcessing {

/// Runs one conversion between any source and any target.
class GenericChainManager final : public ChainManagerFacade<ChainManager> {
public:
    /// The session must outlive the manager.
    GenericChainManager(const wchar_t* name, const MediaSessionInternal& session,
                        std::shared_ptr<IChainSourceProvider> sourceProvider,
                        std::shared_ptr<IChainTargetProvider> targetProvider);

    ConversionResult run(const UserProductInfo& productInfo) override { return m_impl->run(productInfo); }
    ConversionResult run() override { return m_impl->run(); }
    void cancel() override { m_impl->cancel(); }
    const ChainResult& result() const override { return m_impl->result(); }

    const MediaSessionInternal& session() const { return m_impl->session(); }

private:
    // Only declared here and defined in the source file, so that users of this header do not
    // depend on the controller that it makes.
    class Impl;
};

} // namespace Vantrel::ChainProcessing
