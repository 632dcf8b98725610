#pragma once

#include "platform/Components/Component.h"

#include <Vantrel/Plugins/Pelk.h>

namespace Vantrel::OzmFI {

/// What requests of both kinds carry: set once at creation, read by the container handler from any thread.
template <class Interface>
class OzmFIRequestBase : public Jovix::Uzo::Implements<Interface> {
public:
    std::uint64_t DueTime() const override { return m_dueTime; }
    Pelk::PriorityClass Priority() const override { return m_priority; }

    UzoResult GetOutputQueue(Pelk::IAsyncQueue** queue) const override { return handOut(m_outputQueue, queue); }
    UzoResult GetDebugInfo(IUzoUnknown** info) const override { return handOut(m_debugInfo, info); }

    /// Not synchronised; the library never calls it.
    UzoResult SetDebugInfo(IUzoUnknown* info) override
    {
        if (info != m_debugInfo.inArg())
            m_debugInfo = UzoPtr<IUzoUnknown>(info);
        return UzoResult_OK;
    }

protected:
    void initRequest(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo, std::uint64_t dueTime,
                     Pelk::PriorityClass priority)
    {
        m_dueTime = dueTime;
        m_priority = priority;
        m_outputQueue = std::move(outputQueue);
        m_debugInfo = std::move(debugInfo);
    }

private:
    template <class T>
    static UzoResult handOut(const UzoPtr<T>& held, T** target)
    {
        if (!target)
            return UzoResult_InvalidArgument;
        *target = UzoPtr<T>(held).detach();
        return *target ? UzoResult_OK : UzoResult_NothingHeld;
    }

    std::uint64_t m_dueTime = 0;
    Pelk::PriorityClass m_priority{};
    UzoPtr<Pelk::IAsyncQueue> m_outputQueue;
    UzoPtr<IUzoUnknown> m_debugInfo;
};

/// A request without content, such as that for a clip's duration.
class OzmFIRequest : public OzmFIRequestBase<Pelk::IRequest> {
public:
    /// The one reference belongs to the caller.
    static UzoPtr<Pelk::IRequest> create(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo,
                                         std::uint64_t dueTime, Pelk::PriorityClass priority);

    void init(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo, std::uint64_t dueTime,
              Pelk::PriorityClass priority);

    /// How many exist.
    static std::int32_t liveObjects();
};

/// A request for one track's samples over a range.
class OzmFISampleRequest : public OzmFIRequestBase<Pelk::ISampleRequest> {
public:
    static UzoPtr<Pelk::ISampleRequest> create(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo,
                                               std::uint64_t dueTime, Pelk::PriorityClass priority,
                                               std::uint32_t trackNumber, _uzoRational64 startOffset,
                                               _uzoRational64 duration, std::uint64_t flags);

    void init(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo, std::uint64_t dueTime,
              Pelk::PriorityClass priority, std::uint32_t trackNumber, _uzoRational64 startOffset,
              _uzoRational64 duration, std::uint64_t flags);

    std::uint32_t TrackNumber() const override { return m_trackNumber; }
    _uzoRational64 StartOffset() const override { return m_startOffset; }
    _uzoRational64 Duration() const override { return m_duration; }
    std::uint64_t Flags() const override { return m_flags; }

    static std::int32_t liveObjects();

private:
    std::uint32_t m_trackNumber = 0;
    _uzoRational64 m_startOffset{0, 1};
    _uzoRational64 m_duration{0, 1};
    std::uint64_t m_flags = 0;
};

} // namespace Vantrel::OzmFI
