#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Vantrel::Op1a {

/// Remembers, for the files read last, the farthest partition that any reader of this process has found, so that the
/// next reader need not search for it. A file counts as another once its status has changed. Any thread may call.
class PartitionOffsetSharingSingleton {
public:
    static constexpr std::size_t capacity = 100;

    static PartitionOffsetSharingSingleton& getInstance();

    /// Does nothing for a path that names no local file.
    void registerOffset(const std::wstring& path, std::uint64_t offset);
    /// 0 if none is known, or the file is now shorter.
    std::uint64_t largestKnownPartitionOffset(const std::wstring& path);
    void clear();

private:
    struct FileIdentifier {
        std::uint64_t changeTime; ///< In seconds.
        std::wstring path;

        auto operator<=>(const FileIdentifier&) const = default;
    };

    struct FileStatus {
        FileIdentifier identifier;
        std::uint64_t size;
    };

    PartitionOffsetSharingSingleton() = default;

    static std::optional<FileStatus> statusOf(const std::wstring& path);

    std::mutex m_mutex;
    std::map<FileIdentifier, std::uint64_t> m_offsets;
    std::deque<FileIdentifier> m_history; ///< The keys of the map, oldest first.
};

} // namespace Vantrel::Op1a
