#pragma once

#include "Notifications/IChainListener.h"
#include "Processors/PullTargetProcessor.h"

#include <Vantrel/FileBasedAsset.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace Vantrel {
class IEventNotifier;
}

namespace Vantrel::ChainProcessing {

/// Carries the changes of a target's location from the target's thread to the one on which the host is called.
class TargetAssetChangedListener final : public Processors::IMediaAssetCallback, public IChainListener {
public:
    /// Before the chain runs. Without a notifier the changes are dropped.
    void setEventNotifier(IEventNotifier* eventNotifier) { m_eventNotifier = eventNotifier; }

    void mediaAssetChanged(const FileBasedAsset& asset) override;

    void registerChainObject(VantrelObject& object) override;
    void unregisterChainObject(VantrelObject& object) override;
    bool requiresMainThread() const override { return true; }

    void setTrigger(Utilities::Thread::IJobTrigger* trigger) override { m_trigger = trigger; }
    std::int64_t timeUntilRun() override;
    void run() override;
    void abort() override {}

private:
    std::optional<FileBasedAsset> takeOldestChange();

    IEventNotifier* m_eventNotifier = nullptr;
    Processors::PullTargetProcessor* m_target = nullptr;
    std::atomic<Utilities::Thread::IJobTrigger*> m_trigger = nullptr;

    std::mutex m_mutex;
    std::deque<FileBasedAsset> m_changes;
};

} // namespace Vantrel::ChainProcessing
