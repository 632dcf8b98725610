#pragma once

#include "Core/Rates.h"
#include "Handlers/JobInput.h"
#include "Op1a/Forward.h"
#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/Types/UMID32.h"

#include <Vantrel/MediaSession.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Vantrel::Op1a {

/// Puts the read cache in front of a source. `path` only names it in the performance log.
MXF::SDK::DataIO::RandomAccessDataSource_ptr
createBufferedMXFReadingSource(MXF::SDK::DataIO::RandomAccessDataSource_ptr source, const std::wstring& path);

/// Everything that reads one OP1a file. Each object is made when it is first asked for and lives as long as the
/// container; if making it fails, the next request tries again.
///
/// The four `get` operations may be called on any thread. What they return, and the other operations, share one file
/// reader and are for one thread at a time; only the growing status is not.
class Op1aReadingObjectsContainer final : public IReadingObjectsContainer, public IOp1aInput {
public:
    /// How often a wait for the index of a growing file looks at it.
    static constexpr std::chrono::milliseconds growthPollPeriod{500};

    /// Reads nothing. Throws `OperationNotAllowed` unless the job's input is one file.
    explicit Op1aReadingObjectsContainer(const JobDefinition& job);
    /// Reads through the source as it is, without a further cache.
    Op1aReadingObjectsContainer(MXF::SDK::DataIO::RandomAccessDataSource_ptr source, std::wstring path);
    ~Op1aReadingObjectsContainer() override;

    /// The file's path or URL, without credentials, as messages name it.
    std::wstring path() const;

    MXFIO::Reader2& getReader2();
    /// The file's final header metadata. Blocks while a growing file does not hold all of it yet.
    PartitionMetadata& getMetadata();
    MXFIO::EssenceReader& getEssenceReader();
    /// Null for a source that cannot grow. Every local file has one.
    DataIO::MXFGrowingSourceStatus* getMXFGrowingSourceStatus();
    /// Takes the file as it is when it is opened, or now if it is open, for complete: it is not waited for to grow.
    void takeFileAsFinal();

    /// Throws `Assertion` while the file grows.
    MXFContainerHelper& containerHelper();

    /// A reader of one track of a file package; an edit rate that is not positive stands for the container's own.
    std::unique_ptr<MXFIO::ElementReader> elementReader(const MXF::SDK::Types::UMID32& sourcePackageUID,
                                                        std::uint32_t trackID, const Rational32& editRate);

    /// Blocks, without a time limit, until the file reaches well past the in point or stops growing: by its index
    /// where the in point is not at the start.
    void waitForInPointToBeAvailable(const Rational64& inPoint);
    /// Whether the file reaches more than half a second past the position, as it must where it grows: by its index, or
    /// by its essence while it has no index at all.
    bool isSafeToReadAt(const Rational64& position);
    /// How far the file reaches now: by its index, or while it has none, as far as `isSafeToReadAt` found essence.
    Rational64 availableDuration();

    /// Whether a seek starts decoding at a random-access point, and not just at a key frame. At first it does.
    void setForceRandomAccessInSeekFlag(bool force);
    bool forceRandomAccessInSeekFlag() const;

    /// Both throw `InvalidState` before the reader exists.
    void optimizeWithPartitionOffsetHistory();
    void storeLastPartitionLoadedForOptimization();

    bool fillFramePreCharge(const Seconds& inPoint, AssetInfo& assetInfo) override;
    std::wstring entryFailure() const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Op1a
