#pragma once

#include "platform/AAF/File.h"
#include "platform/AAF/Types/ObjectModel.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <vector>

namespace Moravel14::Zuvo::Generic {

/// A position in a file that may grow, for the MXF layer's readers. The file must outlive it.
class FileSource final : public MXF::SDK::DataIO::RandomAccessDataSource {
public:
    explicit FileSource(const File& file) : m_file(file) {}

    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override { return remaining() == 0; }
    std::uint64_t remaining() const override;
    std::uint64_t read(void* buffer, std::uint64_t size) override;
    std::uint64_t skip(std::uint64_t size) override;
    std::uint64_t seek(std::uint64_t offset) override;

    /// Saves asking the system for the size again and again.
    void assumeFinalSize() { m_finalSize = m_file.size(); }

    /// Reads pieces smaller than `blockSize` through a block of that size, for a reader of many small pieces such as
    /// the keys and lengths of header metadata. A piece comes from the file as it was when its block was read.
    void readAhead(std::size_t blockSize = std::size_t{64} * 1024) { m_block.assign(blockSize, 0); }

private:
    std::uint64_t size() const { return m_finalSize ? *m_finalSize : m_file.size(); }

    const File& m_file;
    std::uint64_t m_offset = 0;
    std::optional<std::uint64_t> m_finalSize;
    std::vector<std::uint8_t> m_block; ///< Empty unless reading ahead.
    std::uint64_t m_blockStart = 0;
    std::uint64_t m_blockUsed = 0;
};

/// An open OP-Atom file, with the best metadata that it had when it was opened. Immutable.
class AtomFile {
public:
    /// Null if its header is not all there yet. Reads the header and the end of the file, and nothing between them.
    static std::shared_ptr<AtomFile> open(File file);

    explicit AtomFile(File file) : m_file(std::move(file)) {}

    const File& file() const { return m_file; }
    const std::shared_ptr<PartitionMetadata>& metadata() const { return m_metadata; }
    bool isComplete() const { return m_isComplete; }

    /// Null if the metadata names no essence container.
    const Structural::EssenceContainerData* essenceContainer() const { return m_essenceContainer; }
    const MobID& fileMobID() const { return m_fileMobID; }

private:
    /// False if the metadata may be out of date: the header is open, and the footer has none.
    bool load();

    File m_file;
    std::shared_ptr<PartitionMetadata> m_metadata;
    bool m_isComplete = false;
    const Structural::EssenceContainerData* m_essenceContainer = nullptr;
    MobID m_fileMobID;
};

} // namespace Moravel14::Zuvo::Generic
