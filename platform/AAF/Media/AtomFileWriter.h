#pragma once

#include "platform/AAF/File.h"
#include "platform/AAF/Media/EssenceLayout.h"
#include "platform/AAF/Types/ObjectModel.h"
#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/Index/IndexTableSegment.h"
#include "platform/MXF/Packs/PartitionPack.h"

#include <sys/uio.h>

#include <deque>

namespace Moravel14::Zuvo::Generic {

/// The partitions of one OP-Atom file: a header with room to grow, the essence, and a footer with the whole index.
/// At every moment the file can be read as far as it has been flushed.
/// What a failed flush could not write stays pending.
class AtomFileWriter {
public:
    static constexpr std::uint32_t bodySID = 1;
    static constexpr std::uint32_t indexSID = 2;

    struct Settings {
        std::uint64_t cacheSize = 0;
        bool hasIndexInHeader = false; ///< Only for a clip.
    };

    /// Writes the header. The file must outlive the writer.
    AtomFileWriter(File& file, const EssenceLayout& layout, const Settings& settings,
                   const PartitionMetadata& metadata);

    void writeUnit(MXF::SDK::DataIO::Chain unit);
    /// Adds essence to the last unit of a clip; throws `OperationNotAllowed` for units wrapped one by one.
    void extendLastUnit(MXF::SDK::DataIO::Slice bytes);

    /// For the first unit that has none. Units that never get one count as key frames.
    void addIndexEntry(std::int8_t temporalOffset, std::int8_t keyFrameOffset, std::uint8_t flags);

    /// Makes the next unit start a partition, with the index entries that have been added since the last.
    void publishIndex() { m_publishesIndex = true; }

    void flush();
    void rewriteHeader(const PartitionMetadata& metadata);
    void finish(const PartitionMetadata& metadata);

    std::int64_t units() const { return m_units; }

    /// In the units of the index.
    std::int64_t duration() const;

private:
    using PartitionPack = MXF::SDK::Packs::PartitionPack;

    /// Appends the pack, and then the index segments.
    void startPartition(PartitionPack::PartitionKind kind, ByteView index);
    Bytes headerBytes(const PartitionMetadata& metadata) const;
    void appendKeyAndLength(std::uint64_t length, std::size_t lengthSize);
    void append(MXF::SDK::DataIO::Slice bytes);

    MXF::SDK::IndexTables::IndexTableSegment emptySegment() const;
    Bytes clipIndex() const;
    void closeSegment();

    File& m_file;
    const EssenceLayout m_layout;
    const Settings m_settings;
    std::vector<PartitionPack> m_packs;

    std::vector<MXF::SDK::DataIO::Slice> m_pending;
    std::vector<iovec> m_pieces;
    std::uint64_t m_flushedSize = 0;
    std::uint64_t m_size = 0;

    std::uint64_t m_clipLengthOffset = 0;
    std::uint64_t m_streamSize = 0; ///< Of a clip, without its key and length.
    std::int64_t m_units = 0;
    bool m_hasEnded = false;

    std::deque<std::uint64_t> m_unindexedOffsets;
    MXF::SDK::IndexTables::IndexTableSegment m_segment;
    Bytes m_index;                   ///< The closed segments.
    std::size_t m_publishedSize = 0; ///< Of `m_index`.
    bool m_publishesIndex = false;
};

} // namespace Moravel14::Zuvo::Generic
