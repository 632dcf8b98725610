#pragma once

#include <chrono>
#include <cstdint>

namespace Vantrel::DataIO {

/// What is known of the growth of an MXF file. Any thread may call.
class MXFGrowingSourceStatus {
public:
    virtual ~MXFGrowingSourceStatus() = default;

    virtual std::chrono::microseconds timeSinceLastSeenGrowing() const = 0;
    /// Once true, the size is final.
    virtual bool isGrowingFinished() const = 0;
    /// Takes the file as it is now for complete.
    virtual void signalGrowingFinished() = 0;
    /// As `signalGrowingFinished`, for a file that has not grown for the job's wait.
    virtual void giveUpOnGrowth() = 0;
    /// Whether `giveUpOnGrowth` ended the growth.
    virtual bool wasGivenUp() const = 0;
    virtual std::uint64_t availableFileSize() const = 0;

    /// The pause between two looks at a growing file; the end of the growth cuts it short.
    virtual void pauseWhileGrowing(std::chrono::milliseconds longest) const = 0;
};

/// A source without a status does not grow.
inline bool isGrowing(const MXFGrowingSourceStatus* status)
{
    return status && !status->isGrowingFinished();
}

} // namespace Vantrel::DataIO
