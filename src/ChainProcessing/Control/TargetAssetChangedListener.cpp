/*
 * Queues location changes under a mutex on the thread that reports them and wakes a job, which
 * passes them to the host in order of arrival.
 */
#include "ChainProcessing/Control/TargetAssetChangedListener.h"

#include <Vantrel/IEventNotifier.h>

namespace Vantrel::ChainProcessing {

void TargetAssetChangedListener::mediaAssetChanged(const FileBasedAsset& asset)
{
    if (!m_eventNotifier)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_changes.push_back(asset);
    }
    // Read once, so that the pointer tested is the pointer used. Triggered after the lock is
    // released, since the job takes the same mutex.
    if (Utilities::Thread::IJobTrigger* trigger = m_trigger)
        trigger->trigger();
}

void TargetAssetChangedListener::registerChainObject(VantrelObject& object)
{
    if (auto* target = dynamic_cast<Processors::PullTargetProcessor*>(&object)) {
        m_target = target;
        target->setMediaAssetCallback(this);
    }
}

void TargetAssetChangedListener::unregisterChainObject(VantrelObject& object)
{
    // Other objects of the chain are ignored.
    if (&object == m_target)
        std::exchange(m_target, nullptr)->setMediaAssetCallback(nullptr);
}

std::int64_t TargetAssetChangedListener::timeUntilRun()
{
    const std::lock_guard lock(m_mutex);
    return m_changes.empty() ? never : 0;
}

void TargetAssetChangedListener::run()
{
    // The lock is not held during the host's call, so new changes can be queued meanwhile; this
    // loop delivers them too.
    while (const std::optional<FileBasedAsset> asset = takeOldestChange())
        m_eventNotifier->onMediaAssetLocationChanged(*asset);
}

std::optional<FileBasedAsset> TargetAssetChangedListener::takeOldestChange()
{
    const std::lock_guard lock(m_mutex);
    if (m_changes.empty())
        return std::nullopt;
    std::optional<FileBasedAsset> asset = m_changes.front();
    m_changes.pop_front();
    return asset;
}

} // namespace Vantrel::ChainProcessing
