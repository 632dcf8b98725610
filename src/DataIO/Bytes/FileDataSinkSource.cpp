/*
 * Moves bytes between memory and one file through up to two handles that share m_position and
 * m_size. A transfer is split by alignment: its edges go through m_system and its aligned middle
 * through m_direct. Seeking and skipping change only m_position, and a handle is moved when it
 * next transfers. The position never passes m_size, so m_size - m_position cannot wrap around.
 * Each write first confirms that the file is still in place, and the listener hears the outcome
 * even when the write throws.
 */
#include "DataIO/Bytes/FileDataSinkSource.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <algorithm>

namespace Vantrel::DataIO {
namespace {

namespace FileIO = Kiv::DataIO::FileIO;
using Kiv::DataIO::FileHandler;

/// The sizes of the three parts of a transfer, of which the middle one can bypass the system's cache.
struct Split {
    std::uint64_t head = 0;
    std::uint64_t middle = 0;
    std::uint64_t tail = 0;
};

// The middle can be aligned in the file and in memory at once only if both are equally far past a
// boundary; otherwise all goes to the head. With alignment 512, position 1000, an address 488 past
// a boundary and size 2000, the head is 24, the middle 1536 and the tail 440. A transfer that ends
// before the first boundary is all head.
Split splitTransfer(std::uint64_t position, std::uintptr_t address, std::uint64_t size, std::uint64_t alignment)
{
    if (alignment == 0 || position % alignment != address % alignment)
        return {.head = size};
    const std::uint64_t head = std::min(size, (alignment - position % alignment) % alignment);
    const std::uint64_t tail = (size - head) % alignment;
    return {head, size - head - tail, tail};
}

} // namespace

FileDataSinkSource::FileDataSinkSource(const std::wstring& path, FileIO::FileOpenMode mode,
                                       FileIO::FileAccessFlags flags)
    : m_alignment(flags & FileIO::NoBuffering ? FileIO::fioalignment(path) : 0)
{
    // The handle through the cache makes, claims and empties the file; the direct one only joins it, so that it is
    // neither refused for the claim of its twin nor empties the file again.
    m_system.open(path, mode, flags & ~FileIO::NoBuffering);
    if (m_alignment != 0) {
        m_direct.open(path, mode == FileIO::OpenForRead ? mode : FileIO::OpenForReadWrite,
                      flags & ~(FileIO::ExclusiveRead | FileIO::ExclusiveWrite));
        // Once this handle is closed, optimalBufferAlignment() gives 0, so splitTransfer puts
        // everything in the head and m_direct is not touched again.
        if (!m_direct.bypassesCache())
            m_direct.close();
    } else if (flags & FileIO::NoBuffering) {
        VANTREL_LOG_INFO(L"Failed to determine physical alignment for the file path "
                         << path
                         << L". Ignoring the NoBuffering flag and opening the file in buffered system IO mode.");
    }
    m_seekable = m_system.isSeekable();
    // For a pipe m_size starts at 0 and rises together with m_position, so nothing ever remains to
    // be read.
    if (m_seekable)
        m_size = m_system.size();
}

/// Calls `transfer(file, offsetInBuffer, count)` for each part, with the file at the right position.
template <class Transfer>
void FileDataSinkSource::transferInParts(const void* buffer, std::uint64_t size, Transfer transfer)
{
    const std::uint64_t start = m_position;
    const auto transferPart = [&](FileHandler& file, std::uint64_t count) {
        if (count == 0)
            return;
        // The handle may stand elsewhere, since seek() and skip() do not move it and the other
        // handle may have done the part before.
        if (file.position() != m_position)
            file.seek(m_position);
        transfer(file, m_position - start, count);
        // Advanced after each part, so that when a later one throws, the position counts the parts
        // that were done.
        m_position += count;
        m_size = std::max(m_size, m_position);
    };

    const Split split =
        splitTransfer(m_position, reinterpret_cast<std::uintptr_t>(buffer), size, optimalBufferAlignment());
    transferPart(m_system, split.head);
    transferPart(m_direct, split.middle);
    transferPart(m_system, split.tail);
}

void FileDataSinkSource::write(const void* data, std::uint64_t size)
{
    // Reads m_position when it is called, not here. If a write of 2000 bytes at 1000 fails after a
    // head of 24, the listener is told 1024 and 2000.
    const auto notifyListener = [&] {
        if (m_listener)
            m_listener->notifyWrite(m_position, size);
    };
    try {
        confirmInPlace();
        transferInParts(data, size, [data](FileHandler& file, std::uint64_t offset, std::uint64_t count) {
            file.write(static_cast<const std::uint8_t*>(data) + offset, count);
        });
    } catch (...) {
        notifyListener();
        throw;
    }
    notifyListener();
}

void FileDataSinkSource::writeGathered(std::span<const std::span<const std::uint8_t>> pieces)
{
    // Pieces that go out in one call cannot be split by alignment, so a file with a direct handle
    // takes the other way.
    if (optimalBufferAlignment() != 0 || !m_seekable)
        return RandomAccessDataSink::writeGathered(pieces);

    std::uint64_t size = 0;
    for (const std::span<const std::uint8_t> piece : pieces)
        size += piece.size();
    const auto notifyListener = [&] {
        if (m_listener)
            m_listener->notifyWrite(m_position, size);
    };
    try {
        if (size > 0) {
            confirmInPlace();
            if (m_system.position() != m_position)
                m_system.seek(m_position);
            m_system.writeGathered(pieces);
            // Moved only after the whole call, so a failure leaves the position at the start of
            // the pieces.
            m_position += size;
            m_size = std::max(m_size, m_position);
        }
    } catch (...) {
        notifyListener();
        throw;
    }
    notifyListener();
}

void FileDataSinkSource::writeZeros(std::uint64_t count)
{
    // With 1000 bytes in the file, position 900 and a count of 300, 100 zeros are written over old
    // bytes and 200 extend the file. A pipe has no old bytes to tell apart, so all of its zeros
    // are written.
    const std::uint64_t overBytes = m_seekable ? std::min(count, m_size - m_position) : count;
    RandomAccessDataSink::writeZeros(overBytes);
    const std::uint64_t beyond = count - overBytes;
    if (beyond == 0)
        return;
    bool extended = false;
    try {
        confirmInPlace();
        if (m_system.position() != m_position)
            m_system.seek(m_position);
        extended = m_system.extend(beyond);
    } catch (...) {
        if (m_listener)
            m_listener->notifyWrite(m_position, beyond);
        throw;
    }
    // A file that cannot be made longer, as some devices, takes the bytes.
    if (!extended)
        return RandomAccessDataSink::writeZeros(beyond);
    // The extension starts at the old end, so position and size meet at the new one. Neither was
    // changed before this, which lets the fallback above write from the same place.
    m_position = m_size = m_position + beyond;
    if (m_listener)
        m_listener->notifyWrite(m_position, beyond);
}

std::uint64_t FileDataSinkSource::read(void* buffer, std::uint64_t size)
{
    // Cut to what the file holds, so a read at the end returns 0 without touching a handle.
    size = std::min(size, remaining());
    transferInParts(buffer, size, [buffer](FileHandler& file, std::uint64_t offset, std::uint64_t count) {
        file.read(static_cast<std::uint8_t*>(buffer) + offset, count);
    });
    return size;
}

std::uint64_t FileDataSinkSource::seek(std::uint64_t offset)
{
    if (!m_seekable && offset != m_position)
        KIV_THROW(IOError, L"Failed to seek to position " << offset << L" from position " << m_position
                                                          << L" as the file is a pipe, which cannot be sought.");
    // An offset equal to m_size is allowed: that is where appending starts.
    if (offset > m_size)
        KIV_THROW(IOError, L"Failed to seek to position " << offset << L" while written file size is " << m_size
                                                          << L" as FileDataSinkSource doesn't allow leaving gaps.");
    return m_position = offset;
}

std::uint64_t FileDataSinkSource::skip(std::uint64_t size)
{
    size = std::min(size, remaining());
    m_position += size;
    return size;
}

void FileDataSinkSource::flush()
{
    m_system.flush();
}

void FileDataSinkSource::finish()
{
    m_system.confirmWrites();
    // m_size is a length to check only where the file can be sought; for a pipe it merely counts
    // the bytes sent.
    if (m_seekable)
        m_system.confirmInPlace(m_size, true);
}

void FileDataSinkSource::confirmInPlace()
{
    if (m_seekable)
        m_system.confirmInPlace(m_size, false);
}

} // namespace Vantrel::DataIO
