/*
 * Runs a player's chain on the thread that calls `execute` and lets other threads seek, stop and
 * ask for progress meanwhile. They meet at a gate, which opens once the controller exists or the
 * run has ended, whichever comes first. Who passes it finds the controller, or null if none was
 * made. The thread that is to call `execute` must not call the waiting methods before it, as
 * nothing else opens the gate.
 */
#include "ChainProcessing/Managers/ScrubbingChainManager.h"

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/Control/ScrubbingChainController.h"
#include "ChainProcessing/Control/StartGate.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Target/IChainTargetProvider.h"
#include "Core/TimeUtils.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/ScopeExit.h"
#include "Kiv/Exceptions.h"

#include <atomic>

namespace Vantrel::ChainProcessing {

class ScrubbingChainManager::Impl final : public BaseProcessingChainManagerImpl {
public:
    using BaseProcessingChainManagerImpl::BaseProcessingChainManagerImpl;

    ChainManager::ConversionResult execute()
    {
        m_startGate.claim();
        // Opens the gate also when the run throws or ends before a controller is made; otherwise
        // threads in `waitForController` would go on waiting.
        const Kiv::Basic::ScopeExit releaseWaiters([this] { m_startGate.open(); });
        return run();
    }

    /// Null when the execution has ended without one.
    ScrubbingChainController* waitForController() const
    {
        m_startGate.pass();
        return m_controller;
    }

private:
    std::unique_ptr<ChainBuilder> createChainBuilder() override
    {
        std::unique_ptr<ChainBuilder> builder = BaseProcessingChainManagerImpl::createChainBuilder();
        // Set before the base receives the builder, so that no chain is built without it.
        builder->setScrubbingMode(true);
        return builder;
    }

    std::unique_ptr<ChainController> createChainController(ChainBuilder& chainBuilder) override
    {
        const std::wstring name = ChainHelper::makeChildName(chainName(), L"ScrubbingChainController");
        auto controller = std::make_unique<ScrubbingChainController>(name.c_str(), chainBuilder, session());
        // Stored before the gate opens: in the other order a thread could pass the gate, still
        // read null, and `seek` would return false although a controller exists.
        m_controller = controller.get();
        m_startGate.open();
        return controller;
    }

    StartGate m_startGate;
    std::atomic<ScrubbingChainController*> m_controller = nullptr; ///< The base owns it.
};

ScrubbingChainManager::ScrubbingChainManager(const wchar_t* name, const MediaSessionInternal& session,
                                             std::shared_ptr<IChainSourceProvider> sourceProvider,
                                             std::shared_ptr<IChainTargetProvider> targetProvider)
    : ChainManagerFacade(name, std::make_unique<Impl>(name, session, sourceProvider, targetProvider))
{
    // The providers were copied into the `Impl` rather than moved, because these checks still need
    // them.
    if (!sourceProvider->seekSupported())
        KIV_THROW(NotImplemented,
                  L"Cannot build chain '"
                      << name
                      << L"' in scrubbing mode as source does not support seeking. A player plays OP1a files and "
                         L"OP-Atom clips only.");
    if (!targetProvider->scrubbingSupported())
        KIV_THROW(NotImplemented,
                  L"Cannot build chain '"
                      << name
                      << L"' in scrubbing mode as target does not support scrubbing. A player plays into samples that "
                         L"the host is pushed or pulls: give the job such a target.");
}

std::int32_t ScrubbingChainManager::execute()
{
    return impl().execute();
}

bool ScrubbingChainManager::seek(const Core::Rational& position)
{
    try {
        ScrubbingChainController* controller = impl().waitForController();
        // False also when the execution ended without a controller.
        return controller && controller->seek(Core::toRational64(position));
    } catch (...) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

void ScrubbingChainManager::stopExecution()
{
    try {
        if (ScrubbingChainController* controller = impl().waitForController())
            controller->stop();
    } catch (...) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

Core::SharedPtr<const ProgressItem> ScrubbingChainManager::currentProgress() const
{
    impl().waitForController();
    // The qualified name reaches the facade's version; an unqualified call would enter this method
    // again.
    return ChainManagerFacade::currentProgress();
}

const MediaSession& ScrubbingChainManager::session() const
{
    return m_impl->session();
}

ScrubbingChainManager::Impl& ScrubbingChainManager::impl() const
{
    // The cast holds because the constructor passes an `Impl` and `m_impl` is const.
    return static_cast<Impl&>(*m_impl);
}

} // namespace Vantrel::ChainProcessing
