#pragma once

#include "DataIO/Bytes/IFlushable.h"
#include "DataIO/Bytes/ILocalSource.h"
#include "platform/MXF/DataIO/DataSink.h"

#include <Vantrel/Exceptions.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string randomBytes(std::size_t size, unsigned seed = 1)
{
    std::mt19937_64 random(seed);
    std::vector<std::uint64_t> words(size / 8 + 1);
    std::ranges::generate(words, random);
    return {reinterpret_cast<const char*>(words.data()), size};
}

/// What one read gives.
inline std::string readSome(MXF::SDK::DataIO::DataSource& source, std::size_t size)
{
    std::string bytes(size, '?');
    bytes.resize(source.read(bytes.data(), size));
    return bytes;
}

/// A file in memory that notes its transfers, and can be made to fail, to grow and to count as remote.
class MemoryFile final : public MXF::SDK::DataIO::RandomAccessDataSink,
                         public MXF::SDK::DataIO::RandomAccessDataSource,
                         public MXF::SDK::DataIO::StreamingDataSource,
                         public Vantrel::DataIO::IFlushable,
                         public Vantrel::DataIO::ILocalSource {
public:
    struct Transfer {
        std::uint64_t offset;
        std::uint64_t size;
        const void* memory;
    };

    explicit MemoryFile(std::string contents = "") : bytes(std::move(contents)) {}

    void write(const void* data, std::uint64_t size) override
    {
        failIfBroken();
        writes.push_back({m_offset, size, data});
        bytes.replace(m_offset, size, static_cast<const char*>(data), size);
        m_offset += size;
    }

    std::uint64_t read(void* buffer, std::uint64_t size) override
    {
        failIfBroken();
        reads.push_back({m_offset, size, buffer});
        size = skip(bytes.copy(static_cast<char*>(buffer), size, m_offset));
        afterRead();
        return size;
    }

    std::uint64_t skip(std::uint64_t size) override
    {
        size = std::min(size, remaining());
        m_offset += size;
        return size;
    }

    bool expectedTotalSize(std::uint64_t& size) const override
    {
        size = growing ? size : bytes.size();
        return !growing;
    }

    std::uint64_t seek(std::uint64_t offset) override { return m_offset = std::min(offset, bytes.size()); }
    std::uint64_t absoluteOffset() const override { return m_offset; }
    std::uint64_t remaining() const override { return bytes.size() - m_offset; }
    bool endOfStream() const override { return !growing && remaining() == 0; }
    bool isClosed() const override { return !growing; }
    bool isLocal() const override { return local; }
    /// Each piece is recorded as a write of its own; `gatheredCalls` counts the calls.
    void writeGathered(std::span<const std::span<const std::uint8_t>> pieces) override
    {
        ++gatheredCalls;
        RandomAccessDataSink::writeGathered(pieces);
    }

    void flush() override { ++flushes; }
    void finish() override { ++finishes; }

    std::string bytes;
    std::vector<Transfer> reads;
    std::vector<Transfer> writes;
    int gatheredCalls = 0;
    int flushes = 0;
    int finishes = 0;
    bool broken = false;
    bool growing = false;
    bool local = true;
    std::function<void()> afterRead = [] {};

private:
    void failIfBroken() const
    {
        if (broken)
            throw Vantrel::Exceptions::IOError(L"The device is broken.", __FILE__, __LINE__);
    }

    std::uint64_t m_offset = 0;
};

} // namespace TestSupport
