#pragma once

#include "ChainProcessing/ChainBuilder.h"
#include "ChainProcessing/ChainController.h"
#include "Core/Rates.h"

#include <Vantrel/IEssenceInfo.h>

#include <mutex>
#include <string>

namespace Vantrel {
class InputMediaCut;
}

namespace Vantrel::ChainProcessing {

/// What the managers of conversions and of players share: one run that analyses the source, has the chain built and
/// runs it, and the calls that other threads make meanwhile.
class BaseProcessingChainManagerImpl {
public:
    /// The session must outlive the manager.
    BaseProcessingChainManagerImpl(const wchar_t* chainName, const MediaSessionInternal& session,
                                   std::shared_ptr<IChainSourceProvider> sourceProvider,
                                   std::shared_ptr<IChainTargetProvider> targetProvider);
    virtual ~BaseProcessingChainManagerImpl();

    const MediaSessionInternal& session() const { return m_session; }

    void setEventNotifier(IEventNotifier* eventNotifier, Core::Int64 hangDetectionInterval,
                          Core::Int64 progressNotifyInterval);

    /// Only the library's own exceptions leave it. Throws `OperationNotAllowed` once a chain has been built.
    ChainManager::ConversionResult run();
    ChainManager::ConversionResult run(const UserProductInfo& productInfo);

    // While the source is analysed, these wait for the controller.
    void abort();
    void cancel();
    const ChainResult& result() const;
    Core::SharedPtr<const ProgressItem> currentProgress() const;

    const IEssenceInfo* sourceEssenceInfo() const;
    void setMemoryProfileMode(MemoryProfileMode mode);
    MemoryProfileMode memoryProfileMode() const;

    /// The edit units that a job converts, of a source of `duration` seconds. The cut may be null.
    static Core::Int64 calculateSourceDuration(Rational64 duration, const Rational32& editRate,
                                               const InputMediaCut* cut);

protected:
    /// A generic one, which takes over the providers.
    virtual std::unique_ptr<ChainBuilder> createChainBuilder();
    virtual std::unique_ptr<ChainController> createChainController(ChainBuilder& chainBuilder) = 0;

    const std::wstring& chainName() const { return m_chainName; }

private:
    void checkPreconditions() const;
    AssetInfo_ptr analyseSource();
    void createBuilderAndController(const AssetInfo_ptr& source);
    void setSettingUp(bool settingUp);
    ChainManager::ConversionResult buildAndRunChain(const AssetInfo& source);
    void cleanUpAfterFailure();

    /// Null before the run.
    ChainController* awaitController() const;
    ChainController& controllerFor(const wchar_t* operation) const;

    const std::wstring m_chainName;
    const MediaSessionInternal& m_session;
    std::shared_ptr<IChainSourceProvider> m_sourceProvider;
    std::shared_ptr<IChainTargetProvider> m_targetProvider;

    IEventNotifier* m_eventNotifier = nullptr;
    std::chrono::milliseconds m_hangDetectionInterval{};
    std::chrono::milliseconds m_progressNotifyInterval{};

    /// Held by `run` until there is a controller. Recursive, because the host is called back meanwhile.
    mutable std::recursive_mutex m_setUpMutex;
    std::unique_ptr<ChainBuilder> m_chainBuilder;
    bool m_failed = false; ///< The run failed, so what the target made is taken away.

    /// Held only briefly, for what follows. The controller is set under both.
    mutable std::mutex m_stateMutex;
    std::unique_ptr<ChainController> m_chainController;
    std::unique_ptr<IEssenceInfo> m_sourceEssenceInfo;
    MemoryProfileMode m_memoryProfileMode = MEMORY_PROFILE_DEFAULT;
    bool m_settingUp = false;   ///< From the start of the run until it has a controller or has failed.
    bool m_cancelAsked = false; ///< Meanwhile, which the controller is given once it is made.
};

} // namespace Vantrel::ChainProcessing
