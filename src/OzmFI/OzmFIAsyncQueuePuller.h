#pragma once

#include "platform/Components/UzoPtr.h"

#include <Vantrel/Plugins/Pelk.h>

#include <cstdint>
#include <memory>

namespace Vantrel::OzmFI {

/// Takes items out of a queue that a container handler fills from its own threads, sleeping on the queue's signal
/// event while it is empty. For one thread at a time.
class OzmFIAsyncQueuePuller {
public:
    using ms_timeout_t = std::uint32_t;
    static constexpr ms_timeout_t UNLIMITED = 0xFFFFFFFF;

    OzmFIAsyncQueuePuller();
    /// Makes the queue signal a new event. An empty queue throws the integer `UzoResult_NullPointer`.
    explicit OzmFIAsyncQueuePuller(UzoPtr<Pelk::IAsyncQueue> queue);
    OzmFIAsyncQueuePuller(OzmFIAsyncQueuePuller&& other) noexcept;
    OzmFIAsyncQueuePuller& operator=(OzmFIAsyncQueuePuller&& other) noexcept;
    ~OzmFIAsyncQueuePuller();
    void swap(OzmFIAsyncQueuePuller& other) noexcept;

    bool isPullable() const;

    /// The next item, or empty once `timeout` has passed; `timeout` comes back less the time waited, and stays
    /// `UNLIMITED`. After the time is up, one more look at the queue is made.
    UzoPtr<IUzoUnknown> pullEx(ms_timeout_t& timeout);

    void discard(bool cancel = false);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OzmFI
