/*
 * Opens a regular file and serves reads from it as buffers taken from the manager given to Open.
 * GetSize and Read need an open file and share a lock, so they can run side by side, while Open
 * and Close take the lock alone. One feeder holds one file at a time, and may open another after
 * Close.
 */
#include "platform/Plugins/Pelk/BigBufferManager.h"
#include "platform/Plugins/Pelk/Components.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <shared_mutex>

namespace Pelk {
namespace {

/// Reads one local file for any number of handlers at once: each read is a positioned read of its own.
class Feeder : public Jovix::Uzo::Implements<IFeeder, IFeederFileAccess> {
public:
    ~Feeder() override { Close(); }

    UzoResult Open(IBigBufferManager* manager, const _uzoUTF8Char* path, std::uint32_t flags) override
    {
        if (!manager || !path || flags != 1)
            return UzoResult_InvalidArgument;
        const std::unique_lock lock(m_mutex);
        if (m_file >= 0)
            return UzoResult_Failed;
        const int file = ::open(reinterpret_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return UzoResult_NotFound;
        struct stat status {};
        // Only a regular file has a size that can bound the reads below.
        if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(file);
            return UzoResult_Failed;
        }
        m_file = file;
        m_size = static_cast<std::uint64_t>(status.st_size);
        m_manager = UzoPtr<IBigBufferManager>(manager);
        return UzoResult_OK;
    }

    UzoResult Close() override
    {
        // Waits for running reads to finish; otherwise the descriptor could be closed, and its
        // number reused for another file, in the middle of a read.
        const std::unique_lock lock(m_mutex);
        if (m_file < 0)
            return UzoResult_OK;
        const int result = ::close(m_file);
        // Forgotten even when close reports an error, because Linux has released the descriptor by
        // then and a second close could hit another file.
        m_file = -1;
        m_manager.reset();
        return result == 0 ? UzoResult_OK : UzoResult_Failed;
    }

    UzoResult GetSize(std::uint64_t* byteCount) override
    {
        if (!byteCount)
            return UzoResult_InvalidArgument;
        const std::shared_lock lock(m_mutex);
        if (m_file < 0)
            return UzoResult_Failed;
        *byteCount = m_size;
        return UzoResult_OK;
    }

    UzoResult Read(std::uint64_t offset, std::size_t byteCount, IBuffer** buffer) override
    {
        if (!buffer)
            return UzoResult_InvalidArgument;
        *buffer = nullptr;
        const std::shared_lock lock(m_mutex);
        if (m_file < 0)
            return UzoResult_Failed;
        if (offset > m_size)
            return UzoResult_OutOfRange;
        // The check above keeps the subtraction from wrapping. In a file of 1000 bytes, 200 bytes
        // from offset 900 become 100, and a read at offset 1000 asks for an empty buffer.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(byteCount, m_size - offset));

        UzoPtr<IBuffer> allocated;
        if (const UzoResult result = m_manager->Allocate(wanted, allocated.outArg()); result < 0)
            return result;
        // IBuffer gives no way to fill the bytes, so a manager whose buffers lack IWritableBuffer
        // cannot serve this feeder.
        const auto target = uzoQuery<IWritableBuffer>(allocated);
        if (!target)
            return UzoResult_NoInterface;

        std::size_t done = 0;
        // A positioned read may return fewer bytes than asked, so it is repeated from where the
        // last one ended. It leaves the shared file position alone, which lets concurrent reads
        // use one descriptor.
        while (done < wanted) {
            const ssize_t count =
                ::pread(m_file, target->GetWritableData() + done, wanted - done, static_cast<off_t>(offset + done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return UzoResult_Failed;
            if (count == 0)
                break; // the file was cut since it was opened
            done += static_cast<std::size_t>(count);
        }
        target->Truncate(done);
        *buffer = allocated.detach();
        return UzoResult_OK;
    }

private:
    std::shared_mutex m_mutex;
    int m_file = -1;
    // Taken once at opening; later growth of the file is not seen.
    std::uint64_t m_size = 0;
    UzoPtr<IBigBufferManager> m_manager;
};

} // namespace

Jovix::Uzo::ComponentClass feederClass()
{
    return Jovix::Uzo::componentClass<Feeder>(UzoCompID_DefaultFeeder, L"Default feeder");
}

} // namespace Pelk
