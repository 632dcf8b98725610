#pragma once

#include "DataIO/PushPullAdapter.h"

#include <Vantrel/MemoryProfileMode.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Vantrel::DataIO {

/// The units that a queue of pictures holds at most in the profile; 0 where its bytes alone bound it.
constexpr std::uint64_t elementUnitLimitOf(ChainProcessing::MemoryProfileMode mode)
{
    switch (mode) {
    case ChainProcessing::MEMORY_PROFILE_MINIMAL: return 8;
    case ChainProcessing::MEMORY_PROFILE_REDUCED: return 12;
    default: return 0;
    }
}

/// Acts on a group of adapters at once, and keeps them alive. Any thread may call; no adapter is ever called with
/// the group's own lock held.
class PushPullAdapterManipulator {
public:
    struct FillLevelById {
        std::uint32_t id;
        std::uint32_t fillLevel; ///< Of the capacity in bytes, from 0 to 100.
        std::uint64_t accessible;
        std::uint64_t blockedMemory;
        std::uint64_t unitCount;
    };

    void add(PushPullAdapter_ptr adapter);
    std::uint32_t getPushPullAdaptersCount() const;
    PushPullAdapter_ptr getPushPullAdapterByIndex(std::uint32_t index) const;

    /// Does nothing once the group has been closed or aborted.
    void closePushPullAdapters();
    void abortPushPullAdapters();
    bool pushPullAdaptersWereClosed() const { return m_wereClosed; }

    /// Whether this holds for any adapter.
    bool isPushPullAdapterFull() const;
    bool isPushPullAdapterEmpty() const;

    /// Whether this holds for all of them, which it does when there is none.
    bool allPushPullAdaptersHaveData() const { return !isPushPullAdapterEmpty(); }
    bool isPushPullAdapterClosed() const;

    std::vector<FillLevelById> getPushPullAdapterFillLevel() const;

    /// Sets the unit limit of the adapters that have been added so far: of those that follow the profile, and with
    /// `countingAll` of the others too, whose limit is otherwise cleared.
    void setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode, bool countingAll = false);

    /// Whether an adapter that follows the profile, one of pictures or of a compound track, is among them.
    bool carriesPictures() const;

    /// Those added so far.
    std::vector<PushPullAdapter_ptr> adapters() const;

private:
    mutable std::mutex m_mutex;
    std::vector<PushPullAdapter_ptr> m_adapters;
    std::atomic<bool> m_wereClosed{false};
};

} // namespace Vantrel::DataIO
