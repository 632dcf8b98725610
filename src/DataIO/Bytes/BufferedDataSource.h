#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <algorithm>
#include <cstdint>

namespace Vantrel::DataIO {

/// Random access to the first bytes of a sequential source. The constructor reads them, as many as fill the pages, and
/// the source is not used again.
class BufferedDataSource final : public MXF::SDK::DataIO::RandomAccessDataSource {
public:
    BufferedDataSource(const MXF::SDK::DataIO::DataSource_ptr& source, std::uint64_t bufferSize,
                       std::uint64_t buffersCount);

    std::uint64_t read(void* buffer, std::uint64_t size) override;
    std::uint64_t skip(std::uint64_t size) override;
    std::uint64_t seek(std::uint64_t offset) override { return m_position = std::min(offset, m_pages.size()); }

    std::uint64_t absoluteOffset() const override { return m_position; }
    std::uint64_t remaining() const override { return m_pages.size() - m_position; }
    bool endOfStream() const override { return remaining() == 0; }

private:
    MXF::SDK::DataIO::Chain m_pages;
    std::uint64_t m_position = 0;
};

} // namespace Vantrel::DataIO
