/*
 * Plugs the multithreaded controller into the shared run: the constructor makes the `Impl`, and
 * the base asks it for a controller once there is a builder. The builder itself is the base's
 * generic one.
 */
#include "ChainProcessing/Managers/GenericChainManager.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/Control/MultithreadChainController.h"

namespace Vantrel::ChainProcessing {

class GenericChainManager::Impl final : public BaseProcessingChainManagerImpl {
public:
    using BaseProcessingChainManagerImpl::BaseProcessingChainManagerImpl;

private:
    // The controller gets the builder by reference. The base declares its builder before its
    // controller, so on destruction the controller goes first.
    std::unique_ptr<ChainController> createChainController(ChainBuilder& chainBuilder) override
    {
        const std::wstring name = ChainHelper::makeChildName(chainName(), L"MultithreadChainController");
        return std::make_unique<MultithreadChainController>(name.c_str(), chainBuilder, session());
    }
};

GenericChainManager::GenericChainManager(const wchar_t* name, const MediaSessionInternal& session,
                                         std::shared_ptr<IChainSourceProvider> sourceProvider,
                                         std::shared_ptr<IChainTargetProvider> targetProvider)
    : ChainManagerFacade(name,
                         std::make_unique<Impl>(name, session, std::move(sourceProvider), std::move(targetProvider)))
{
}

} // namespace Vantrel::ChainProcessing
