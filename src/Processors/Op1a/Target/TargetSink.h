#pragma once

#include "DataIO/Bytes/IDataSinkListener.h"
#include "Model/Forward.h"
#include "platform/MXF/DataIO/DataSink.h"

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

    void notifyWrite(std::uint64_t, std::uint64_t) override { m_lastWriteTime = Clock::now(); }

    std::uint64_t m_flushPeriod; ///< In milliseconds; 0 for none.
    Clock::time_point m_lastWriteTime = Clock::now();
    MXF::SDK::DataIO::DataSink_ptr m_sink;
};

} // namespace Vantrel::Processors::Op1a
