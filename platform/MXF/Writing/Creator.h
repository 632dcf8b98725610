#pragma once

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Writing/CreatorListeners.h"
#include "platform/MXF/Writing/IndexPolicy.h"
#include "platform/MXF/Writing/Source.h"

#include <map>
#include <memory>

namespace MXF::SDK::Metadata::Structural {
class EssenceContainerData;
}

namespace MXF::SDK::MXFIO {

/// Writes an MXF file of one essence container (ST 377-1), a small step at a time, pulling the essence from a `Source`.
///
/// Life cycle: the settings; `addSource`; `writeUnit` until `status` is `Finished`. The file is then valid, but its
/// header is as it was first written. On a sink that can seek, `finishWork` and `updatePartition` complete it. The
/// caller finishes the sink. One thread drives a creator; after an exception it is of no further use.
class Creator {
public:
    using PartitionStatus = Packs::PartitionPack::Status;

    enum class Status {
        NotStarted = 0,
        WritingHeaderPartition = 1,
        WritingBodyPartition = 2,
        EssenceEnded = 3, ///< The next step writes the footer.
        Finished = 4,
    };

    /// The metadata must outlive the creator. In the header it is followed by `spareSpace` bytes of fill, into which
    /// it can grow; fewer if both together would exceed a `maximumSpace` other than 0.
    Creator(Metadata::PartitionMetadata& metadata, DataIO::DataSink_ptr sink, std::uint64_t spareSpace,
            std::uint64_t maximumSpace);
    ~Creator();

    /// The grid of partitions without essence, and of what precedes essence that has none. The default is 1.
    void nonEssenceKAGSize(std::uint32_t size) { m_nonEssenceKAGSize = size; }
    void serializationOrder(Metadata::SerializationOrder order) { m_serializationOrder = order; }
    /// These three are on by default.
    void writeRIP(bool write) { m_writesRIP = write; }
    void headerPartitionHasEssence(bool hasEssence) { m_headerHasEssence = hasEssence; }
    void footerHasMetadata(bool hasMetadata) { m_footerHasMetadata = hasMetadata; }
    /// Repeats the header metadata in every so many body partitions with essence; 0, the default, in none.
    void metadataRepetitionPeriod(std::uint32_t partitions) { m_metadataRepetitionPeriod = partitions; }

    /// The length of the partitions of frame-wrapped essence; the later call counts. By default there is only one.
    void masterEditUnitsPerPartition(std::int64_t editUnits);
    void masterSecondsPerPartition(const Templates::Rational64& seconds);

    /// Keeps index segments out of the partitions with essence.
    void createSeparatePartitionsForIndex(bool separate) { m_separatesIndex = separate; }
    /// Ends a distributed index with a partition before the footer, unless the footer's would be its only segments.
    void indexSerializedBeforeFooter(bool serialized) { m_indexBeforeFooter = serialized; }
    /// Does so even then.
    void forceIndexSerializedBeforeFooter(bool force) { m_forcesIndexBeforeFooter = force; }
    /// Puts a constant-size index into the header partition even if the essence starts in the next.
    void useFirstContainerForIndexTableGenerationOnHeader(bool use) { m_indexInHeader = use; }

    /// By default the essence has the BodySID 1 and its index the IndexSID 2.
    void sidGenerator(std::unique_ptr<AbstractSIDGenerator> generator) { m_sidGenerator = std::move(generator); }
    /// The listener must outlive the creator.
    void addListener(CreatorListener& listener) { m_listeners.push_back(&listener); }
    void
    setPartitionMetadataSerializationListener(Templates::SharedPtr<PartitionMetadataSerializationListener> listener)
    {
        m_serializationListener = std::move(listener);
    }

    /// `headerIndex` governs all partitions before the footer.
    void addSource(std::unique_ptr<GenericContainer::Source> source, IndexTableGeneration headerIndex,
                   IndexTableGeneration footerIndex, IndexTableSegmentType type = IndexTableSegmentType::Automatic);

    /// While writing it reads ahead to learn whether the essence goes on, and so may block.
    Status status();

    /// Takes the next step: all that precedes the essence, a unit of essence, the start of another partition, or all
    /// that follows the essence. New partitions get the status given, but the footer is always closed and complete.
    /// False if nothing was written because the essence has not come yet or the file is finished.
    bool writeUnit(PartitionStatus partitionStatus = PartitionStatus::OpenIncomplete);

    /// Those written so far, by offset.
    const std::map<std::uint64_t, Packs::PartitionPack>& partitionPacks() const { return m_packs; }

    /// After the footer, gives a constant-size index that precedes the essence its duration.
    void finishWork();
    /// Writes a partition's pack, with a new status and the footer's offset, and its metadata again in the space they
    /// have, also while the file grows. False, with the file unchanged, if they no longer fit.
    bool updatePartition(std::uint64_t offset, PartitionStatus partitionStatus);

private:
    using Bytes = std::vector<std::uint8_t>;
    using PartitionKind = Packs::PartitionPack::PartitionKind;

    struct PartitionContents {
        PartitionKind kind = PartitionKind::Body;
        bool hasMetadata = false;
        Bytes index;
        bool hasEssence = false;
    };

    /// Where something that may be written again stands.
    struct Span {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    void writeStart();
    void writeEssence();
    void writeEnd();
    void startBodyPartition(Bytes index);
    bool isPartitionFull() const;
    void writePartition(const PartitionContents& contents);
    Packs::PartitionPack makePack(const PartitionContents& contents) const;
    void writeRandomIndexPack();

    Bytes serializeMetadata(std::uint64_t offset, PartitionKind kind);
    std::uint64_t metadataSpace(std::uint64_t size, PartitionKind kind, std::uint32_t grid) const;

    DataIO::RandomAccessDataSink& seekableSink() const;
    GenericContainer::DefaultIndexTableGenerator& index() const { return m_source->indexTableGenerator(); }
    bool distributesEntries() const { return m_headerIndex == IndexTableGeneration::Distributed && !index().isCBE(); }
    Bytes footerIndex();

    Metadata::PartitionMetadata& m_metadata;
    DataIO::DataSink_ptr m_sink;
    const std::uint64_t m_spareSpace;
    const std::uint64_t m_maximumSpace;

    std::uint32_t m_nonEssenceKAGSize = 1;
    Metadata::SerializationOrder m_serializationOrder = Metadata::SerializationOrder::DepthFirst;
    bool m_writesRIP = true;
    bool m_headerHasEssence = true;
    bool m_footerHasMetadata = true;
    std::uint32_t m_metadataRepetitionPeriod = 0;
    std::int64_t m_editUnitsPerPartition = 0;
    Templates::Rational64 m_secondsPerPartition;
    bool m_separatesIndex = false;
    bool m_indexBeforeFooter = false;
    bool m_forcesIndexBeforeFooter = false;
    bool m_indexInHeader = false;
    std::unique_ptr<AbstractSIDGenerator> m_sidGenerator;
    std::vector<CreatorListener*> m_listeners;
    Templates::SharedPtr<PartitionMetadataSerializationListener> m_serializationListener;

    std::unique_ptr<GenericContainer::Source> m_source;
    Metadata::Structural::EssenceContainerData* m_containerData = nullptr;
    IndexTableGeneration m_headerIndex = IndexTableGeneration::None;
    IndexTableGeneration m_footerIndex = IndexTableGeneration::None;
    IndexTableSegmentType m_segmentType = IndexTableSegmentType::Automatic;
    std::uint32_t m_bodySID = 1;
    std::uint32_t m_indexSID = 2;

    Status m_status = Status::NotStarted;
    PartitionStatus m_partitionStatus = PartitionStatus::OpenIncomplete;
    std::uint64_t m_fileStart = 0;
    std::int64_t m_partitionStart = 0; ///< The first edit unit of the current partition.
    std::uint32_t m_bodyPartitions = 0;
    std::map<std::uint64_t, Packs::PartitionPack> m_packs;
    std::map<std::uint64_t, Span> m_metadataSpans; ///< Without the fill, by the offset of the partition.
    Span m_leadingIndex;
};

/// Pulling the essence is the only way in which a creator works.
using PullCreator = Creator;

} // namespace MXF::SDK::MXFIO
