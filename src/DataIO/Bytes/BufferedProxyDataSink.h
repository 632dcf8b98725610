#pragma once

#include "DataIO/Bytes/CacheBuffer.h"
#include "DataIO/Bytes/IFlushable.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// Gathers small writes to a sequential sink in one page; large ones pass it by. For one thread at a time.
/// The destructor writes what is left but can only log a failure: call `flush` or `finish` before.
class BufferedProxyDataSink final : public MXF::SDK::DataIO::DataSink, public IFlushable {
public:
    BufferedProxyDataSink(MXF::SDK::DataIO::DataSink_ptr sink, std::uint64_t bufferSize, std::uint64_t alignment);
    ~BufferedProxyDataSink() override;

    void write(const void* data, std::uint64_t size) override;
    /// Counts from the proxy's first byte.
    std::uint64_t absoluteOffset() const override { return m_position; }

    void flush() override;
    void finish() override;

private:
    std::uint64_t cachedSize() const;
    void writeBack();

    const MXF::SDK::DataIO::DataSink_ptr m_sink;
    const std::uint64_t m_alignment;
    CacheBuffer m_page;
    std::uint64_t m_position = 0;
};

} // namespace Vantrel::DataIO
