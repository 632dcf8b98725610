/*
 * Writes an MXF file as a state machine that takes one step per `writeUnit` call: the start, then
 * units of essence or new partitions, then the end. Every partition goes through `writePartition`,
 * which remembers its pack by offset and the place of its metadata. The random index pack is built
 * from these records, and `updatePartition` relies on them to rewrite a partition in place. The
 * index comes from the source's generator as finished bytes, because the pack ahead of it has to
 * state its size.
 */
#include "platform/MXF/Writing/Creator.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Packs/RandomIndexPack.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Writing/PackageBuilding.h"
#include "platform/MXF/Writing/PacketOutput.h"

#include <algorithm>

namespace MXF::SDK::MXFIO {

using namespace Metadata::Structural;
using Availability = GenericContainer::Source::Availability;
using Extent = GenericContainer::DefaultIndexTableGenerator::Extent;
using Packs::PartitionPack;

namespace {

std::uint64_t onGrid(std::uint64_t size, std::uint32_t grid)
{
    return size + KLV::fillSizeToGrid(size, grid);
}

void writeFilledUp(DataIO::DataSink& sink, const std::vector<std::uint8_t>& bytes, std::uint64_t space)
{
    if (!bytes.empty())
        sink.write(bytes.data(), bytes.size());
    // `space` must be no less than the size of the bytes, or the unsigned difference wraps round.
    // `onGrid` and `metadataSpace` both keep to this.
    KLV::writeFill(sink, space - bytes.size());
}

Preface& prefaceOf(const Metadata::PartitionMetadata& metadata)
{
    Preface* preface = findPreface(metadata);
    MXF_ENFORCE(preface && preface->contentStorage(), Exceptions::InvalidValue, "The metadata has no content storage.");
    return *preface;
}

} // namespace

Creator::Creator(Metadata::PartitionMetadata& metadata, DataIO::DataSink_ptr sink, std::uint64_t spareSpace,
                 std::uint64_t maximumSpace)
    : m_metadata(metadata), m_sink(std::move(sink)), m_spareSpace(spareSpace), m_maximumSpace(maximumSpace)
{
}

Creator::~Creator() = default;

void Creator::masterEditUnitsPerPartition(std::int64_t editUnits)
{
    // Each setter clears the other's value. Seconds left standing here would make `writeStart`
    // replace these edit units with a number of its own.
    m_editUnitsPerPartition = editUnits;
    m_secondsPerPartition = 0;
}

void Creator::masterSecondsPerPartition(const Templates::Rational64& seconds)
{
    m_editUnitsPerPartition = 0;
    m_secondsPerPartition = seconds;
}

void Creator::addSource(std::unique_ptr<GenericContainer::Source> source, IndexTableGeneration headerIndex,
                        IndexTableGeneration footerIndex, IndexTableSegmentType type)
{
    MXF_ENFORCE(!m_source, Exceptions::NotSupported, "A file has one essence container.");
    m_source = std::move(source);
    m_headerIndex = headerIndex;
    m_footerIndex = footerIndex;
    m_segmentType = type;

    // The generator is asked here and nowhere else, so it has to be set before the source is
    // added.
    if (m_sidGenerator) {
        m_bodySID = m_sidGenerator->bodySID(1);
        m_indexSID = m_sidGenerator->indexSID(1);
    }
    // An IndexSID of 0 says that the file has no index, and keeps `footerIndex` from writing one.
    if (headerIndex == IndexTableGeneration::None && footerIndex == IndexTableGeneration::None)
        m_indexSID = 0;

    ContentStorage& storage = *prefaceOf(m_metadata).contentStorage();
    const Types::UMID32 packageUID = m_source->sourcePackage().packageUID().value_or(Types::UMID32());
    // Metadata that already describes this package's container is reused; a second object is
    // created only if none is found.
    m_containerData = storage.essenceContainerData(packageUID);
    if (!m_containerData) {
        m_containerData = &m_metadata.create<EssenceContainerData>();
        storage.essenceContainers.append(*m_containerData);
    }
    m_containerData->linkedPackageUID(packageUID);
    m_containerData->indexSID(m_indexSID);
    m_containerData->bodySID(m_bodySID);
}

Creator::Status Creator::status()
{
    // Before the first step there may be no source yet; the test of the status keeps a null
    // `m_source` from being used.
    const bool isWriting = m_status == Status::WritingHeaderPartition || m_status == Status::WritingBodyPartition;
    if (isWriting && m_source->prepareUnit() == Availability::Ended)
        m_status = Status::EssenceEnded;
    return m_status;
}

bool Creator::writeUnit(PartitionStatus partitionStatus)
{
    MXF_ENFORCE(m_source, Exceptions::OperationNotAllowed, "The creator has no essence source.");
    if (m_status == Status::Finished)
        return false;
    // `NotYet` stops even the first step: the header waits until the source has a unit or has
    // ended. Empty essence still takes two steps, one for the start and one for the end.
    const Availability availability = m_source->prepareUnit();
    if (availability == Availability::NotYet)
        return false;

    m_partitionStatus = partitionStatus;
    if (m_status == Status::NotStarted)
        writeStart();
    else if (availability == Availability::Ready)
        writeEssence();
    else
        writeEnd();
    return true;
}

void Creator::writeStart()
{
    const bool isEmpty = m_source->prepareUnit() == Availability::Ended;
    // A source without a single unit cannot show that its units are of one size, so it is let
    // through.
    MXF_ENFORCE(m_segmentType != IndexTableSegmentType::ConstantSize || m_source->hasConstantSize() || isEmpty,
                Exceptions::InvalidFormat, "The edit units of this essence container must be of one size.");
    // Where edit units vary in size, their entries are known only once the essence is written, so
    // a complete index asked of the header moves to the footer.
    if (m_headerIndex == IndexTableGeneration::Complete && !index().isCBE())
        m_footerIndex = IndexTableGeneration::Complete;
    if (m_secondsPerPartition > 0)
        m_editUnitsPerPartition = editUnitsCovering(m_secondsPerPartition, m_source->editRate());
    // The generator copies these IDs into each segment it makes, so they must be set before the
    // first index is written below.
    index().streamIDs(m_bodySID, m_indexSID);
    // The sink may already hold other data. Packs count from this point, while the keys of
    // `m_packs` are offsets in the sink: with a start of 1000, a partition at 5000 has the key
    // 5000 and states 4000.
    m_fileStart = m_sink->absoluteOffset();

    // Such a clip has to keep to its announced length, and some readers cannot cut it up without knowing that.
    if (m_source->isClipWrapped() && !dynamic_cast<DataIO::RandomAccessDataSink*>(m_sink.get()))
        index().announceDuration(std::max<std::int64_t>(m_source->expectedDuration(), 0));

    Bytes leadingIndex;
    // An index of constant edit unit size can precede the essence, as it needs no entries. Its
    // duration may still be unknown here; `finishWork` writes it again.
    if (index().isCBE() && m_headerIndex != IndexTableGeneration::None)
        leadingIndex = index().writeIndexSegments(Extent::Whole);

    PartitionContents header{.kind = PartitionKind::Header, .hasMetadata = true, .hasEssence = m_headerHasEssence};
    // The swap leaves `leadingIndex` empty, so a body partition started below does not repeat it.
    if (m_headerHasEssence || m_indexInHeader)
        header.index.swap(leadingIndex);
    writePartition(header);
    m_status = Status::WritingHeaderPartition;

    if (!m_headerHasEssence)
        startBodyPartition(std::move(leadingIndex));
    m_source->beginEssence(*m_sink);
}

void Creator::writeEssence()
{
    // Opening a partition is a step of its own; the unit that is ready waits for the next call. A
    // distributed index in the new partition covers essence already written.
    if (isPartitionFull())
        startBodyPartition(distributesEntries() ? index().writeIndexSegments(Extent::Unwritten) : Bytes());
    else
        m_source->writeUnit(*m_sink);
}

bool Creator::isPartitionFull() const
{
    // With 25 edit units per partition and a start at 50, the partition is full at a duration of
    // 75. A clip is one piece and is not divided.
    return m_editUnitsPerPartition > 0 && m_source->duration() - m_partitionStart >= m_editUnitsPerPartition &&
           !m_source->isClipWrapped();
}

void Creator::startBodyPartition(Bytes index)
{
    // The exchange empties `index`, so the partition with essence that follows carries none.
    if (m_separatesIndex && !index.empty())
        writePartition({.index = std::exchange(index, {})});

    ++m_bodyPartitions;
    // Counting starts at 1 and leaves out index partitions: a period of 3 repeats the metadata in
    // body partitions 3, 6 and 9. The test for 0 also prevents a division by zero.
    const bool repeatsMetadata = m_metadataRepetitionPeriod != 0 && m_bodyPartitions % m_metadataRepetitionPeriod == 0;
    writePartition({.hasMetadata = repeatsMetadata, .index = std::move(index), .hasEssence = true});
    m_partitionStart = m_source->duration();
    m_status = Status::WritingBodyPartition;
}

void Creator::writeEnd()
{
    m_source->endEssence(*m_sink);

    const bool footerSuffices = m_footerIndex != IndexTableGeneration::None && !index().anySerialized();
    const bool wantsIndexPartition = m_forcesIndexBeforeFooter || (m_indexBeforeFooter && !footerSuffices);
    if (wantsIndexPartition && distributesEntries() && index().hasUnwrittenEntries())
        writePartition({.index = index().writeIndexSegments(Extent::Unwritten)});

    // Set only now, so that an index partition just before the footer still has the status the
    // caller gave.
    m_partitionStatus = PartitionStatus::ClosedComplete;
    writePartition({.kind = PartitionKind::Footer, .hasMetadata = m_footerHasMetadata, .index = footerIndex()});
    if (m_writesRIP)
        writeRandomIndexPack();
    m_source->completeEssence(*m_sink);
    m_status = Status::Finished;
}

Creator::Bytes Creator::footerIndex()
{
    if (m_footerIndex == IndexTableGeneration::Complete)
        return index().writeIndexSegments(Extent::Whole);

    // Even when no footer index was asked for, entries not yet written go here, as does a
    // constant-size index that no earlier partition holds.
    const bool lacksSomething = index().isCBE() ? m_leadingIndex.size == 0 : index().hasUnwrittenEntries();
    return m_indexSID != 0 && lacksSomething ? index().writeIndexSegments(Extent::Unwritten) : Bytes();
}

void Creator::writePartition(const PartitionContents& contents)
{
    const std::uint64_t offset = m_sink->absoluteOffset();
    // Serializing comes before the pack is made: the pack states the size of the metadata, and the
    // listener may still change the preface that `makePack` reads.
    const Bytes metadata = contents.hasMetadata ? serializeMetadata(offset, contents.kind) : Bytes();

    PartitionPack pack = makePack(contents);
    const std::uint32_t grid = pack.kagSize > 1 ? pack.kagSize : m_nonEssenceKAGSize;
    pack.headerByteCount = contents.hasMetadata ? metadataSpace(metadata.size(), contents.kind, grid) : 0;
    pack.indexByteCount = onGrid(contents.index.size(), grid);

    const Bytes packBytes = pack.serialize();
    writeFilledUp(*m_sink, packBytes, onGrid(packBytes.size(), grid));

    // Taken after the pack's own fill, so the span begins at the first byte of metadata.
    if (contents.hasMetadata)
        m_metadataSpans[offset] = {m_sink->absoluteOffset(), metadata.size()};
    writeFilledUp(*m_sink, metadata, pack.headerByteCount);

    if (index().isCBE() && !contents.index.empty() && !pack.isFooter())
        m_leadingIndex = {m_sink->absoluteOffset(), contents.index.size()};
    writeFilledUp(*m_sink, contents.index, pack.indexByteCount);

    m_packs.emplace(offset, pack);
    for (CreatorListener* listener : m_listeners)
        listener->handlePartition(offset, pack);
}

PartitionPack Creator::makePack(const PartitionContents& contents) const
{
    PartitionPack pack;
    pack.partitionKind = contents.kind;
    pack.status = m_partitionStatus;
    pack.kagSize = contents.hasEssence ? m_source->kagSize() : std::max(m_nonEssenceKAGSize, 1u);
    pack.thisPartition = m_sink->absoluteOffset() - m_fileStart;
    // The map is sorted by offset and does not hold the new pack yet, so its last element is the
    // partition before this one.
    pack.previousPartition = m_packs.empty() ? 0 : m_packs.rbegin()->second.thisPartition;
    // The footer's place is unknown until it is reached; `updatePartition` enters it in earlier
    // packs.
    pack.footerPartition = pack.isFooter() ? pack.thisPartition : 0;
    pack.indexSID = contents.index.empty() ? 0 : m_indexSID;
    pack.bodySID = contents.hasEssence ? m_bodySID : 0;
    pack.bodyOffset = contents.hasEssence ? m_source->streamSize() : 0;

    const Preface& preface = prefaceOf(m_metadata);
    pack.operationalPattern = preface.operationalPattern().value_or(Types::UniversalLabel());
    pack.essenceContainers = preface.essenceContainers();
    return pack;
}

void Creator::writeRandomIndexPack()
{
    Packs::RandomIndexPack rip;
    for (const auto& [offset, pack] : m_packs)
        rip.entries.push_back({pack.bodySID, pack.thisPartition});
    rip.serialize(*m_sink);
}

Creator::Bytes Creator::serializeMetadata(std::uint64_t offset, PartitionKind kind)
{
    // The source brings its metadata up to date first, so that it cannot overwrite what the
    // listener changes.
    m_source->updateMetadata();
    m_containerData->linkedPackageUID(m_source->sourcePackage().packageUID());
    if (m_serializationListener)
        m_serializationListener->beforeSerialization(offset, kind, m_metadata);

    Bytes bytes = m_metadata.serialize(m_serializationOrder);
    if (m_serializationListener)
        m_serializationListener->afterSerialization(bytes);
    return bytes;
}

std::uint64_t Creator::metadataSpace(std::uint64_t size, PartitionKind kind, std::uint32_t grid) const
{
    // With 10000 bytes of metadata, 8000 spare and a maximum of 16000, the space is 16000, or
    // 16384 on a grid of 512. With a maximum of 9000 the metadata is not cut: the spare space is
    // dropped and only the grid counts.
    std::uint64_t space = size + (kind == PartitionKind::Footer ? 0 : m_spareSpace);
    if (m_maximumSpace != 0)
        space = std::min(space, m_maximumSpace);
    if (space < size + KLV::minimumFillSize)
        return onGrid(size, grid);
    return grid > 1 ? (space + grid - 1) / grid * grid : space;
}

DataIO::RandomAccessDataSink& Creator::seekableSink() const
{
    auto* sink = dynamic_cast<DataIO::RandomAccessDataSink*>(m_sink.get());
    MXF_ENFORCE(sink, Exceptions::OperationNotAllowed, "The target does not allow seeking.");
    return *sink;
}

void Creator::finishWork()
{
    MXF_ENFORCE(m_status == Status::Finished, Exceptions::OperationNotAllowed, "The footer has not been written.");
    // Without such an index there is nothing to do, and a sink that cannot seek is accepted too.
    if (m_leadingIndex.size == 0)
        return;
    const Bytes segment = index().writeIndexSegments(Extent::Whole);
    // The segment is written over the old one, so a longer one would run into what follows it.
    MXF_ENFORCE(segment.size() == m_leadingIndex.size, Exceptions::InvalidLength,
                "The index segment has changed size.");

    DataIO::RandomAccessDataSink& sink = seekableSink();
    KLV::seekTo(sink, m_leadingIndex.offset);
    sink.write(segment.data(), segment.size());
}

bool Creator::updatePartition(std::uint64_t offset, PartitionStatus partitionStatus)
{
    const auto found = m_packs.find(offset);
    MXF_ENFORCE(found != m_packs.end(), Exceptions::NotFound, "No partition starts at this offset.");
    PartitionPack& pack = found->second;

    const bool hasMetadata = pack.headerByteCount != 0;
    const Bytes metadata = hasMetadata ? serializeMetadata(offset, pack.partitionKind) : Bytes();
    // The first comparison protects the unsigned subtraction in the second. By now the listener
    // has run and the metadata objects are updated, even if the result is false.
    if (metadata.size() > pack.headerByteCount || !KLV::isFillable(pack.headerByteCount - metadata.size()))
        return false;

    DataIO::RandomAccessDataSink& sink = seekableSink();
    const std::uint64_t resumption = sink.absoluteOffset();
    pack.status = partitionStatus;
    // This stays 0 until the footer is the last pack in the map.
    pack.footerPartition = m_packs.rbegin()->second.footerPartition;
    KLV::seekTo(sink, offset);
    pack.serialize(sink);

    if (hasMetadata) {
        Span& span = m_metadataSpans.at(offset);
        KLV::writeFill(sink, span.offset - sink.absoluteOffset());
        sink.write(metadata.data(), metadata.size());
        // The fill can be megabytes long, and is zero already beyond the old metadata and the old key and length.
        const std::uint64_t fillLength = KLV::writeFillKeyAndLength(sink, pack.headerByteCount - metadata.size());
        // Metadata shrinking from 5000 to 4200 bytes frees 800; growing to 5600 frees 0. Fill keys
        // are of equal length, so beyond the freed bytes at most the old length field can stick
        // out.
        const std::uint64_t freed = span.size - std::min<std::uint64_t>(span.size, metadata.size());
        sink.writeZeros(std::min(fillLength, freed + ByteCoders::maxBERSize));
        span.size = metadata.size();
    }
    // While the file still grows, the next step continues at the sink's position, which must be
    // its end again.
    if (m_status != Status::Finished)
        KLV::seekTo(sink, resumption);
    return true;
}

} // namespace MXF::SDK::MXFIO
