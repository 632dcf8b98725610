#pragma once

#include "DataIO/Bytes/IDataSinkListener.h"
#include "DataIO/Bytes/IFlushable.h"
#include "DataIO/Bytes/ILocalSource.h"
#include "Kiv/DataIO/FileHandler.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <cstdint>
#include <span>
#include <string>

namespace Vantrel::DataIO {

/// One local file, to be written and read at one position, by one thread at a time. Every failure is an `IOError`.
/// A pipe can be written too, from start to end: it cannot be sought or read back.
///
/// With `NoBuffering`, the part of each transfer that is aligned both in the file and in memory bypasses the system's
/// cache, and the rest goes through it.
class FileDataSinkSource final : public MXF::SDK::DataIO::RandomAccessDataSink,
                                 public MXF::SDK::DataIO::RandomAccessDataSource,
                                 public IFlushable,
                                 public ILocalSource {
public:
    FileDataSinkSource(const std::wstring& path, Kiv::DataIO::FileIO::FileOpenMode mode,
                       Kiv::DataIO::FileIO::FileAccessFlags flags = Kiv::DataIO::FileIO::NoFlags);

    /// Not owned; may be null.
    void setListener(IDataSinkListener* listener) { m_listener = listener; }

    /// What to align buffers to so that they can bypass the system's cache; 0 when nothing does.
    std::uint64_t optimalBufferAlignment() const { return m_direct.valid() ? m_alignment : 0; }

    /// False for a pipe and the like.
    bool canSeek() const { return m_seekable; }

    void write(const void* data, std::uint64_t size) override;
    /// In one call of the system where the file goes through its cache; with direct I/O, or to a pipe, a piece at a
    /// time.
    void writeGathered(std::span<const std::span<const std::uint8_t>> pieces) override;
    /// Writes the zeros over bytes that the file holds, and extends the file by the rest, whose room the disk gives at
    /// once without their being written: a disk too full for them fails the run as a write of them does. Where the
    /// file cannot be extended, they are written too.
    void writeZeros(std::uint64_t count) override;
    std::uint64_t read(void* buffer, std::uint64_t size) override;

    /// Throws beyond the end, so that a file never has gaps.
    std::uint64_t seek(std::uint64_t offset) override;
    std::uint64_t skip(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_position; }
    std::uint64_t remaining() const override { return m_size - m_position; }
    bool endOfStream() const override { return m_position == m_size; }

    /// Waits until the data is on the device.
    void flush() override;
    /// Reports the failures that otherwise only closing would, without waiting for the device, and a file that another
    /// program removed, moved, replaced or cut while it was written. The file stays open.
    void finish() override;

private:
    /// Before a write: the file must still hold every byte written so far, or what follows would land past a hole.
    void confirmInPlace();

    template <class Transfer>
    void transferInParts(const void* buffer, std::uint64_t size, Transfer transfer);

    Kiv::DataIO::FileHandler m_direct;
    Kiv::DataIO::FileHandler m_system;
    const std::uint64_t m_alignment;
    bool m_seekable = true;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    IDataSinkListener* m_listener = nullptr;
};

} // namespace Vantrel::DataIO
