#include "platform/AAF/Media/AtomFile.h"

#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace Moravel14::Zuvo::Generic {
namespace {

using MXF::SDK::Exceptions::NotEnoughData;
using MXF::SDK::MXFIO::Partition;

/// ST 377-1 puts no essence in a footer. The growing-file flavour of one editor's atoms writes an incomplete footer
/// pack that names the essence ahead of it, and puts the true footer after the essence once the clip is finished.
bool isAheadOfTheEssence(const MXF::SDK::Packs::PartitionPack& footer)
{
    return footer.bodySID != 0 && !footer.isComplete();
}

/// Null unless all of it is there.
const Partition* wholeFooter(MXF::SDK::MXFIO::Reader2& reader)
{
    // Without a random index pack or a pointer in the header, the footer is still near the end.
    constexpr std::uint64_t searchWindow = std::uint64_t{64} * 1024;
    try {
        const Partition* last =
            reader.footerPartition() ? reader.footerPartition() : reader.lastPartition(searchWindow);
        if (!last || !last->partitionPack().isFooter() || isAheadOfTheEssence(last->partitionPack()))
            return nullptr;
        reader.requireFooter();
        return last;
    } catch (const NotEnoughData&) {
        return nullptr;
    }
}

} // namespace

std::uint64_t FileSource::remaining() const
{
    const std::uint64_t end = size();
    return end - std::min(end, m_offset);
}

std::uint64_t FileSource::read(void* buffer, std::uint64_t size)
{
    std::uint64_t count = 0;
    if (size >= m_block.size()) {
        count = m_file.read(m_offset, {static_cast<std::uint8_t*>(buffer), size});
    } else {
        if (m_offset < m_blockStart || m_offset + size > m_blockStart + m_blockUsed) {
            m_blockStart = m_offset;
            m_blockUsed = m_file.read(m_offset, m_block);
        }
        count = std::min(size, m_blockStart + m_blockUsed - m_offset);
        std::copy_n(m_block.begin() + static_cast<std::ptrdiff_t>(m_offset - m_blockStart), count,
                    static_cast<std::uint8_t*>(buffer));
    }
    m_offset += count;
    return count;
}

std::uint64_t FileSource::skip(std::uint64_t size)
{
    const std::uint64_t count = std::min(size, remaining());
    m_offset += count;
    return count;
}

std::uint64_t FileSource::seek(std::uint64_t offset)
{
    return m_offset = offset <= m_offset ? offset : std::min(offset, size());
}

std::shared_ptr<AtomFile> AtomFile::open(File file)
{
    auto atom = std::make_shared<AtomFile>(std::move(file));
    try {
        // Its writer may have finished it between the look at the header and that at the end.
        if (!atom->load())
            atom->load();
    } catch (const NotEnoughData&) {
        return nullptr;
    }
    for (const auto* container : atom->m_metadata->sets<Structural::EssenceContainerData>()) {
        if (!atom->m_essenceContainer && container->bodySID().value_or(0) != 0 && container->linkedPackage()) {
            atom->m_essenceContainer = container;
            atom->m_fileMobID = *container->linkedPackageUID();
        }
    }
    return atom;
}

bool AtomFile::load()
{
    // Header metadata is read a key and a length at a time.
    FileSource source(m_file);
    source.readAhead();
    MXF::SDK::MXFIO::Reader2 reader(source);
    const Partition& header = *reader.headerPartition();
    const Partition* footer = wholeFooter(reader);
    m_isComplete = footer != nullptr;

    const bool headerIsFinal = !header.partitionPack().isOpen() && header.partitionPack().isComplete();
    m_metadata = footer && !headerIsFinal ? footer->loadHeaderMetadata() : nullptr;
    const bool mayBeOutOfDate = footer && !headerIsFinal && !m_metadata;
    if (!m_metadata)
        m_metadata = header.loadHeaderMetadata();
    if (!m_metadata)
        throw MXF::SDK::Exceptions::InvalidFormat(L"The file has no header metadata.");
    return !mayBeOutOfDate;
}

} // namespace Moravel14::Zuvo::Generic
