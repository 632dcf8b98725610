/*
 * Replaces header metadata inside an existing MXF file in two passes. The first walks the
 * partitions from the header to the footer and gives each one that needs a change a step:
 * overwrite in place, mark open, or rebuild the footer. The second carries the steps out on the
 * sink. Serialized metadata is shared between the passes, so what was measured for fit is exactly
 * what gets written. The footer's index and the random index pack are held in memory before
 * writing starts, because rebuilding the footer overwrites their place in the file.
 */
#include "Op1a/MXFUtilities/FileMetadataUpdate.h"

#include "Kiv/Assert.h"
#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Packs/RandomIndexPack.h"
#include "platform/MXF/Reading/Partition.h"
#include "platform/MXF/Reading/Reader2.h"

#include <algorithm>
#include <map>
#include <optional>

namespace Vantrel::Op1a::MXFUtilities {

using MXF::SDK::DataIO::RandomAccessDataSink;
using MXF::SDK::MXFIO::Partition;
using MXF::SDK::Packs::PartitionPack;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t keySize = 16;
constexpr std::size_t fillLengthSize = 4;
constexpr std::uint64_t footerFillSize = 65536;
constexpr std::size_t statusByte = 14;

// Each write below relies on the sink's position, so a seek that lands elsewhere has to stop the
// update before bytes go to the wrong place.
void seekTo(RandomAccessDataSink& sink, std::uint64_t position)
{
    const std::uint64_t reached = sink.seek(position);
    KIV_ENFORCE(reached == position, IOError,
                L"Attempt to seek to position '" << position << L"' failed. Sink returned '" << reached
                                                 << L"' as sought position.");
}

/// The key and length of a fill item whose value has `valueLength` bytes.
Bytes fillHeader(std::uint64_t valueLength, std::size_t lengthSize)
{
    Bytes header(keySize + lengthSize);
    const auto key = MXF::SDK::KLV::fillItemKey();
    std::copy_n(key.rawBuffer(), keySize, header.begin());
    MXF::SDK::ByteCoders::codeBER(valueLength, lengthSize, header.data() + keySize);
    return header;
}

void write(RandomAccessDataSink& sink, const Bytes& bytes)
{
    sink.write(bytes.data(), bytes.size());
}

bool carriesHeaderMetadata(const Partition& partition)
{
    return partition.partitionPack().headerByteCount != 0 &&
           partition.headerMetadataEnd() > partition.headerMetadataStart();
}

// An open partition is passed over because its metadata is not final anyway, so it needs neither
// the new metadata nor another change of status.
bool isEligible(const Partition& partition)
{
    const PartitionPack& pack = partition.partitionPack();
    return !pack.isOpen() && !pack.isGenericStreamsPartition() && carriesHeaderMetadata(partition);
}

// Metadata fits if it fills the area exactly or leaves room for at least an empty fill item, 16
// bytes of key and 4 of length. With 1000 bytes of metadata, an area of 1000 will do, 1001 to 1019
// will not, 1020 takes an empty fill, and 1500 takes a fill with a value of 480 bytes.
bool fits(std::uint64_t available, std::uint64_t size)
{
    return available == size || available >= keySize + size + fillLengthSize;
}

enum class Action { Update, MarkOpen, RecreateFooter };

} // namespace

namespace FileMetaUpdater {

std::vector<Bytes> preserveIndex(const Partition& partition)
{
    std::vector<Bytes> segments;
    for (const MXF::SDK::KLV::Packet& packet : partition.indexTableSegmentKLVs()) {
        // Room for key, length field and value together. The length is coded again with as many
        // bytes as it had, so the copy is as long as the original.
        Bytes& klv = segments.emplace_back(packet.klvLength());
        std::copy_n(packet.key().rawBuffer(), keySize, klv.begin());
        MXF::SDK::ByteCoders::codeBER(packet.length(), packet.berLength(), klv.data() + keySize);
        packet.value().readValue(klv.data() + keySize + packet.berLength());
    }
    return segments;
}

bool updatePartitionMetadata(RandomAccessDataSink& sink, const Bytes& metadata, const Partition& partition)
{
    const std::uint64_t start = partition.headerMetadataStart();
    const std::uint64_t available = partition.headerMetadataEnd() - start;
    if (!fits(available, metadata.size()))
        return false;

    seekTo(sink, start);
    write(sink, metadata);
    // The old bytes that follow serve as the value of the fill, so the area ends where it did.
    if (available != metadata.size())
        write(sink, fillHeader(available - metadata.size() - keySize - fillLengthSize, fillLengthSize));
    return true;
}

void markPartitionOpen(RandomAccessDataSink& sink, const Partition& partition)
{
    const PartitionPack& pack = partition.partitionPack();
    // Only the 16 bytes of the key are written, and only the status byte in them differs. The
    // choice below keeps the distinction between complete and incomplete.
    auto key = pack.key();
    key[statusByte] = static_cast<std::uint8_t>(pack.isComplete() ? PartitionPack::Status::OpenComplete
                                                                  : PartitionPack::Status::OpenIncomplete);
    seekTo(sink, partition.offset());
    sink.write(key.rawBuffer(), keySize);
}

void recreateFooterPartition(RandomAccessDataSink& sink, const PartitionMetadata& metadata, const Partition& footer,
                             const std::vector<Bytes>& indexSegments,
                             const std::shared_ptr<const MXF::SDK::Packs::RandomIndexPack>& rip,
                             std::uint64_t minimumEnd)
{
    PartitionPack pack = footer.partitionPack();
    const Bytes serialized = metadata.serialize();
    // The random index pack can be written back unchanged because the footer keeps its offset, and
    // no other partition moves.
    const Bytes ripBytes = rip ? rip->serialize() : Bytes();
    std::uint64_t indexBytes = 0;
    for (const Bytes& segment : indexSegments)
        indexBytes += segment.size();

    // A footer that gets shorter would leave bytes after the random index pack, which then ends no file.
    const std::uint64_t packSize = pack.serializedSize();
    // Where the file would end without any fill. If that is 100000 and the old file ended at
    // 200000, the fill takes 100000 bytes; had the old end been 120000, the minimum of 65536 would
    // apply.
    const std::uint64_t fixedEnd = footer.offset() + packSize + serialized.size() + indexBytes + ripBytes.size();
    const std::uint64_t fillSize = std::max(footerFillSize, minimumEnd > fixedEnd ? minimumEnd - fixedEnd : 0);
    Bytes fill;
    MXF::SDK::KLV::appendFill(fill, fillSize);

    // The fill counts as part of the header metadata, so the index segments begin directly after
    // this many bytes.
    pack.headerByteCount = serialized.size() + fillSize;
    // The parts follow one another without alignment, which a grid of 1 allows.
    pack.kagSize = 1;
    // The segments alone: the fill that may have followed them is not written again.
    pack.indexByteCount = indexBytes;
    pack.status = metadata.incompleteElements().empty() ? PartitionPack::Status::ClosedComplete
                                                        : PartitionPack::Status::ClosedIncomplete;

    seekTo(sink, footer.offset());
    pack.serialize(sink);
    write(sink, serialized);
    write(sink, fill);
    for (const Bytes& segment : indexSegments)
        write(sink, segment);
    // Comes last, as a random index pack has to end the file. Without one the vector is empty and
    // nothing is added.
    write(sink, ripBytes);
}

} // namespace FileMetaUpdater

void updateMetadataInFile(MXFIO::Reader2& reader, PartitionMetadata& metadata, RandomAccessDataSink& sink)
{
    if (!reader.rip())
        reader.loadRipFromFooter();
    const auto rip = reader.rip();
    // Taken before any write, as the length below which the rebuilt footer must not end.
    const std::uint64_t fileEnd = reader.availableSize();

    struct Step {
        const Partition* partition;
        Action action;
        std::uint32_t kagSize = 1; ///< That of the metadata written by an update.
    };
    std::vector<Step> plan;
    // Metadata is serialized once for each grid size, however many partitions share it.
    std::map<std::uint32_t, Bytes> serializedByKAG;
    // The grid of the partition aligns the preface, as the file had it; a partition that has room only without that
    // fill, which ST 377-1 does not ask for, is better kept closed than marked open.
    const auto gridThatFits = [&](const Partition& partition) -> std::optional<std::uint32_t> {
        const std::uint64_t available = partition.headerMetadataEnd() - partition.headerMetadataStart();
        // A partition with a grid of 512 is tried with 512 first, then with 1. Where its grid is
        // already 1, the second try finds the same bytes and fails the same way.
        for (const std::uint32_t kagSize : {partition.partitionPack().kagSize, 1u}) {
            auto [serialized, isNew] = serializedByKAG.try_emplace(kagSize);
            if (isNew) {
                // This changes the caller's metadata object, so its grid has to be set again
                // before it is serialized for the footer.
                metadata.prefaceKAGSize(kagSize);
                serialized->second = metadata.serialize();
            }
            if (fits(available, serialized->second.size()))
                return kagSize;
        }
        return std::nullopt;
    };
    // The footer ends the walk, so by then this tells whether any partition before it has room for
    // the new metadata.
    bool updated = false;
    for (const Partition* partition = reader.headerPartition(); partition;
         partition = partition->partitionPack().isFooter() ? nullptr : reader.nextPartition(*partition)) {
        const PartitionPack& pack = partition->partitionPack();
        if (isEligible(*partition)) {
            if (const std::optional<std::uint32_t> kagSize = gridThatFits(*partition)) {
                plan.push_back({partition, Action::Update, *kagSize});
                updated = true;
                continue;
            }
        }
        // A reader takes the footer's metadata whatever its status, so stale metadata there must go.
        if (pack.isFooter() && (carriesHeaderMetadata(*partition) || !updated))
            plan.push_back({partition, Action::RecreateFooter});
        else if (isEligible(*partition))
            plan.push_back({partition, Action::MarkOpen});
    }

    // Read ahead of all steps, since the rebuilt footer is written over the place where these
    // segments stand.
    std::vector<Bytes> footerIndex;
    for (const auto& [partition, action, kagSize] : plan) {
        if (action == Action::RecreateFooter)
            footerIndex = FileMetaUpdater::preserveIndex(*partition);
    }
    // Matches the grid of 1 that the rebuilt footer declares in its partition pack.
    metadata.prefaceKAGSize(1);

    for (const auto& [partition, action, kagSize] : plan) {
        switch (action) {
        case Action::Update:
            // The result needs no check: the plan holds this step only where these same bytes
            // passed the same test of fit.
            FileMetaUpdater::updatePartitionMetadata(sink, serializedByKAG.at(kagSize), *partition);
            break;
        case Action::MarkOpen: FileMetaUpdater::markPartitionOpen(sink, *partition); break;
        case Action::RecreateFooter:
            FileMetaUpdater::recreateFooterPartition(sink, metadata, *partition, footerIndex, rip, fileEnd);
            break;
        }
    }
}

} // namespace Vantrel::Op1a::MXFUtilities
