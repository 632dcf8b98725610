#pragma once

#include "DataIO/Bytes/ILocalSource.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <cstdint>
#include <string>

namespace Vantrel::DataIO {

/// Passes every call on, and writes a line to the Read performance log for each `read`, `skip` and `seek`.
class PerfLoggerProxyDataSource : public MXF::SDK::DataIO::RandomAccessDataSource, public ILocalSource {
public:
    /// `streamName` is on every line, `fileLabel` only on the opening one.
    PerfLoggerProxyDataSource(MXF::SDK::DataIO::RandomAccessDataSource_ptr source, std::wstring streamName,
                              const std::wstring& fileLabel);

    std::uint64_t read(void* buffer, std::uint64_t size) override;
    std::uint64_t skip(std::uint64_t size) override;
    std::uint64_t seek(std::uint64_t offset) override;

    std::uint64_t absoluteOffset() const override { return m_source->absoluteOffset(); }
    std::uint64_t remaining() const override { return m_source->remaining(); }
    bool endOfStream() const override { return m_source->endOfStream(); }
    void discard() override { m_source->discard(); }
    bool isLocal() const override { return isLocalSource(*m_source); }

private:
    const MXF::SDK::DataIO::RandomAccessDataSource_ptr m_source;
    const std::wstring m_streamName;
};

} // namespace Vantrel::DataIO
