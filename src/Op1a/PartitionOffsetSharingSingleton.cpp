/*
 * Keeps a process-wide table of partition offsets, keyed by path and status-change time, so that a
 * file whose status has changed misses its old entry. Registering and looking up both ask the file
 * system first, outside the lock, and then touch the map and its history under one mutex.
 */
#include "Op1a/PartitionOffsetSharingSingleton.h"

#include "Kiv/Utilities/StringHelper.h"

#include <algorithm>
#include <sys/stat.h>

namespace Vantrel::Op1a {

PartitionOffsetSharingSingleton& PartitionOffsetSharingSingleton::getInstance()
{
    static PartitionOffsetSharingSingleton instance;
    return instance;
}

std::optional<PartitionOffsetSharingSingleton::FileStatus>
PartitionOffsetSharingSingleton::statusOf(const std::wstring& path)
{
    struct stat status;
    if (::stat(Kiv::Utilities::StringHelper::toUTF8Lossy(path).c_str(), &status) != 0)
        return std::nullopt;
    return FileStatus{{static_cast<std::uint64_t>(status.st_ctime), path}, static_cast<std::uint64_t>(status.st_size)};
}

void PartitionOffsetSharingSingleton::registerOffset(const std::wstring& path, std::uint64_t offset)
{
    const std::optional<FileStatus> file = statusOf(path);
    if (!file)
        return;

    const std::lock_guard lock(m_mutex);
    const auto [entry, isNew] = m_offsets.try_emplace(file->identifier, offset);
    // A repeated registration does not lower the value: 500 after 800 leaves 800.
    entry->second = std::max(entry->second, offset);
    if (isNew)
        m_history.push_back(file->identifier);
    // One call adds at most one key, so dropping one is enough. The 101st key evicts the one
    // registered first, even if its offset was raised since.
    if (m_history.size() > capacity) {
        m_offsets.erase(m_history.front());
        m_history.pop_front();
    }
}

std::uint64_t PartitionOffsetSharingSingleton::largestKnownPartitionOffset(const std::wstring& path)
{
    const std::optional<FileStatus> file = statusOf(path);
    if (!file)
        return 0;

    const std::lock_guard lock(m_mutex);
    const auto entry = m_offsets.find(file->identifier);
    return entry != m_offsets.end() && entry->second <= file->size ? entry->second : 0;
}

void PartitionOffsetSharingSingleton::clear()
{
    const std::lock_guard lock(m_mutex);
    m_offsets.clear();
    m_history.clear();
}

} // namespace Vantrel::Op1a
