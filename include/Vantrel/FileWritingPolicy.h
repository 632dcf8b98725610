#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Rational.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

#include <memory>

namespace Vantrel {

/// How the files of a target are physically written. Do not change it while a job that uses it runs.
/// A getter that returns a pointer gives null for a setting that is left to the writer.
class VANTREL_API FileWritingPolicy : public Core::PublicAllocation {
public:
    /// What a file holds.
    enum EssenceKind : Core::Int32 {
        MULTIPLEXED_ESSENCE = 0, ///< Several interleaved tracks, as in OP1a.
        VIDEO_ESSENCE = 1,
        AUDIO_ESSENCE = 2,
        DATA_ESSENCE = 3,
    };

    FileWritingPolicy();
    FileWritingPolicy(const FileWritingPolicy& other);
    FileWritingPolicy& operator=(const FileWritingPolicy& other);
    ~FileWritingPolicy();

    /// Milliseconds between forced flushes; 0, the default, for none.
    Core::UInt64 flushPeriod() const;
    void setFlushPeriod(Core::UInt64 milliseconds);

    /// The seconds that a file will reach at most. Counts only with `optimizeForReadWhileWrite`.
    const Core::Rational* maximumDuration() const;
    void setMaximumDuration(const Core::Rational& seconds);
    void clearMaximumDuration();

    /// Whether the metadata states the final duration while the file is still being written. Off by default.
    bool encodeExpectedDuration() const;
    void setEncodeExpectedDuration(bool enabled);

    /// Whether the file is prepared for being read as it grows. Off by default.
    bool optimizeForReadWhileWrite() const;
    void setOptimizeForReadWhileWrite(bool enabled);

    /// Whether writing bypasses the system's cache. On by default.
    bool useDirectFileIO() const;
    void setUseDirectFileIO(bool enabled);

    /// The bytes of one write page: a multiple of 512 other than 0, else `InvalidValue`.
    /// A size that is set stays until it is cleared; setting another has no effect.
    const Core::UInt64* fileSystemIOPageSize(EssenceKind kind) const;
    void setFileSystemIOPageSize(EssenceKind kind, Core::UInt64 pageSize);
    void clearFileSystemIOPageSize(EssenceKind kind);

    /// The number of write pages: at least 1, else `InvalidValue`.
    const Core::UInt64* fileSystemIOMaxPagesCount(EssenceKind kind) const;
    void setFileSystemIOMaxPagesCount(EssenceKind kind, Core::UInt64 maxPagesCount);
    void clearFileSystemIOMaxPagesCount(EssenceKind kind);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

using FileWritingPolicy_ptr = Core::SharedPtr<FileWritingPolicy>;

} // namespace Vantrel
