/*
 * Keeps a list of adapters under a mutex and passes group calls on to its members. Methods that
 * touch only the list hold the mutex, while those that call into adapters loop over the copy that
 * adapters() returns, so a slow adapter does not hold up add(). An adapter added during such a
 * loop is not reached by it. Closing and aborting share one flag, which tells later calls to close
 * that there is nothing left to do.
 */
#include "DataIO/PushPullAdapterManipulator.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <algorithm>
#include <cmath>

namespace Vantrel::DataIO {
namespace {

std::uint32_t roundedPercentage(std::uint64_t bytes, std::uint64_t capacity)
{
    // This also covers a capacity of 0, which must not reach the division: 0 of 0 gives 0, and 5
    // of 0 gives 100.
    if (bytes >= capacity)
        return bytes == 0 ? 0 : 100;
    // Rounds to the nearest, so 2 of 3 gives 67, and 999 of 1000 already gives 100.
    return static_cast<std::uint32_t>(std::lround(static_cast<double>(bytes) / static_cast<double>(capacity) * 100));
}

} // namespace

void PushPullAdapterManipulator::add(PushPullAdapter_ptr adapter)
{
    const std::lock_guard lock(m_mutex);
    m_adapters.push_back(std::move(adapter));
}

std::vector<PushPullAdapter_ptr> PushPullAdapterManipulator::adapters() const
{
    const std::lock_guard lock(m_mutex);
    return m_adapters;
}

std::uint32_t PushPullAdapterManipulator::getPushPullAdaptersCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<std::uint32_t>(m_adapters.size());
}

PushPullAdapter_ptr PushPullAdapterManipulator::getPushPullAdapterByIndex(std::uint32_t index) const
{
    const std::lock_guard lock(m_mutex);
    // The check and the access share one lock, so the list cannot change between them.
    KIV_ENFORCE(index < m_adapters.size(), IndexOutOfBounds, L"There is no push-pull adapter " << index << L".");
    return m_adapters[index];
}

void PushPullAdapterManipulator::closePushPullAdapters()
{
    // The flag is set only after the loop. If an adapter throws, a later call starts again from
    // the first one.
    if (m_wereClosed)
        return;
    for (const PushPullAdapter_ptr& adapter : adapters())
        adapter->close();
    m_wereClosed = true;
}

void PushPullAdapterManipulator::abortPushPullAdapters()
{
    // Unlike closing, this does not test the flag, so an abort still reaches the adapters of a
    // group that was closed before.
    VANTREL_LOG_WARN(L"AbortPushPullAdapters called...");
    for (const PushPullAdapter_ptr& adapter : adapters())
        adapter->abort();
    m_wereClosed = true;
}

bool PushPullAdapterManipulator::isPushPullAdapterFull() const
{
    // False for a group without adapters.
    return std::ranges::any_of(adapters(), &PushPullAdapter::isFull);
}

bool PushPullAdapterManipulator::isPushPullAdapterEmpty() const
{
    return std::ranges::any_of(adapters(), &PushPullAdapter::isEmpty);
}

bool PushPullAdapterManipulator::isPushPullAdapterClosed() const
{
    // Asked by those who watch the group: the writer's own question would count as a unit left out after a cut.
    return std::ranges::all_of(adapters(), &PushPullAdapter::hasEnded);
}

std::vector<PushPullAdapterManipulator::FillLevelById> PushPullAdapterManipulator::getPushPullAdapterFillLevel() const
{
    std::vector<FillLevelById> levels;
    for (const PushPullAdapter_ptr& adapter : adapters()) {
        // Read once, so that the percentage and the byte count of an entry agree. The values below
        // come from later calls and may belong to a later moment.
        const std::uint64_t bytes = adapter->accessible();
        levels.push_back({.id = static_cast<std::uint32_t>(adapter->getId()),
                          .fillLevel = roundedPercentage(bytes, adapter->maxBufferSize()),
                          .accessible = bytes,
                          .blockedMemory = adapter->blockedMemory(),
                          .unitCount = adapter->unitCount()});
    }
    return levels;
}

void PushPullAdapterManipulator::setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode, bool countingAll)
{
    // In the minimal profile an adapter that follows the profile gets 8. Another gets 8 only with
    // countingAll, and otherwise 0.
    for (const PushPullAdapter_ptr& adapter : adapters())
        adapter->setElementUnitLimit(adapter->followsMemoryProfile() || countingAll ? elementUnitLimitOf(mode) : 0);
}

bool PushPullAdapterManipulator::carriesPictures() const
{
    return std::ranges::any_of(adapters(), &PushPullAdapter::followsMemoryProfile);
}

} // namespace Vantrel::DataIO
