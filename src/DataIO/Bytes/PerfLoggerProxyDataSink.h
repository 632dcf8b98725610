#pragma once

#include "platform/MXF/DataIO/DataSink.h"

#include <cstdint>
#include <string>

namespace Vantrel::DataIO {

/// Passes every call on, and writes a line to the Write performance log for each `write` and `seek`.
/// It is not flushable, so a flush from above stops here.
class PerfLoggerProxyDataSink final : public MXF::SDK::DataIO::RandomAccessDataSink {
public:
    /// `streamName` is on every line, `fileLabel` only on the opening one.
    PerfLoggerProxyDataSink(MXF::SDK::DataIO::RandomAccessDataSink_ptr sink, std::wstring streamName,
                            const std::wstring& fileLabel);

    void write(const void* data, std::uint64_t size) override;
    std::uint64_t seek(std::uint64_t offset) override;

    std::uint64_t absoluteOffset() const override { return m_sink->absoluteOffset(); }
    void finish() override { m_sink->finish(); }

private:
    const MXF::SDK::DataIO::RandomAccessDataSink_ptr m_sink;
    const std::wstring m_streamName;
};

} // namespace Vantrel::DataIO
