/*
 * Serves a plug-in's reads of one file from a single random access source. `Open` installs the
 * source and `Close` drops it; without one, `GetSize` fails, and so does a `Read` of at least one
 * byte. The source has one position that all callers share, so seeking and reading happen under
 * the same lock.
 */
#include "Ozm/COzmReadFileAccess.h"

#include "DataIO/Bytes/FileDataSinkSource.h"
#include "DataIO/Bytes/PerfLoggerProxyDataSource.h"
#include "Kiv/Log.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/PerformanceLogger.h>

#include <mutex>

namespace Vantrel::Ozm {

using MXF::SDK::DataIO::RandomAccessDataSource_ptr;

namespace {

/// Runs a plug-in-facing operation; an exception becomes a warning and false.
template <class Operation>
bool guarded(const wchar_t* operationName, Operation operation)
{
    try {
        return operation();
    } catch (const Exceptions::BaseException& exception) {
        VANTREL_LOG_WARN(exception.what());
    } catch (...) {
        VANTREL_LOG_WARN(L"Unknown exception was thrown in COzmReadFileAccess::" << operationName << L" ().");
    }
    return false;
}

} // namespace

class COzmReadFileAccess::Impl {
public:
    // Null while no file is open.
    RandomAccessDataSource_ptr m_source;
    mutable std::mutex m_mutex;
    std::wstring m_fileName;
};

COzmReadFileAccess::COzmReadFileAccess() : m_impl(std::make_unique<Impl>()) {}

COzmReadFileAccess::~COzmReadFileAccess()
{
    Close();
}

bool COzmReadFileAccess::Open(const std::wstring& path)
{
    if (referenceCount() >= 2 || path.empty())
        return false;
    // Made outside `guarded`, so a file that cannot be opened reaches the caller as an exception
    // and not as false.
    RandomAccessDataSource_ptr source =
        std::make_shared<DataIO::FileDataSinkSource>(path, Kiv::DataIO::FileIO::OpenForRead);
    return guarded(L"Open", [&] {
        const std::lock_guard lock(m_impl->m_mutex);
        m_impl->m_fileName = path;
        if (Utilities::PerformanceLogger::getInstance().isActive())
            source = std::make_shared<DataIO::PerfLoggerProxyDataSource>(source, L"CReadFileAccess", path);
        m_impl->m_source = std::move(source);
        return true;
    });
}

bool COzmReadFileAccess::Close()
{
    // Declared before the lock and therefore destroyed after it, so that a source dropped here is
    // destroyed with the mutex already free.
    RandomAccessDataSource_ptr released;
    const std::lock_guard lock(m_impl->m_mutex);
    released = std::move(m_impl->m_source);
    m_impl->m_fileName.clear();
    return true;
}

// The pointer is good only until `Open` or `Close` changes the name.
const wchar_t* COzmReadFileAccess::GetFilename() const
{
    return m_impl->m_fileName.c_str();
}

bool COzmReadFileAccess::GetSize(std::uint64_t* size) const
{
    if (!size)
        return false;
    *size = 0;
    return guarded(L"GetSize", [&] {
        const std::lock_guard lock(m_impl->m_mutex);
        if (!m_impl->m_source)
            return false;
        *size = m_impl->m_source->absoluteOffset() + m_impl->m_source->remaining();
        return true;
    });
}

bool COzmReadFileAccess::Read(std::uint64_t offset, void* buffer, std::uint64_t count) const
{
    // Reading nothing succeeds even with a null buffer or a closed file.
    if (count == 0)
        return true;
    if (!buffer)
        return false;
    return guarded(L"Read", [&] {
        const std::lock_guard lock(m_impl->m_mutex);
        if (!m_impl->m_source)
            return false;
        // Offset plus remainder is the file's size wherever the last read stopped: 300 + 700 gives
        // 1000. The check below subtracts from it, because `offset + count` could wrap round for a
        // huge count.
        const std::uint64_t size = m_impl->m_source->absoluteOffset() + m_impl->m_source->remaining();
        // The file refuses a seek beyond its end; a read that would pass it fails all the same.
        if (offset > size || count > size - offset)
            return false;
        if (m_impl->m_source->seek(offset) != offset)
            return false;
        // A short read counts as a failure.
        return m_impl->m_source->read(buffer, count) == count;
    });
}

} // namespace Vantrel::Ozm
