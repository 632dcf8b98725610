#pragma once

#include "OzmFI/OzmFIAsyncQueuePuller.h"
#include "platform/MXF/Types/Rational.h"

#include <memory>

namespace Vantrel::OzmFI {

using MXF::SDK::Templates::Rational64;

/// The half-open range [start, end).
struct Range {
    Rational64 start;
    Rational64 end;
};

/// Enqueues one sample request at a container handler and reads its responses in order, checking that they cover
/// the track from the requested start without gaps or overlaps. For one thread at a time.
///
/// Pending from construction until the handler's last response or `discard`; only then is it not readable.
/// Destroying a pending reader cancels its request.
class OzmFIResponseReader {
public:
    OzmFIResponseReader();
    OzmFIResponseReader(UzoPtr<Pelk::IContainerBase> container, UzoPtr<Pelk::ISampleRequest> request);
    OzmFIResponseReader(OzmFIResponseReader&& other) noexcept;
    /// Cancels the request that this reader had pending.
    OzmFIResponseReader& operator=(OzmFIResponseReader&& other) noexcept;
    ~OzmFIResponseReader();
    void swap(OzmFIResponseReader& other) noexcept;

    bool isReadable() const;
    /// How far the responses read so far reach.
    const Rational64& lastPosition() const;
    /// The sample-response sequence being read; null before the first and after a filler.
    const Range* currentSequence() const;

    /// The next sample or filler response; empty when none came within `timeout`, which is decreased by the time
    /// waited. Throws `InvalidElement` for a response that breaks the order of the track, and the integer
    /// `UzoResult_NullPointer` when not readable.
    UzoPtr<Pelk::IResponse> readEx(OzmFIAsyncQueuePuller::ms_timeout_t& timeout);

    /// Stops reading. With `cancel`, also withdraws a pending request and forgets the position.
    void discard(bool cancel);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OzmFI
