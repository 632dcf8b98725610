#pragma once

#include "DataIO/Bytes/IDataSinkListener.h"
#include "Model/Forward.h"
#include "platform/MXF/DataIO/DataSink.h"

#include <atomic>
#include <chrono>

namespace Vantrel {
class FileBasedAsset;
}

namespace Vantrel::Processors::Op1a {

/// The buffered byte sink of an OP1a target, opened and flushed as the target's file-writing policy says.
class TargetSink final : private DataIO::IDataSinkListener {
public:
    /// Creates or empties the asset's one media file.
    TargetSink(const FileBasedAsset& targetAsset, const AssetInfo& assetInfo);
    TargetSink(const TargetSink&) = delete;
    TargetSink& operator=(const TargetSink&) = delete;

    MXF::SDK::DataIO::DataSink& sink() const { return *m_sink; }
    /// Null if the sink cannot seek.
    MXF::SDK::DataIO::RandomAccessDataSink* randomAccessSink() const;

    /// Flushes if nothing has reached the file for longer than the flush period.
    void flushIfDue();
    /// Throws unless everything has arrived.
    void complete();

private:
    using Clock = std::chrono::steady_clock;

    /// On the thread that hands the bytes to the system, or on the target's own before that thread starts.
    void notifyWrite(std::uint64_t, std::uint64_t) override
    {
        m_lastWriteTime.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }

    std::uint64_t m_flushPeriod; ///< In milliseconds; 0 for none.
    std::atomic<Clock::rep> m_lastWriteTime = Clock::now().time_since_epoch().count();
    MXF::SDK::DataIO::DataSink_ptr m_sink;
};

} // namespace Vantrel::Processors::Op1a
