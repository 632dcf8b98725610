#pragma once

#include <cstddef>
#include <string>

namespace Bench {

/// What the process holds, as a host that runs many jobs watches it.
struct ProcessResources {
    std::size_t threads;
    std::size_t descriptors;
    std::size_t mappings;
    long long rssKb;
    long long trimmedRssKb; ///< Once the allocator has given back the free memory that it can.
    std::size_t heapKb;     ///< Allocated and not freed.
};

/// Entries of a folder; 0 for one that is not there.
std::size_t entriesIn(const std::string& folder);

/// Reads the counts, and gives the allocator's free memory back to the system on the way.
ProcessResources processResources();

} // namespace Bench
