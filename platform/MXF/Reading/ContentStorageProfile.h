#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace MXF::SDK::IndexTables {
struct IndexTableSegment;
}

namespace MXF::SDK::MXFIO {

/// What the caller knows or wants of a file. It is asked each time, so its answers may change; no answer means the
/// default.
class ContentStorageProfile {
public:
    virtual ~ContentStorageProfile() = default;

    /// Whether the file still grows, so that the durations in its metadata mean nothing. By default it does not.
    virtual std::optional<bool> streaming() const { return std::nullopt; }

    /// When more than this many bytes follow the last known partition, the newest is sought among that many at the end
    /// of the file, instead of by walking every packet; and at most once in so many milliseconds.
    virtual std::optional<std::uint64_t> partitionSearchWindowSize() const { return std::nullopt; }
    virtual std::optional<std::uint32_t> partitionSearchInterval() const { return std::nullopt; }

    /// Whether decoding must start at a random-access point, not just at a key frame. By default it need not.
    virtual std::optional<bool> forceRandomAccessFlagCheck() const { return std::nullopt; }

    /// True overrules container labels that claim custom wrapping.
    virtual std::optional<bool> noContainerIsCustomWrapped() const { return std::nullopt; }
};

using ContentStorageProfile_ptr = std::shared_ptr<ContentStorageProfile>;

/// ST 377-1 gives PosTable values in edit units, but some writers give them in seconds.
class PosTableFixingDecisionListener {
public:
    virtual ~PosTableFixingDecisionListener() = default;

    /// Asked once for a track whose values fall on its samples only if they are seconds. True takes them as such.
    virtual bool valuesAreInSeconds(std::uint32_t trackID, const IndexTables::IndexTableSegment& segment) = 0;
};

} // namespace MXF::SDK::MXFIO
